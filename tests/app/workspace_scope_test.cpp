/*
 * Tests the workspace scope against a real database in a temp folder: lazy creation of its
 * entries, saving on lifecycle changes, teardown, and sync wiring. The fixture opens app and
 * storage scopes, inserts project p1 and task c1 with SQL, and then builds the workspace scope.
 * Both the destructor and reopen reset the workspace before disposing storage. createdEntries
 * lists entry names in the order they were created, which lets tests check laziness, order and
 * reuse. Time moves only when the manual clock is advanced, and activeTimerCount shows how many
 * timers are still pending.
 */
#include "app/app_scope.h"
#include "app/storage_scope.h"
#include "app/workspace_scope.h"

#include "application/services/composer_text_controller.h"
#include "application/services/conversation_editor_service.h"
#include "application/services/workspace_search_service.h"
#include "application/sync_orchestration/fake_sync_orchestrator.h"
#include "application/sync_orchestration/local_foreground_auto_sync_dispatcher.h"
#include "application/sync_orchestration/manual_sync_service.h"
#include "core/utils/text_editing_controller.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/windowing/window_mode_geometry_coordinator.h"
#include "support/future_wait.h"
#include "support/in_memory_secure_value_store.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// A real library in a temp folder, with project p1 and task c1, behind open app and storage
// scopes on a manual clock.
class WorkspaceScopeTest : public testing::Test
{
protected:
    WorkspaceScopeTest()
        : app(preferences, nullptr, &clock, &secureValues)
        , storage(std::make_unique<StorageScope>(app, AppStorageLayout(temp.filePath(u"lib"_s)), 0,
                                                 SyncEndpointsConfiguration(SyncBuildSettings{})))
    {
        // The database must finish opening before the raw inserts below can run against its
        // connection.
        storage->database().waitForOpen();
        sql::Connection& db = storage->database().connection();
        db.execute(u"INSERT INTO projects (id, name, normalized_name, created_at, updated_at)"
                   u" VALUES ('p1', 'Project', 'project', 1, 1)"_s,
                   {});
        db.execute(u"INSERT INTO conversations (id, project_id, created_at, updated_at,"
                   u" last_activity_at) VALUES ('c1', 'p1', 1, 1, 1)"_s,
                   {});
        // The workspace is built after the rows exist, so its repositories see p1 and c1 from the
        // start.
        workspace = std::make_unique<WorkspaceScope>(*storage);
    }

    ~WorkspaceScopeTest() override
    {
        // The workspace goes first, since its entries use the storage scope. The null check covers
        // the test that has already reset storage itself.
        workspace.reset();
        if (storage)
            storage->dispose();
    }

    // Starts a prompt in c1 and types into it; the autosave is then pending.
    void typeIntoComposer(const QString& text)
    {
        ConversationEditorService& editor = workspace->editor();
        // Selecting c1 creates the editor context. The value's caret is collapsed at the end of
        // the text, so "draft 1" puts it at 7.
        editor.selectConversation(u"c1"_s);
        ASSERT_TRUE(editor.editorContext());
        editor.composer().setValue({text, TextSelection::collapsed(text.size()), {}});
    }

    // Builds the scopes anew over the same library, for a build with `sync` settings and runs
    // started by `orchestrator`.
    void reopen(SyncBuildSettings sync, SyncOrchestrator* orchestrator)
    {
        // Same teardown order as the destructor. The new storage scope opens the same "lib"
        // folder, so p1, c1 and any saved drafts persist across the reopen.
        workspace.reset();
        storage->dispose();
        storage = std::make_unique<StorageScope>(app, AppStorageLayout(temp.filePath(u"lib"_s)), 1,
                                                 SyncEndpointsConfiguration(std::move(sync)));
        storage->database().waitForOpen();
        workspace = std::make_unique<WorkspaceScope>(*storage, orchestrator);
    }

    std::optional<QString> storedDraft()
    {
        // Reads the draft_text of c1's dialog row. The tests compare it with an optional holding
        // the typed text.
        return storage->database().connection().selectValue<QString>(
            u"SELECT draft_text FROM dialogs WHERE conversation_id = 'c1'"_s);
    }

    test::TempDir temp;
    test::ManualClock clock;
    InMemoryPreferenceStore preferences;
    // No test reaches the user's keyring.
    test::InMemorySecureValueStore secureValues;
    AppScope app;
    std::unique_ptr<StorageScope> storage;
    std::unique_ptr<WorkspaceScope> workspace;
};

TEST_F(WorkspaceScopeTest, TheEditorIsCreatedAfterTheEntriesItUsesAndNothingElse)
{
    // No entry exists before the first lookup, which shows that building the scope creates
    // nothing.
    EXPECT_TRUE(workspace->createdEntries().isEmpty());
    ConversationEditorService& editor = workspace->editor();

    // Its own lookups first, in the order it takes them; each entry once.
    EXPECT_EQ(workspace->createdEntries(),
              QStringList({u"AttachmentRepository"_s, u"ConversationRepository"_s,
                           u"DialogRepository"_s, u"DialogVersionRepository"_s,
                           u"ForegroundAutoSyncDispatcher"_s, u"ProjectRepository"_s,
                           u"SearchRepository"_s, u"SnippetRepository"_s, u"TagRepository"_s,
                           u"PendingMutationRepository"_s, u"ConversationEditorService"_s}));
    // A second lookup returns the same instance rather than building another one.
    EXPECT_EQ(&workspace->editor(), &editor);
}

TEST_F(WorkspaceScopeTest, EveryEntryIsCreatedOnceInDeclarationOrder)
{
    const auto lookUpAll = [this] {
        workspace->projects();
        workspace->conversations();
        workspace->dialogs();
        workspace->dialogVersions();
        workspace->tags();
        workspace->attachments();
        workspace->search();
        workspace->snippets();
        workspace->pendingMutations();
        workspace->attachmentOpenResolver();
        workspace->attachmentPreviewPayloadLoader();
        workspace->attachmentExternalOpener();
        workspace->attachmentPreviewLauncher();
        workspace->attachmentOpenService();
        workspace->externalUrlOpener();
        workspace->externalUrlOpenService();
        workspace->promptClipboardService();
        workspace->autoSyncDispatcher();
        workspace->attachmentImportActivity();
        workspace->editor();
        workspace->searchService();
        workspace->syncConflicts();
        workspace->failedSyncChanges();
    };
    // The lookups run in the declared order. Entries that other entries depend on already exist
    // when those others are looked up, so each name appears once, at its own place.
    lookUpAll();
    const QStringList declared{u"ProjectRepository"_s,
                               u"ConversationRepository"_s,
                               u"DialogRepository"_s,
                               u"DialogVersionRepository"_s,
                               u"TagRepository"_s,
                               u"AttachmentRepository"_s,
                               u"SearchRepository"_s,
                               u"SnippetRepository"_s,
                               u"PendingMutationRepository"_s,
                               u"AttachmentOpenResolver"_s,
                               u"AttachmentPreviewPayloadLoader"_s,
                               u"AttachmentExternalOpener"_s,
                               u"AttachmentPreviewLauncher"_s,
                               u"AttachmentOpenService"_s,
                               u"ExternalUrlOpener"_s,
                               u"ExternalUrlOpenService"_s,
                               u"PromptClipboardService"_s,
                               u"ForegroundAutoSyncDispatcher"_s,
                               u"AttachmentImportActivity"_s,
                               u"ConversationEditorService"_s,
                               u"WorkspaceSearchService"_s,
                               u"SyncConflictService"_s,
                               u"FailedSyncChangeService"_s};
    EXPECT_EQ(workspace->createdEntries(), declared);

    lookUpAll();
    // A second full pass adds no names, so every entry is created once and then reused.
    EXPECT_EQ(workspace->createdEntries(), declared);
}

TEST_F(WorkspaceScopeTest, LeavingTheForegroundSavesPendingComposerTextAtOnce)
{
    // Covers each of the four states that leave the foreground. SCOPED_TRACE labels any failure
    // with the state's integer value.
    for (const AppLifecycleState state : {AppLifecycleState::inactive, AppLifecycleState::hidden,
                                          AppLifecycleState::paused, AppLifecycleState::detached}) {
        SCOPED_TRACE(static_cast<int>(state));
        const QString text = u"draft %1"_s.arg(static_cast<int>(state));
        typeIntoComposer(text);
        // Right after typing, the autosave has not yet run, so the stored draft still differs from
        // the text.
        EXPECT_NE(storedDraft(), std::optional<QString>(text));

        workspace->didChangeAppLifecycleState(state);
        EXPECT_EQ(storedDraft(), std::optional<QString>(text));
        EXPECT_FALSE(workspace->editor().editorContext()->hasUnsavedChanges);
    }
}

// Before the editor has been looked up, there is nothing to save, and the lifecycle change must
// not create the editor just to flush it.
TEST_F(WorkspaceScopeTest, ALifecycleChangeBeforeTheEditorExistsCreatesNothing)
{
    workspace->didChangeAppLifecycleState(AppLifecycleState::hidden);
    EXPECT_TRUE(workspace->createdEntries().isEmpty());
}

TEST_F(WorkspaceScopeTest, AReloadWithPendingEditorAndSearchWorkLeavesNothingRunning)
{
    // Baseline timer count. Typing starts the autosave and setting the query starts the search
    // wait, so the count rises above it.
    const int idle = clock.activeTimerCount();
    typeIntoComposer(u"not yet saved"_s);
    workspace->searchService().queryController().setText(u"saved"_s);
    ASSERT_GT(clock.activeTimerCount(), idle);

    // The order the shell tears down in: the workspace scope, then the storage scope with its
    // database.
    workspace.reset();
    // Destroying the workspace alone must cancel both timers, before storage is disposed.
    EXPECT_EQ(clock.activeTimerCount(), idle);
    storage->dispose();
    storage.reset();

    // Nothing due later, and nothing queued, reaches the closed library.
    clock.advance(60'000);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(WorkspaceScopeTest, SyncRunsByThemselvesOnlyWithAPushUrlAndAnOrchestrator)
{
    const SyncBuildSettings withPush{.pushUrl = u"https://sync.example.test/api/v1/sync/push"_s,
                                     .pullUrl = {},
                                     .sessionKeyNamespace = {}};
    test::FakeSyncOrchestrator orchestrator;
    // Each case reopens the scopes with different sync settings and checks two things: whether the
    // automatic dispatcher is the local one, and whether manual sync exists.
    const struct
    {
        const char* name;
        SyncBuildSettings sync;
        SyncOrchestrator* orchestrator;
        bool automatic;
    } cases[] = {
        {"push URL and orchestrator", withPush, &orchestrator, true},
        {"no push URL", SyncBuildSettings{}, &orchestrator, false},
        {"no orchestrator", withPush, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reopen(c.sync, c.orchestrator);
        ForegroundAutoSyncDispatcher& dispatcher = workspace->autoSyncDispatcher();
        // The local dispatcher is used only when both a push URL and an orchestrator are present.
        EXPECT_EQ(dynamic_cast<LocalForegroundAutoSyncDispatcher*>(&dispatcher) != nullptr,
                  c.automatic);
        // Manual sync depends on the orchestrator alone, so it exists even without a push URL.
        EXPECT_EQ(workspace->manualSync() != nullptr, c.orchestrator != nullptr);
    }
}

TEST_F(WorkspaceScopeTest, WithAPushUrlATypedPromptGoesOutWithoutACommand)
{
    test::FakeSyncOrchestrator orchestrator;
    reopen({.pushUrl = u"https://sync.example.test/api/v1/sync/push"_s,
            .pullUrl = {},
            .sessionKeyNamespace = {}},
           &orchestrator);
    typeIntoComposer(u"send me"_s);

    // The autosave, the editor's checkpoint into the outbox, then the dispatcher's wait.
    for (int second = 0; second < 10 && orchestrator.runCount() == 0; ++second) {
        clock.advance(1'000);
        test::drainEvents();
    }
    ASSERT_EQ(orchestrator.runCount(), 1);
    // The single run is recorded as started by the foreground auto trigger, not by a command.
    EXPECT_EQ(orchestrator.requests[0].trigger, SyncOrchestratorTrigger::foregroundAuto);
}

} // namespace
} // namespace vellora
