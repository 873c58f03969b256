#pragma once

#include "scoped_service.h"

#include "core/app_lifecycle_state.h"

#include <QStringList>

namespace vellora {

class AttachmentExternalOpener;
class AttachmentImportActivity;
class AttachmentOpenResolver;
class AttachmentOpenService;
class AttachmentPreviewLauncher;
class AttachmentPreviewPayloadLoader;
class AttachmentRepository;
class ConversationEditorService;
class ConversationRepository;
class DialogRepository;
class DialogVersionRepository;
class ExternalUrlOpener;
class ExternalUrlOpenService;
class ForegroundAutoSyncDispatcher;
class ManualSyncService;
class PendingMutationRepository;
class ProjectRepository;
class PromptClipboardService;
class SearchRepository;
class SnippetRepository;
class StorageScope;
class SyncOrchestrator;
class TagRepository;
class SyncConflictService;
class FailedSyncChangeService;
class WorkspaceSearchService;

// The services of the workspace, built once the library may be shown, over the storage scope's
// open database; disposed before the storage scope it lives in. Every entry is created at its
// first lookup, after the entries it looks up, and at most once.
class WorkspaceScope
{
public:
    // `syncOrchestrator` is the storage scope's, which starts every sync run; without one nothing
    // syncs by itself and there is no manual sync.
    explicit WorkspaceScope(StorageScope& storage, SyncOrchestrator* syncOrchestrator = nullptr);
    ~WorkspaceScope();
    WorkspaceScope(const WorkspaceScope&) = delete;
    WorkspaceScope& operator=(const WorkspaceScope&) = delete;

    StorageScope& storage() { return m_storage; }
    SyncOrchestrator* syncOrchestrator() const { return m_syncOrchestrator; }

    // The entries, in declaration order.
    ProjectRepository& projects();
    ConversationRepository& conversations();
    DialogRepository& dialogs();
    DialogVersionRepository& dialogVersions();
    TagRepository& tags();
    AttachmentRepository& attachments();
    SearchRepository& search();
    SnippetRepository& snippets();
    PendingMutationRepository& pendingMutations();
    AttachmentOpenResolver& attachmentOpenResolver();
    AttachmentPreviewPayloadLoader& attachmentPreviewPayloadLoader();
    AttachmentExternalOpener& attachmentExternalOpener();
    // Shows the preview on the page navigator of the window that asks for it.
    AttachmentPreviewLauncher& attachmentPreviewLauncher();
    AttachmentOpenService& attachmentOpenService();
    ExternalUrlOpener& externalUrlOpener();
    ExternalUrlOpenService& externalUrlOpenService();
    PromptClipboardService& promptClipboardService();
    // Sends local edits by itself when the build has a push URL (and runs can be started);
    // otherwise does nothing.
    ForegroundAutoSyncDispatcher& autoSyncDispatcher();
    AttachmentImportActivity& attachmentImportActivity();
    ConversationEditorService& editor();
    WorkspaceSearchService& searchService();
    // The conflicts the sync engine left for the user, as the sync alerts show them.
    SyncConflictService& syncConflicts();
    // The local changes the server never took, as the sync alerts show them.
    FailedSyncChangeService& failedSyncChanges();
    // The workspace's "sync now"; none without an orchestrator.
    ManualSyncService* manualSync();

    // The type names of the entries created so far, in the order they were created.
    const QStringList& createdEntries() const { return m_createdEntries; }

    // Hands a change of the program's lifecycle to the editor, which saves pending composer text
    // at once when the program leaves the foreground. Nothing to save before the editor exists.
    void didChangeAppLifecycleState(AppLifecycleState state);

    // Disposes the entries that hold timers, threads or listeners, later ones first, and drops
    // every entry: afterwards nothing of the scope touches the database. Called before the
    // storage scope is disposed; later calls do nothing.
    void dispose();

private:
    template<typename T>
    typename ScopedService<T>::Factory recorded(const char* name,
                                                typename ScopedService<T>::Factory factory);

    StorageScope& m_storage;
    SyncOrchestrator* m_syncOrchestrator = nullptr;
    QStringList m_createdEntries;
    ScopedService<ProjectRepository> m_projects;
    ScopedService<ConversationRepository> m_conversations;
    ScopedService<DialogRepository> m_dialogs;
    ScopedService<DialogVersionRepository> m_dialogVersions;
    ScopedService<TagRepository> m_tags;
    ScopedService<AttachmentRepository> m_attachments;
    ScopedService<SearchRepository> m_search;
    ScopedService<SnippetRepository> m_snippets;
    ScopedService<PendingMutationRepository> m_pendingMutations;
    ScopedService<AttachmentOpenResolver> m_attachmentOpenResolver;
    ScopedService<AttachmentPreviewPayloadLoader> m_attachmentPreviewPayloadLoader;
    ScopedService<AttachmentExternalOpener> m_attachmentExternalOpener;
    ScopedService<AttachmentPreviewLauncher> m_attachmentPreviewLauncher;
    ScopedService<AttachmentOpenService> m_attachmentOpenService;
    ScopedService<ExternalUrlOpener> m_externalUrlOpener;
    ScopedService<ExternalUrlOpenService> m_externalUrlOpenService;
    ScopedService<PromptClipboardService> m_promptClipboardService;
    ScopedService<ForegroundAutoSyncDispatcher> m_autoSyncDispatcher;
    ScopedService<AttachmentImportActivity> m_attachmentImportActivity;
    ScopedService<ConversationEditorService> m_editor;
    ScopedService<WorkspaceSearchService> m_searchService;
    ScopedService<SyncConflictService> m_syncConflicts;
    ScopedService<FailedSyncChangeService> m_failedSyncChanges;
    ScopedService<ManualSyncService> m_manualSync;
    bool m_disposed = false;
};

} // namespace vellora
