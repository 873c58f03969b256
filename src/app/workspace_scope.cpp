/*
 * WorkspaceScope holds the repositories and services of one open workspace. Each one is a
 * ScopedService built from a factory that runs on its first get(), and recorded() wraps that
 * factory so the name of each entry actually built is appended to m_createdEntries. Factories
 * reach the entries they depend on through the scope's own accessors, so asking for one service
 * first builds whatever it needs. The sync entries depend on whether a sync orchestrator was
 * passed in and whether storage has a push URI. dispose() tears everything down once, in a fixed
 * order: services go before the repositories they hold. The destructor calls it, and lifecycle
 * changes reach the editor only while it exists and the scope is not disposed.
 */
#include "workspace_scope.h"

#include "app_scope.h"
#include "storage_scope.h"

#include "application/services/conversation_editor_service.h"
#include "application/services/failed_sync_change_service.h"
#include "application/services/foreground_auto_sync_dispatcher.h"
#include "application/services/search_runner.h"
#include "application/services/sync_conflict_service.h"
#include "application/services/workspace_search_service.h"
#include "application/sync_orchestration/local_foreground_auto_sync_dispatcher.h"
#include "application/sync_orchestration/manual_sync_service.h"
#include "infrastructure/clipboard/prompt_clipboard_service.h"
#include "infrastructure/clipboard/qt_clipboard.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/media/attachment_import_activity.h"
#include "infrastructure/media/attachment_open_service.h"
#include "infrastructure/media/qt_file_launcher.h"
#include "infrastructure/navigation/external_url_opener.h"
#include "infrastructure/navigation/platform_external_url_opener.h"
#include "infrastructure/repositories/attachment_repository.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "infrastructure/repositories/dialog_version_repository.h"
#include "infrastructure/repositories/pending_mutation_repository.h"
#include "infrastructure/repositories/project_repository.h"
#include "infrastructure/repositories/search_repository.h"
#include "infrastructure/repositories/snippet_repository.h"
#include "infrastructure/repositories/store_context.h"
#include "infrastructure/repositories/tag_repository.h"
#include "presentation/screens/attachment_preview/navigator_attachment_preview_launcher.h"

namespace vellora {
namespace {

// The clipboard service with the system clipboard it writes to, which belongs to it alone.
class SystemPromptClipboardService final : public PromptClipboardService
{
public:
    // m_service is given references to m_clipboard and m_bundleWriter. Members are initialised in
    // declaration order, so both of them are already constructed here and are destroyed only after
    // m_service.
    explicit SystemPromptClipboardService(const AppStorageLayout& layout)
        : m_service(layout, m_clipboard, m_bundleWriter)
    {}

    // Forwards the call unchanged to the platform service, which writes through this object's own
    // clipboard and bundle writer.
    PromptClipboardCopyResult copySavedDialog(const SavedDialogSnapshot& snapshot,
                                              PromptTarget target, bool resetCopyCycle) override
    {
        return m_service.copySavedDialog(snapshot, target, resetCopyCycle);
    }

private:
    // These must stay declared ahead of m_service. Reordering them would hand m_service references
    // to objects that are not yet constructed.
    QtPlainTextClipboard m_clipboard;
    QtClipboardBundleWriter m_bundleWriter;
    PlatformPromptClipboardService m_service;
};

} // namespace

// Wraps a factory so each entry that is built leaves its name in m_createdEntries. The returned
// factory captures this, so it must not run after the scope is gone.
template<typename T>
typename ScopedService<T>::Factory
WorkspaceScope::recorded(const char* name, typename ScopedService<T>::Factory factory)
{
    // The name is kept as a raw pointer. Every call here passes a string literal, which lasts for
    // the whole program.
    return [this, name, factory = std::move(factory)] {
        std::unique_ptr<T> entry = factory();
        // The name is appended only after factory() returns, so an entry whose factory throws is
        // not recorded. Dependencies built inside a factory are recorded before their dependent.
        // For example, calling snippets() first records SearchRepository and then
        // SnippetRepository.
        m_createdEntries.append(QString::fromLatin1(name));
        return entry;
    };
}

// Every factory captures this and takes its dependencies through the accessors below. Those
// accessors build on first use, so a dependency is resolved when the dependent's factory runs, not
// in member order.
WorkspaceScope::WorkspaceScope(StorageScope& storage, SyncOrchestrator* syncOrchestrator)
    : m_storage(storage)
    , m_syncOrchestrator(syncOrchestrator)
    , m_projects(recorded<ProjectRepository>(
          "ProjectRepository",
          [this] {
              // Project, conversation and tag repositories get the database, the app's id
              // generator and its clock. The other repositories get only the database.
              return std::make_unique<ProjectRepository>(
                  m_storage.database(), m_storage.app().idGenerator(), m_storage.app().clock());
          }))
    , m_conversations(recorded<ConversationRepository>(
          "ConversationRepository",
          [this] {
              return std::make_unique<ConversationRepository>(
                  m_storage.database(), m_storage.app().idGenerator(), m_storage.app().clock());
          }))
    , m_dialogs(recorded<DialogRepository>(
          "DialogRepository",
          [this] { return std::make_unique<DialogRepository>(m_storage.database()); }))
    , m_dialogVersions(recorded<DialogVersionRepository>(
          "DialogVersionRepository",
          [this] { return std::make_unique<DialogVersionRepository>(m_storage.database()); }))
    , m_tags(recorded<TagRepository>("TagRepository",
                                     [this] {
                                         return std::make_unique<TagRepository>(
                                             m_storage.database(), m_storage.app().idGenerator(),
                                             m_storage.app().clock());
                                     }))
    , m_attachments(recorded<AttachmentRepository>(
          "AttachmentRepository",
          [this] { return std::make_unique<AttachmentRepository>(m_storage.database()); }))
    , m_search(recorded<SearchRepository>(
          "SearchRepository",
          [this] { return std::make_unique<SearchRepository>(m_storage.database()); }))
    , m_snippets(recorded<SnippetRepository>("SnippetRepository",
                                             [this] {
                                                 // search() is called before the SnippetRepository is
                                                 // made. Building the snippet repository therefore
                                                 // also builds the SearchRepository, and the snippet
                                                 // repository keeps a reference to it.
                                                 SearchRepository& searchRepository = search();
                                                 return std::make_unique<SnippetRepository>(
                                                     m_storage.database(),
                                                     m_storage.app().idGenerator(),
                                                     m_storage.app().clock(), searchRepository);
                                             }))
    , m_pendingMutations(recorded<PendingMutationRepository>(
          "PendingMutationRepository",
          [this] {
              // The outbox gets a StoreContext made from the database and the app clock, as do the
              // failed-change and conflict services below.
              return std::make_unique<PendingMutationRepository>(
                  StoreContext(m_storage.database(), m_storage.app().clock()));
          }))
    , m_attachmentOpenResolver(recorded<AttachmentOpenResolver>(
          "AttachmentOpenResolver", [] { return std::make_unique<AttachmentOpenResolver>(); }))
    , m_attachmentPreviewPayloadLoader(recorded<AttachmentPreviewPayloadLoader>(
          "AttachmentPreviewPayloadLoader",
          [this] { return std::make_unique<AttachmentPreviewPayloadLoader>(m_storage.layout()); }))
    , m_attachmentExternalOpener(recorded<AttachmentExternalOpener>(
          "AttachmentExternalOpener",
          [this] {
              // The external opener launches files through launchFileWithDesktopServices and
              // resolves them against the storage layout.
              return std::make_unique<PlatformAttachmentExternalOpener>(
                  m_storage.layout(), launchFileWithDesktopServices);
          }))
    , m_attachmentPreviewLauncher(recorded<AttachmentPreviewLauncher>(
          "AttachmentPreviewLauncher",
          [this] {
              // The init-capture copies the layout into the path resolver, so the resolver owns
              // its own copy. The payload loader is resolved, and built if needed, before the
              // launcher.
              return std::make_unique<NavigatorAttachmentPreviewLauncher>(
                  attachmentPreviewPayloadLoader(),
                  [layout = m_storage.layout()](const QString& storagePath) {
                      return resolveLocalAttachmentPath(storagePath, layout);
                  });
          }))
    , m_attachmentOpenService(recorded<AttachmentOpenService>(
          "AttachmentOpenService",
          [this] {
              // The launcher and opener are fetched first, so both are recorded before
              // AttachmentOpenService.
              AttachmentPreviewLauncher& launcher = attachmentPreviewLauncher();
              AttachmentExternalOpener& opener = attachmentExternalOpener();
              return std::make_unique<AttachmentOpenService>(launcher, opener);
          }))
    , m_externalUrlOpener(recorded<ExternalUrlOpener>(
          "ExternalUrlOpener", [] { return std::make_unique<PlatformExternalUrlOpener>(); }))
    , m_externalUrlOpenService(recorded<ExternalUrlOpenService>(
          "ExternalUrlOpenService",
          [this] { return std::make_unique<ExternalUrlOpenService>(externalUrlOpener()); }))
    , m_promptClipboardService(recorded<PromptClipboardService>(
          "PromptClipboardService",
          [this] { return std::make_unique<SystemPromptClipboardService>(m_storage.layout()); }))
    , m_autoSyncDispatcher(recorded<ForegroundAutoSyncDispatcher>(
          "ForegroundAutoSyncDispatcher",
          [this]() -> std::unique_ptr<ForegroundAutoSyncDispatcher> {
              // Without an orchestrator, or when storage has no push URI, a disabled dispatcher is
              // used. For example, an orchestrator with no push URI still gets the disabled one,
              // and the outbox is not built by this factory.
              if (!m_syncOrchestrator || !m_storage.sync().syncPushUri())
                  return std::make_unique<DisabledForegroundAutoSyncDispatcher>();
              return std::make_unique<LocalForegroundAutoSyncDispatcher>(
                  pendingMutations(), *m_syncOrchestrator, m_storage.syncResolutionState(),
                  m_storage.app().clock(), m_storage.logger());
          }))
    , m_attachmentImportActivity(recorded<AttachmentImportActivity>(
          "AttachmentImportActivity", [] { return std::make_unique<AttachmentImportActivity>(); }))
    , m_editor(recorded<ConversationEditorService>(
          "ConversationEditorService",
          [this] {
              // Looked up in the order the editor takes them, each before the editor is built.
              AttachmentRepository& attachmentRepository = attachments();
              AttachmentStorageService& attachmentStorage = m_storage.attachmentStorage();
              ConversationRepository& conversationRepository = conversations();
              DialogRepository& dialogRepository = dialogs();
              DialogVersionRepository& dialogVersionRepository = dialogVersions();
              ForegroundAutoSyncDispatcher& dispatcher = autoSyncDispatcher();
              const IdGenerator& ids = m_storage.app().idGenerator();
              LocalDeletePurgeService& deletePurge = m_storage.deletePurge();
              ProjectRepository& projectRepository = projects();
              SearchRepository& searchRepository = search();
              SnippetRepository& snippetRepository = snippets();
              TagRepository& tagRepository = tags();
              PendingMutationRepository& outbox = pendingMutations();
              // Database, sync metadata, mutation recorder and clock come straight from the
              // storage scope rather than through recorded entries. Only the locals above create
              // entries.
              return std::make_unique<ConversationEditorService>(ConversationEditorDependencies{
                  .attachments = attachmentRepository,
                  .attachmentStorage = attachmentStorage,
                  .conversations = conversationRepository,
                  .database = m_storage.database(),
                  .dialogs = dialogRepository,
                  .dialogVersions = dialogVersionRepository,
                  .autoSyncDispatcher = dispatcher,
                  .ids = ids,
                  .deletePurge = deletePurge,
                  .projects = projectRepository,
                  .search = searchRepository,
                  .snippets = snippetRepository,
                  .tags = tagRepository,
                  .outbox = outbox,
                  .syncMeta = m_storage.syncMetadata(),
                  .recorder = m_storage.mutationRecorder(),
                  .clock = m_storage.app().clock(),
              });
          }))
    // Searches read through a connection of their own on the runner's worker thread.
    , m_searchService(recorded<WorkspaceSearchService>(
          "WorkspaceSearchService",
          [this] {
              // The search runner is handed the database so it can run searches off the UI thread,
              // as the member comment says. The clock is passed to the service as well.
              auto service = std::make_unique<WorkspaceSearchService>(
                  std::make_unique<WorkerSearchRunner>(m_storage.database()),
                  m_storage.app().clock());
              // The sidebar's results show a screen of a common word's hits at a time.
              service->setDialogPreviewsOnDemand(true);
              // The caller receives the service with on-demand dialog previews already switched
              // on.
              return service;
          }))
    , m_syncConflicts(recorded<SyncConflictService>(
          "SyncConflictService",
          [this] {
              // Resolving the editor first means that building SyncConflictService also builds the
              // editor and every dependency listed in its factory.
              ConversationEditorService& editorService = editor();
              ConversationRepository& conversationRepository = conversations();
              DialogRepository& dialogRepository = dialogs();
              return std::make_unique<SyncConflictService>(
                  editorService, conversationRepository,
                  StoreContext(m_storage.database(), m_storage.app().clock()), dialogRepository);
          }))
    , m_failedSyncChanges(recorded<FailedSyncChangeService>(
          "FailedSyncChangeService",
          [this] {
              return std::make_unique<FailedSyncChangeService>(
                  StoreContext(m_storage.database(), m_storage.app().clock()));
          }))
    , m_manualSync(recorded<ManualSyncService>("ManualSyncService", [this] {
        // The factory dereferences m_syncOrchestrator, so it must only run when one exists.
        // manualSync() ensures this.
        PendingMutationRepository& outbox = pendingMutations();
        // The count callback holds the outbox by reference. It stays valid because dispose()
        // resets m_manualSync before m_pendingMutations.
        return std::make_unique<ManualSyncService>(
            *m_syncOrchestrator, m_storage.syncResolutionState(),
            [&outbox] { return outbox.countFailedMutations(); });
    }))
{}

WorkspaceScope::~WorkspaceScope()
{
    // dispose() returns at once when already disposed, so an explicit earlier dispose is not
    // repeated here.
    dispose();
}

ProjectRepository& WorkspaceScope::projects()
{
    // get() builds the entry through its recorded factory on the first call. Later calls return
    // the same object, and every accessor below works this way.
    return m_projects.get();
}

ConversationRepository& WorkspaceScope::conversations()
{
    return m_conversations.get();
}

DialogRepository& WorkspaceScope::dialogs()
{
    return m_dialogs.get();
}

DialogVersionRepository& WorkspaceScope::dialogVersions()
{
    return m_dialogVersions.get();
}

TagRepository& WorkspaceScope::tags()
{
    return m_tags.get();
}

AttachmentRepository& WorkspaceScope::attachments()
{
    return m_attachments.get();
}

SearchRepository& WorkspaceScope::search()
{
    return m_search.get();
}

SnippetRepository& WorkspaceScope::snippets()
{
    return m_snippets.get();
}

PendingMutationRepository& WorkspaceScope::pendingMutations()
{
    return m_pendingMutations.get();
}

AttachmentOpenResolver& WorkspaceScope::attachmentOpenResolver()
{
    return m_attachmentOpenResolver.get();
}

AttachmentPreviewPayloadLoader& WorkspaceScope::attachmentPreviewPayloadLoader()
{
    return m_attachmentPreviewPayloadLoader.get();
}

AttachmentExternalOpener& WorkspaceScope::attachmentExternalOpener()
{
    return m_attachmentExternalOpener.get();
}

AttachmentPreviewLauncher& WorkspaceScope::attachmentPreviewLauncher()
{
    return m_attachmentPreviewLauncher.get();
}

AttachmentOpenService& WorkspaceScope::attachmentOpenService()
{
    return m_attachmentOpenService.get();
}

ExternalUrlOpener& WorkspaceScope::externalUrlOpener()
{
    return m_externalUrlOpener.get();
}

ExternalUrlOpenService& WorkspaceScope::externalUrlOpenService()
{
    return m_externalUrlOpenService.get();
}

PromptClipboardService& WorkspaceScope::promptClipboardService()
{
    return m_promptClipboardService.get();
}

ForegroundAutoSyncDispatcher& WorkspaceScope::autoSyncDispatcher()
{
    return m_autoSyncDispatcher.get();
}

AttachmentImportActivity& WorkspaceScope::attachmentImportActivity()
{
    return m_attachmentImportActivity.get();
}

ConversationEditorService& WorkspaceScope::editor()
{
    return m_editor.get();
}

SyncConflictService& WorkspaceScope::syncConflicts()
{
    return m_syncConflicts.get();
}

FailedSyncChangeService& WorkspaceScope::failedSyncChanges()
{
    return m_failedSyncChanges.get();
}

ManualSyncService* WorkspaceScope::manualSync()
{
    // Without an orchestrator this returns null and never runs the factory that would dereference
    // it.
    return m_syncOrchestrator ? &m_manualSync.get() : nullptr;
}

WorkspaceSearchService& WorkspaceScope::searchService()
{
    return m_searchService.get();
}

void WorkspaceScope::didChangeAppLifecycleState(AppLifecycleState state)
{
    // The isCreated() check keeps a lifecycle change from building the editor and all its
    // dependencies just to notify it. The disposed check keeps it from reaching an editor that was
    // reset.
    if (!m_disposed && m_editor.isCreated())
        m_editor.get().didChangeAppLifecycleState(state);
}

void WorkspaceScope::dispose()
{
    // m_disposed is set before any reset, so a second call, including the destructor's, does
    // nothing.
    if (m_disposed)
        return;
    m_disposed = true;
    // The manual sync service goes first, while the outbox its callback reads is still alive.
    m_manualSync.reset();
    // The search service waits for a search still running on its worker; the editor saves what
    // is pending and stops its autosave, checkpoint and index timers before the repositories
    // they use are dropped.
    m_failedSyncChanges.reset();
    m_syncConflicts.reset();
    m_searchService.reset();
    // The editor is disposed only if it was built, so teardown never creates it. The same guard
    // applies to the dispatcher below.
    if (m_editor.isCreated())
        m_editor.get().dispose();
    m_editor.reset();
    m_attachmentImportActivity.reset();
    // The dispatcher is disposed after the editor, which holds a reference to it, has been reset.
    if (m_autoSyncDispatcher.isCreated())
        m_autoSyncDispatcher.get().dispose();
    m_autoSyncDispatcher.reset();
    // The service layers are reset before what they hold: the open service before its launcher and
    // opener, and the launcher before the payload loader.
    m_promptClipboardService.reset();
    m_externalUrlOpenService.reset();
    m_externalUrlOpener.reset();
    m_attachmentOpenService.reset();
    m_attachmentPreviewLauncher.reset();
    m_attachmentExternalOpener.reset();
    m_attachmentPreviewPayloadLoader.reset();
    m_attachmentOpenResolver.reset();
    // Repositories come last. The outbox goes first among them, as the dispatcher and editor that
    // used it are already gone, and snippets go before the search repository they reference.
    m_pendingMutations.reset();
    m_snippets.reset();
    m_search.reset();
    m_attachments.reset();
    m_tags.reset();
    m_dialogVersions.reset();
    m_dialogs.reset();
    m_conversations.reset();
    m_projects.reset();
}

} // namespace vellora
