/*
 * Tests the two repair actions of SyncRepairService. One makes the cloud match the local library
 * through a restore reset; the other replaces the local library from the cloud through a
 * stale-generation reload. The fixture wires real HTTP state and restore-reset clients to a
 * FakeSyncService, plus doubles for the safety backup, the pull and the context provider. The
 * backup, the queued wipe, the rebind and the pull each append a word to one shared order list, so
 * tests can check the sequence. Reloads run as operations of the LibraryOperationCoordinator.
 */
#include "application/services/sync_repair_service.h"

#include "application/services/library_operation_coordinator.h"
#include "application/services/local_safety_backup_service.h"
#include "application/services/stale_sync_generation_reload_service.h"
#include "application/services/sync_database_worker.h"
#include "infrastructure/network/qt_http_client.h"
#include "infrastructure/network/sync_protocol_errors.h"
#include "infrastructure/network/sync_restore_reset_client.h"
#include "infrastructure/network/sync_state_bootstrap_client.h"
#include "infrastructure/repositories/repository_test_support.h"
#include "infrastructure/repositories/sync_state_repository.h"
#include "infrastructure/storage/app_storage_exception.h"
#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/storage/restore_reset_marker_store.h"
#include "support/fake_sync_service.h"
#include "support/fake_sync_token_provider.h"
#include "support/future_wait.h"

#include <QFile>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Json = nlohmann::ordered_json;
using test::waitForFinished;

// Hands back whatever context the test stored, already resolved; the fixture stores the signed-in
// context on construction.
class FixedContextProvider final : public SyncPushContextProvider
{
public:
    QFuture<std::optional<SyncPushContext>> getCurrentContext() override
    {
        return QtFuture::makeReadyFuture(context);
    }
    std::optional<SyncPushContext> context;
};

class RecordingSafetyBackup final : public LocalSafetyBackupService
{
public:
    explicit RecordingSafetyBackup(std::vector<std::string>& order)
        : m_order(order)
    {}
    // Notes the call before checking failing, so a failed backup still shows up as "backup" in the
    // order. The failure arrives as an exceptional future carrying an AppStorageException, whose
    // message is what the caller reports.
    QFuture<LocalSafetyBackupResult> createSafetyBackup() override
    {
        m_order.push_back("backup");
        if (failing)
            return QtFuture::makeExceptionalFuture<LocalSafetyBackupResult>(
                std::make_exception_ptr(AppStorageException(u"The disk is full."_s)));
        return QtFuture::makeReadyFuture(LocalSafetyBackupResult{u"/backups/one.zip"_s});
    }
    bool failing = false;

private:
    std::vector<std::string>& m_order;
};

// A pull that brings one task and notes what the library looked like when it started.
class RecordingPull final : public SyncReloadPull
{
public:
    RecordingPull(std::vector<std::string>& order, AppDatabase& database, Clock& clock)
        : m_order(order)
        , m_database(database)
        , m_clock(clock)
    {}
    // Keeps the context, the page limit and the account's sync state as the reload left it just
    // before pulling. It then inserts one conversation under the default project, so a test can
    // see that the wipe came before the pull by counting conversations.
    QFuture<void> pullChanges(const SyncPushContext& context, int limit) override
    {
        m_order.push_back("pull");
        pulledFor = context;
        pageLimit = limit;
        stateAtPull = SyncStateRepository(StoreContext(m_database, m_clock))
                          .getByAccountId(context.accountId);
        m_database.connection().executeScript(
            u"INSERT INTO conversations (id, project_id, created_at, updated_at,"
            u" last_activity_at) VALUES ('from-cloud', 'project_no_project', 1, 1, 1)"_s);
        return QtFuture::makeReadyFuture();
    }
    std::optional<SyncPushContext> pulledFor;
    int pageLimit = 0;
    std::optional<SyncState> stateAtPull;

private:
    std::vector<std::string>& m_order;
    AppDatabase& m_database;
    Clock& m_clock;
};

// The account, device id and device name that every test passes or expects.
const SyncPushContext signedIn{u"acc"_s, u"device-1"_s, u"Desk"_s};

class SyncRepairServiceTest : public test::RepositoryTest
{
protected:
    SyncRepairServiceTest() { contexts.context = signedIn; }
    // Stops the database worker in the destructor body, before any member is destroyed, so the
    // worker is stopped while every collaborator still exists.
    ~SyncRepairServiceTest() override { worker.stop(); }

    // The wipe as the program queues it: an operation of the library queue.
    QFuture<void> queuedWipe()
    {
        // Runs inside the operation queue like the wipe of the program. It empties dialogs,
        // conversations and every project except the default one, which the pull double needs for
        // its inserted conversation.
        return operations.enqueue([this] {
            order.push_back("wipe");
            db().executeScript(u"DELETE FROM dialogs; DELETE FROM conversations;"
                               u" DELETE FROM projects WHERE id <> 'project_no_project';"_s);
        });
    }

    // A reload started from inside a sync run, as the orchestrator does.
    QFuture<SyncRepairActionResult> reloadInsideASyncRun()
    {
        // Enqueues the reload as one operation on the same coordinator the reload service itself
        // uses, so the reload starts from inside a running operation.
        return operations.enqueue([this] { return repair.replaceLocalLibraryFromCloud(); });
    }

    test::FakeSyncService server;
    QtHttpClient http{clock};
    test::FakeSyncTokenProvider tokens;
    HttpSyncStateBootstrapClient stateClient{http, server.stateUri(), tokens};
    HttpSyncRestoreResetClient restoreClient{http, server.restoreResetStartUri(), tokens};
    // The marker store lives under the temporary directory's "Library" folder; tests check that
    // nothing is left in it.
    LocalRestoreResetMarkerStore markers{AppStorageLayout(dir.filePath(u"Library"_s))};
    SyncDatabaseWorker worker{*database, clock};
    LibraryOperationCoordinator operations;
    FixedContextProvider contexts;
    std::vector<std::string> order;
    RecordingSafetyBackup safetyBackup{order};
    RecordingPull pull{order, *database, clock};
    // Declared after everything it refers to: members are built in declaration order, and reload
    // and repair take references to the clients, worker, doubles and coordinator above.
    RestoreResetService restoreReset{worker, markers, stateClient, restoreClient, idGenerator};
    StaleSyncGenerationReloadService reload{safetyBackup,
                                            [this] { return queuedWipe(); },
                                            worker,
                                            [this] {
                                                order.push_back("rebind");
                                                return QtFuture::makeReadyFuture();
                                            },
                                            pull,
                                            operations};
    SyncRepairService repair{worker,        markers,      contexts, idGenerator,
                             &restoreReset, &stateClient, &reload,  operations};
};

// A service built with null restore, state and reload collaborators refuses both actions. Then the
// fully wired service refuses each of three contexts: none, a blank account id, and an empty
// device id. None of these refusals writes a marker, sends a request or starts a step.
TEST_F(SyncRepairServiceTest, NeedsASignedInContextAndTheBuildsAddresses)
{
    SyncRepairService bare(worker, markers, contexts, idGenerator, nullptr, nullptr, nullptr,
                           operations);
    EXPECT_EQ(test::failureText(bare.useLocalLibraryAsCloud()),
              "Sync repair is not configured for local-to-cloud reset.");
    EXPECT_EQ(test::failureText(bare.replaceLocalLibraryFromCloud()),
              "Sync repair is not configured for cloud reload.");

    for (const std::optional<SyncPushContext>& context :
         {std::optional<SyncPushContext>(), std::optional(SyncPushContext{u" "_s, u"d"_s, u"n"_s}),
          std::optional(SyncPushContext{u"acc"_s, u""_s, u"n"_s})}) {
        contexts.context = context;
        EXPECT_EQ(test::failureText(repair.useLocalLibraryAsCloud()),
                  "Sync repair requires an authenticated sync context.");
        EXPECT_EQ(test::failureText(repair.replaceLocalLibraryFromCloud()),
                  "Sync repair requires an authenticated sync context.");
    }
    EXPECT_EQ(markers.read(), std::nullopt);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(order.empty());
}

// Archived rows, the children of archived parents and the default project are left out of the
// counts sent to the service.
TEST_F(SyncRepairServiceTest, UsingTheLocalLibraryWritesTheVisibleCountsAndRunsTheRestore)
{
    db().executeScript(
        u"INSERT INTO projects (id, name, normalized_name, created_at, updated_at, archived_at)"
        u" VALUES ('p1', 'Work', 'work', 1, 1, NULL), ('p2', 'Old', 'old', 1, 1, 5);"
        u"INSERT INTO conversations (id, project_id, created_at, updated_at, last_activity_at,"
        u" archived_at) VALUES ('c1', 'p1', 1, 1, 1, NULL), ('c2', 'p1', 1, 1, 1, 5),"
        u" ('c3', 'project_no_project', 1, 1, 1, NULL);"
        u"INSERT INTO dialogs (id, conversation_id, created_at, updated_at)"
        u" VALUES ('d1', 'c1', 1, 1), ('d2', 'c2', 1, 1), ('d3', 'c3', 1, 1);"
        u"INSERT INTO snippets (id, title, content, created_at, updated_at, archived_at)"
        u" VALUES ('s1', 'a', 'b', 1, 1, NULL), ('s2', 'c', 'd', 1, 1, 5);"_s);

    const SyncRepairActionResult result = test::awaitResult(repair.useLocalLibraryAsCloud());

    EXPECT_EQ(result.restoreReset, (RestoreResetRunResult{true, u"gen-2"_s}));
    const Json start = Json::parse(server.requestsTo("restore-reset/start").front().body);
    // Counts from the rows above: projects 1 (p1; p2 is archived, the default project is not
    // counted), conversations 2 (c1 and c3; c2 is archived), dialogs 2 (d1 and d3; d2 sits under
    // archived c2), snippets 1 (s1).
    EXPECT_EQ(start["expectedCounts"],
              Json::parse(R"({"projects":1,"conversations":2,"dialogs":2,"snippets":1})"));
    // The restore id is the first id the fixture's id generator issues.
    EXPECT_EQ(start["clientRestoreId"], "m1");
    // After a successful run no restore marker is left behind.
    EXPECT_EQ(markers.read(), std::nullopt);
}

// The backup comes before the wipe, so a backup failure leaves the library untouched; the rebind
// and then the pull follow.
TEST_F(SyncRepairServiceTest, ReloadingFromTheCloudBacksUpWipesRebindsAndPulls)
{
    test::RepositoryTest::addProject(u"p1"_s);
    addTask(u"c1"_s, u"p1"_s);

    const SyncRepairActionResult result = test::awaitResult(reloadInsideASyncRun());

    EXPECT_EQ(result, SyncRepairActionResult{});
    EXPECT_EQ(order, (std::vector<std::string>{"backup", "wipe", "rebind", "pull"}));
    EXPECT_EQ(pull.pulledFor, signedIn);
    // The reload asks for pages of 200. Before the pull starts, it has put the account back to
    // initialSyncPending on the cloud's generation.
    EXPECT_EQ(pull.pageLimit, 200);
    ASSERT_TRUE(pull.stateAtPull);
    EXPECT_EQ(pull.stateAtPull->bootstrapState, SyncBootstrapState::initialSyncPending);
    EXPECT_EQ(pull.stateAtPull->syncGenerationId, u"gen-1"_s);
    EXPECT_EQ(count(u"conversations"_s), 1); // what the pull brought
    // p1 went with the wipe.
    EXPECT_EQ(count(u"projects WHERE id = 'p1'"_s), 0);
}

// A mismatch carrying " gen-9 " is trimmed to "gen-9" before the state is written. The result
// carries the path the backup double returned.
TEST_F(SyncRepairServiceTest, TheReloadReturnsTheSafetyBackupsPath)
{
    const QFuture<StaleSyncGenerationReloadResult> reloaded = operations.enqueue([this] {
        return reload.reloadCurrentGeneration(
            signedIn, SyncGenerationMismatchException({.currentGenerationId = u" gen-9 "_s}));
    });
    EXPECT_EQ(test::awaitResult(reloaded), StaleSyncGenerationReloadResult{u"/backups/one.zip"_s});
    EXPECT_EQ(pull.stateAtPull->syncGenerationId, u"gen-9"_s);
}

// A blank generation id stops the reload before the backup, whether it comes from the state
// endpoint or from the mismatch itself. A failing backup stops the reload before the wipe. In both
// cases p1 survives.
TEST_F(SyncRepairServiceTest, NothingIsReplacedWithoutAGenerationOrASafetyBackup)
{
    test::RepositoryTest::addProject(u"p1"_s);
    // The state reply is well formed except for an all-blank activeGenerationId.
    server.script("state",
                  {.body = R"({"syncProtocolVersion":2,"activeGenerationId":"  ",)"
                           R"("latestCommitId":null,"isPristine":true,"hasCloudHistory":false,)"
                           R"("visibleCounts":{"projects":0,"conversations":0,"dialogs":0,)"
                           R"("snippets":0},"restore":{"status":"none","restoreId":null,)"
                           R"("initiatingDeviceId":null},"requiredAction":"none"})"});
    EXPECT_EQ(test::failureText(reloadInsideASyncRun()),
              "sync state response returned an empty active generation id.");
    EXPECT_EQ(test::failureText(reload.reloadCurrentGeneration(
                  signedIn, SyncGenerationMismatchException({.currentGenerationId = u"  "_s}))),
              "Cannot reload after sync generation mismatch without a current generation id.");
    EXPECT_TRUE(order.empty());

    safetyBackup.failing = true;
    EXPECT_EQ(test::failureText(reloadInsideASyncRun()), "The disk is full.");
    EXPECT_EQ(order, std::vector<std::string>{"backup"});
    EXPECT_EQ(count(u"projects WHERE id = 'p1'"_s), 1);
}

} // namespace
} // namespace vellora
