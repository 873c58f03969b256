/*
 * Exercises RestoreResetService against a fake sync service and a repository-test database:
 * chunked baseline upload, what the baseline holds, an empty library, a restore the server reports
 * completed, failed upload results, an interrupted local completion, claiming a marker with no
 * account, blocking local saves while a run holds the library, and markers it refuses. The fixture
 * wires the HTTP clients, the marker store, a database worker and the service, whose step callback
 * records each step into steps. Checks read the server's recorded requests, the database tables
 * and the marker files.
 */
#include "application/services/restore_reset_service.h"

#include "application/services/sync_database_worker.h"
#include "infrastructure/network/qt_http_client.h"
#include "infrastructure/network/sync_restore_reset_client.h"
#include "infrastructure/network/sync_state_bootstrap_client.h"
#include "infrastructure/repositories/repository_test_support.h"
#include "infrastructure/repositories/search_repository.h"
#include "infrastructure/repositories/snippet_repository.h"
#include "infrastructure/repositories/sync_state_repository.h"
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

const QString resetAccount = u"acc"_s;
const SyncPushContext resetContext{resetAccount, u"device-1"_s, u"Desk"_s};

class RestoreResetServiceTest : public test::RepositoryTest
{
protected:
    // The worker is stopped before the members are destroyed, since the service and clients built
    // on it go first.
    ~RestoreResetServiceTest() override { worker.stop(); }

    // A pending marker in phase localReplacedBackendResetRequired; passing std::nullopt as the
    // account models one written while signed out.
    RestoreResetMarker pendingMarker(const RestoreResetExpectedCounts& counts,
                                     std::optional<QString> accountId = resetAccount)
    {
        RestoreResetMarker marker;
        marker.restoreResetRequired = true;
        marker.clientRestoreId = u"restore-1"_s;
        marker.phase = RestoreResetMarker::localReplacedBackendResetRequired;
        marker.expectedCounts = counts;
        marker.accountId = std::move(accountId);
        return marker;
    }

    // Every run uses resetContext, so the marker's account acc matches unless a case writes
    // another.
    RestoreResetRunResult runOnce() { return test::awaitResult(service.runIfNeeded(resetContext)); }

    // "no failure" when the run completed, else the failure text.
    std::string failureOfRun() { return test::failureText(service.runIfNeeded(resetContext)); }
    // Whether the run failed with a refusal that no retry of the same upload mends.
    bool runRefusedForGood()
    {
        // After the run finishes, waiting on it again rethrows what it failed with, so the
        // exception type can be caught.
        const QFuture<RestoreResetRunResult> run = service.runIfNeeded(resetContext);
        test::waitForFinished(run);
        try {
            QFuture<RestoreResetRunResult>(run).waitForFinished();
        } catch (const RestoreBaselineRefusedException&) {
            return true;
        } catch (...) {
        }
        return false;
    }

    void run(const QString& sql) { db().executeScript(sql); }

    // `tasks` tasks in project p1 with `promptsEach` prompts each, created in id order.
    void addTasks(int tasks, int promptsEach)
    {
        addProject(u"p1"_s);
        for (int task = 0; task < tasks; ++task) {
            // Zero-padded to three digits, so task 12 becomes "c012" and id order matches creation
            // order.
            const QString id = u"c%1"_s.arg(task, 3, 10, QChar(u'0'));
            addTask(id, u"p1"_s);
            for (int prompt = 0; prompt < promptsEach; ++prompt)
                addDialog(id + u"-d%1"_s.arg(prompt), id);
        }
    }

    std::vector<Json> baselineBodies() const
    {
        std::vector<Json> bodies;
        for (const auto& request : server.requests())
            if (request.rawPath.ends_with("/baseline"))
                bodies.push_back(Json::parse(request.body));
        return bodies;
    }
    // Strips the "/api/v1/sync/" prefix, turning "/api/v1/sync/restore-reset/start" into
    // "restore-reset/start".
    std::vector<std::string> routes() const
    {
        std::vector<std::string> paths;
        for (const auto& request : server.requests())
            paths.push_back(request.rawPath.substr(std::string("/api/v1/sync/").size()));
        return paths;
    }

    // Exactly one lock row means the run still holds the library.
    bool lockHeld() { return count(u"local_library_operation_locks"_s) == 1; }
    std::optional<SyncState> syncState()
    {
        // Empty when no sync-state row exists for the account.
        return SyncStateRepository(StoreContext(*database, clock)).getByAccountId(resetAccount);
    }
    bool markerFilesExist() const
    {
        // Either the marker or its temporary file left behind counts.
        return QFile::exists(markers.markerPath()) || QFile::exists(markers.temporaryPath());
    }

    // Declaration order matters: the clients take the server's URIs and the service takes the
    // worker, markers and clients, so each comes after what it uses.
    test::FakeSyncService server;
    QtHttpClient http{clock};
    test::FakeSyncTokenProvider tokens;
    HttpSyncStateBootstrapClient stateClient{http, server.stateUri(), tokens};
    HttpSyncRestoreResetClient restoreClient{http, server.restoreResetStartUri(), tokens};
    LocalRestoreResetMarkerStore markers{AppStorageLayout(dir.filePath(u"Library"_s))};
    SyncDatabaseWorker worker{*database, clock};
    std::vector<std::string> steps;
    RestoreResetService service{
        worker, markers, stateClient, restoreClient, idGenerator, [this](std::string_view step) {
            steps.emplace_back(step);
        }};
};

TEST_F(RestoreResetServiceTest, UploadsTheLibraryInChunksOfAHundredAndCompletes)
{
    // 1 + 50 + 150 + 49 = 250 entities, which go up as chunks of 100, 100 and 50.
    addTasks(50, 3); // 1 project, 50 tasks, 150 prompts; with 49 snippets 250 entities
    run(u"INSERT INTO snippets (id, title, content, created_at, updated_at) VALUES"
        u" ('s0', 't', 'c', 1, 1)"_s);
    // Snippets s1 to s48 get their index as both times.
    for (int snippet = 1; snippet < 49; ++snippet)
        run(u"INSERT INTO snippets (id, title, content, created_at, updated_at) VALUES"
            u" ('s%1', 't', 'c', %1, %1)"_s.arg(snippet));
    markers.write(pendingMarker(
        {{u"projects"_s, 1}, {u"conversations"_s, 50}, {u"dialogs"_s, 150}, {u"snippets"_s, 49}}));

    // Completed with the generation the fake server's start answer gives.
    EXPECT_EQ(runOnce(), (RestoreResetRunResult{true, u"gen-2"_s}));

    // The state query comes first, then the start, one baseline request per chunk, and the
    // complete.
    EXPECT_EQ(routes(), (std::vector<std::string>{
                            "state", "restore-reset/start", "restore-reset/r-1/baseline",
                            "restore-reset/r-1/baseline", "restore-reset/r-1/baseline",
                            "restore-reset/r-1/complete"}));
    const Json start = Json::parse(server.requestsTo("restore-reset/start").front().body);
    EXPECT_EQ(start["clientRestoreId"], "restore-1");
    EXPECT_EQ(start["expectedCounts"],
              Json::parse(R"({"projects":1,"conversations":50,"dialogs":150,"snippets":49})"));
    std::vector<size_t> sizes;
    std::set<std::string> ids;
    long long expectedSequence = 0;
    // localEnqueueSeq runs 1 to 250 across all chunks without restarting per chunk, and every
    // clientMutationId differs.
    for (const Json& body : baselineBodies()) {
        EXPECT_EQ(body["syncGenerationId"], "gen-2");
        sizes.push_back(body["mutations"].size());
        for (const Json& mutation : body["mutations"]) {
            EXPECT_EQ(mutation["localEnqueueSeq"], ++expectedSequence);
            EXPECT_EQ(mutation["operation"], "create");
            EXPECT_EQ(mutation["accountId"], "acc");
            EXPECT_EQ(mutation["deviceId"], "device-1");
            ids.insert(mutation["clientMutationId"].get<std::string>());
        }
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{100, 100, 50}));
    EXPECT_EQ(expectedSequence, 250);
    EXPECT_EQ(ids.size(), 250u);

    ASSERT_TRUE(syncState());
    EXPECT_EQ(syncState()->bootstrapState, SyncBootstrapState::ready);
    EXPECT_EQ(syncState()->syncGenerationId, u"gen-2"_s);
    EXPECT_FALSE(lockHeld());
    EXPECT_FALSE(markerFilesExist());
    // Every entity ends at server row version 1 and not dirty, with nothing queued for a later
    // push.
    EXPECT_EQ(count(u"entity_sync_meta WHERE last_known_server_row_version = 1 AND dirty = 0"_s),
              250);
    EXPECT_EQ(count(u"pending_mutations"_s), 0);
}

TEST_F(RestoreResetServiceTest, TheBaselineLeavesOutWhatIsArchivedAndFillsTitles)
{
    // Archived rows are p2, c4 and its dialog d3, and snippet s2. c1's title has padding, c2's is
    // blank with a derived title, c3 has neither, and c2 points at a project id that does not
    // exist.
    run(u"INSERT INTO projects (id, name, normalized_name, created_at, updated_at, archived_at)"
        u" VALUES ('p1', 'Work', 'work', 2, 2, NULL), ('p2', 'Old', 'old', 3, 3, 9);"
        u"INSERT INTO conversations (id, project_id, title, derived_title, task_notes, status,"
        u" pinned, priority, created_at, updated_at, last_activity_at, completed_at, archived_at,"
        u" conflict_group_id, conflict_source_device_name) VALUES"
        u" ('c1', 'p1', '  Named  ', 'ignored', 'notes', 'done', 1, 5, 10, 11, 12, 13, NULL,"
        u"  NULL, NULL),"
        u" ('c2', 'project_no_project', '  ', 'Derived title ', NULL, 'open', 0, 3, 20, 21, 22,"
        u"  NULL, NULL, 'group', 'Laptop'),"
        u" ('c3', 'p1', NULL, '', NULL, 'open', 0, 3, 30, 31, 32, NULL, NULL, NULL, NULL),"
        u" ('c4', 'p1', 'Archived', '', NULL, 'open', 0, 3, 5, 5, 5, NULL, 40, NULL, NULL);"
        u"INSERT INTO dialogs (id, conversation_id, status, draft_text, sort_order, created_at,"
        u" updated_at, completed_at, reopened_at) VALUES"
        u" ('d2', 'c1', 'open', 'second', 2, 1, 1, NULL, NULL),"
        u" ('d1', 'c1', 'done', 'first', 1, 7, 8, 9, NULL),"
        u" ('d3', 'c4', 'open', 'of an archived task', 1, 1, 1, NULL, NULL);"
        u"INSERT INTO snippets (id, title, content, include_in_new_prompts, include_order,"
        u" created_at, updated_at, archived_at) VALUES"
        u" ('s1', 'T', 'C', 1, NULL, 1, 1, NULL), ('s2', 'Gone', 'x', 0, 2, 2, 2, 5);"_s);
    // An empty count map: this test only looks at what the baseline sends.
    markers.write(pendingMarker({}));

    runOnce();

    const std::vector<Json> bodies = baselineBodies();
    ASSERT_EQ(bodies.size(), 1u);
    std::vector<std::string> sent;
    for (const Json& mutation : bodies[0]["mutations"])
        sent.push_back(mutation["entityType"].get<std::string>() + ":" +
                       mutation["entityId"].get<std::string>() + " " +
                       mutation["changedFields"].dump());
    // Projects come first, then conversations, dialogs and snippets. Titles are trimmed, a blank
    // title falls back to the derived title as it stands, and no title at all gives "Untitled
    // conversation". A project that does not exist goes out as null, the conflict fields appear
    // only for c2 which has a conflict group, d1 precedes d2 by sort order, and a NULL include
    // order goes out as 0.
    EXPECT_EQ(sent,
              (std::vector<std::string>{
                  R"(project:p1 {"name":"Work"})",
                  R"(conversation:c1 {"projectId":"p1","title":"Named","taskNotes":"notes",)"
                  R"("status":"done","pinned":true,"priority":5,"createdAt":10,"updatedAt":11,)"
                  R"("lastActivityAt":12,"completedAt":13})",
                  R"(conversation:c2 {"projectId":null,"title":"Derived title ","taskNotes":null,)"
                  R"("status":"open","pinned":false,"priority":3,"createdAt":20,"updatedAt":21,)"
                  R"("lastActivityAt":22,"completedAt":null,"conflictGroupId":"group",)"
                  R"("conflictOriginConversationId":null,"conflictSourceDeviceId":null,)"
                  R"("conflictSourceDeviceName":"Laptop","conflictCreatedAt":null,)"
                  R"("conflictReason":null})",
                  R"(conversation:c3 {"projectId":"p1","title":"Untitled conversation",)"
                  R"("taskNotes":null,"status":"open","pinned":false,"priority":3,"createdAt":30,)"
                  R"("updatedAt":31,"lastActivityAt":32,"completedAt":null})",
                  R"(dialog:d1 {"conversationId":"c1","status":"done","draftText":"first",)"
                  R"("sortOrder":1,"createdAt":7,"updatedAt":8,"completedAt":9,"reopenedAt":null})",
                  R"(dialog:d2 {"conversationId":"c1","status":"open","draftText":"second",)"
                  R"("sortOrder":2,"createdAt":1,"updatedAt":1,"completedAt":null,)"
                  R"("reopenedAt":null})",
                  R"(snippet:s1 {"title":"T","content":"C","includeInNewPrompts":true,)"
                  R"("includeOrder":0})",
              }));
}

TEST_F(RestoreResetServiceTest, AnEmptyLibraryUploadsNothingAndStillCompletes)
{
    // No baseline request at all: start is followed straight by complete.
    markers.write(pendingMarker({{u"projects"_s, 0}}));
    EXPECT_EQ(runOnce(), (RestoreResetRunResult{true, u"gen-2"_s}));
    EXPECT_EQ(routes(), (std::vector<std::string>{"state", "restore-reset/start",
                                                  "restore-reset/r-1/complete"}));
    EXPECT_EQ(syncState()->bootstrapState, SyncBootstrapState::ready);
    EXPECT_FALSE(markerFilesExist());
}

TEST_F(RestoreResetServiceTest, WithoutAnUploadTheLocalCountsMustMatchTheMarker)
{
    addTasks(2, 1);
    // The server reports the restore already completed (status padded with spaces) even though it
    // asks for an upload; no baseline is sent, so local counts are checked against the marker
    // instead.
    const std::string completedStart = R"({"restoreId":"r-1","syncGenerationId":"gen-2",)"
                                       R"("status":" completed ","baselineUploadRequired":true})";

    server.script("restore-reset/start", {.body = completedStart});
    markers.write(pendingMarker(
        {{u"projects"_s, 1}, {u"conversations"_s, 3}, {u"dialogs"_s, 2}, {u"snippets"_s, 0}}));
    // The marker claims 3 conversations while the library has 2, so the run stops naming the first
    // table that differs.
    EXPECT_EQ(failureOfRun(), "completed restore local baseline count mismatch for conversations.");
    // The marker has moved to backendResetStarted and the lock stays held, so a later run carries
    // on from there.
    EXPECT_EQ(markers.read()->phase, RestoreResetMarker::backendResetStarted);
    EXPECT_TRUE(lockHeld());
    EXPECT_EQ(count(u"entity_sync_meta"_s), 0);

    server.script("restore-reset/start", {.body = completedStart});
    markers.write(pendingMarker(
        {{u"projects"_s, 1}, {u"conversations"_s, 2}, {u"dialogs"_s, 2}, {u"snippets"_s, 0}}));
    EXPECT_EQ(runOnce(), (RestoreResetRunResult{true, u"gen-2"_s}));
    EXPECT_TRUE(baselineBodies().empty());
    // With matching counts the run completes: 1 + 2 + 2 = 5 entities get metadata at row version
    // 1.
    EXPECT_EQ(count(u"entity_sync_meta WHERE last_known_server_row_version = 1"_s), 5);
    EXPECT_FALSE(lockHeld());
    EXPECT_FALSE(markerFilesExist());
}

TEST_F(RestoreResetServiceTest, AFailedBaselineResultStopsTheRunAndKeepsEarlierMetadata)
{
    // Each run draws new mutation ids in entity order, three per run: m1 to m3, then m4 to m6, and
    // so on.
    addTasks(2, 0); // p1 (m1), c000 (m2), c001 (m3)
    server.script("restore-reset/r-1/baseline",
                  {.body = R"({"results":[{"status":"success","clientMutationId":"m1",)"
                           R"("resolvedRowVersion":4},{"status":"permanentFailure",)"
                           R"("clientMutationId":"m2"},{"status":"success",)"
                           R"("clientMutationId":"m3","resolvedRowVersion":4}]})"});
    markers.write(pendingMarker({}));

    // With no errorCode the message names the status. m3 succeeded too, yet only p1's metadata is
    // kept, so results after the first failure are not recorded.
    EXPECT_EQ(failureOfRun(), "restore baseline failed for m2: permanentFailure");
    EXPECT_EQ(
        count(u"entity_sync_meta WHERE entity_id = 'p1' AND last_known_server_row_version = 4"_s),
        1);
    EXPECT_EQ(count(u"entity_sync_meta"_s), 1);
    EXPECT_EQ(markers.read()->phase, RestoreResetMarker::baselineUploading);
    EXPECT_TRUE(lockHeld());

    // A later run starts again with new ids; here the server omits one of them.
    server.script("restore-reset/r-1/baseline",
                  {.body = R"({"results":[{"status":"success","clientMutationId":"m4",)"
                           R"("resolvedRowVersion":1},{"status":"retryableFailure",)"
                           R"("clientMutationId":"m5","errorCode":"busy"}]})"});
    // When an errorCode is given, the message names it instead of the status.
    EXPECT_EQ(failureOfRun(), "restore baseline failed for m5: busy");
    // Only a permanent failure is the server refusing the entity for good.
    server.script("restore-reset/r-1/baseline",
                  {.body = R"({"results":[{"status":"success","clientMutationId":"m7",)"
                           R"("resolvedRowVersion":1},{"status":"retryableFailure",)"
                           R"("clientMutationId":"m8","errorCode":"busy"}]})"});
    EXPECT_FALSE(runRefusedForGood());
    server.script("restore-reset/r-1/baseline",
                  {.body = R"({"results":[{"status":"success","clientMutationId":"m10",)"
                           R"("resolvedRowVersion":1},{"status":"permanentFailure",)"
                           R"("clientMutationId":"m11","errorCode":"invalid_status"}]})"});
    EXPECT_TRUE(runRefusedForGood());
    server.script("restore-reset/r-1/baseline", {.body = R"({"results":[]})"});
    // An empty result list fails on that run's first id, m13.
    EXPECT_EQ(failureOfRun(), "restore baseline response omitted m13.");

    // The next run completes it.
    EXPECT_EQ(runOnce(), (RestoreResetRunResult{true, u"gen-2"_s}));
    EXPECT_FALSE(lockHeld());
}

TEST_F(RestoreResetServiceTest, AnInterruptedLocalCompletionOnlyReleasesTheLockAndTheMarker)
{
    // The lock and a ready sync state at gen-7 are already in the database, as a run cut off while
    // finishing locally would leave them.
    db().transaction([&] {
        LocalLibraryOperationLockRepository(StoreContext(*database, clock))
            .acquireRestoreResetLockInCurrentTransaction(resetAccount, 1, u"restore-1"_s);
        SyncStateRepository(StoreContext(*database, clock))
            .upsertSyncState(resetAccount, SyncBootstrapState::ready, std::optional(u"gen-7"_s));
    });
    RestoreResetMarker marker = pendingMarker({});
    marker.phase = RestoreResetMarker::baselineUploading;
    marker.syncGenerationId = u" gen-7 "_s;
    markers.write(marker);

    // No server request is made; the padded generation in the marker comes back trimmed as gen-7.
    EXPECT_EQ(runOnce(), (RestoreResetRunResult{true, u"gen-7"_s}));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(lockHeld());
    EXPECT_FALSE(markerFilesExist());
}

TEST_F(RestoreResetServiceTest, AMarkerWithoutAccountIsClaimedWithFreshCountsBeforeTheServerHears)
{
    addTasks(2, 1);
    // Written by an import while signed out; the library was edited since.
    markers.write(pendingMarker(
        {{u"projects"_s, 1}, {u"conversations"_s, 1}, {u"dialogs"_s, 0}, {u"snippets"_s, 0}},
        std::nullopt));
    server.script("restore-reset/start",
                  {.body = R"({"restoreId":"r-1","syncGenerationId":"gen-2",)"
                           R"("status":"COMPLETED","baselineUploadRequired":false})"});
    std::optional<RestoreResetMarker> claimed;
    size_t requestsWhenClaimed = 99;
    // A second service on the same worker, whose callback reads the marker and the request count
    // at the "claimed" step.
    RestoreResetService observed(worker, markers, stateClient, restoreClient, idGenerator,
                                 [&](std::string_view step) {
                                     if (step == "claimed") {
                                         claimed = markers.read();
                                         requestsWhenClaimed = server.requests().size();
                                     }
                                 });

    EXPECT_EQ(test::awaitResult(observed.runIfNeeded(resetContext)),
              (RestoreResetRunResult{true, u"gen-2"_s}));

    ASSERT_TRUE(claimed);
    // The marker was claimed before any request reached the server.
    EXPECT_EQ(requestsWhenClaimed, 0u);
    EXPECT_EQ(claimed->accountId, resetAccount);
    // The claimed marker carries the account and counts taken from the library as it is now.
    EXPECT_EQ(
        claimed->expectedCounts,
        (RestoreResetExpectedCounts{
            {u"projects"_s, 1}, {u"conversations"_s, 2}, {u"dialogs"_s, 2}, {u"snippets"_s, 0}}));
    // The start request sends the fresh counts, not the stale ones the marker was written with.
    EXPECT_EQ(Json::parse(server.requestsTo("restore-reset/start").front().body)["expectedCounts"],
              Json::parse(R"({"projects":1,"conversations":2,"dialogs":2,"snippets":0})"));
    EXPECT_FALSE(lockHeld());
}

TEST_F(RestoreResetServiceTest, LocalSavesAreRefusedWhileTheRunHoldsTheLibrary)
{
    SearchRepository search(*database);
    SnippetRepository snippets(*database, idGenerator, clock, search);
    const QString id = snippets.saveSnippet(u"c"_s, std::nullopt, false, std::nullopt, u"T"_s);
    markers.write(pendingMarker({}));
    // hold keeps the start answer back until server.release(), so the run stays inside the library
    // lock meanwhile.
    server.script("restore-reset/start",
                  {.body = R"({"restoreId":"r-1","syncGenerationId":"gen-2","status":"started",)"
                           R"("baselineUploadRequired":true})",
                   .hold = true});

    const QFuture<RestoreResetRunResult> running = service.runIfNeeded(resetContext);
    // Once the start request has arrived, the run has taken the lock.
    ASSERT_TRUE(test::waitUntil([&] { return !server.requestsTo("restore-reset/start").empty(); }));
    try {
        snippets.saveSnippet(u"edited"_s, id, false, std::nullopt, u"T"_s);
        ADD_FAILURE() << "saved";
    } catch (const LocalLibraryWriteBlockedException& error) {
        EXPECT_STREQ(error.what(),
                     "local library writes are blocked while restore_reset is active.");
    }
    // Releasing the held answer lets the run complete, after which the same save goes through.
    server.release();
    EXPECT_EQ(test::awaitResult(running), (RestoreResetRunResult{true, u"gen-2"_s}));
    EXPECT_NO_THROW(snippets.saveSnippet(u"edited"_s, id, false, std::nullopt, u"T"_s));
}

TEST_F(RestoreResetServiceTest, RefusesMarkersItCannotRunBeforeTouchingAnything)
{
    struct Case
    {
        const char* name;
        std::optional<QString> accountId;
        QString phase;
        const char* failure;
    };
    // The padded " other " account still counts as another account.
    const Case cases[] = {
        {"another account", u" other "_s, RestoreResetMarker::baselineUploading,
         "restore reset belongs to a different or unknown account."},
        {"import not finished", resetAccount, RestoreResetMarker::importStarted,
         "backup import did not durably finish replacing the local library."},
        {"unknown phase", resetAccount, u"SOMETHING_NEW"_s,
         "unsupported active restore reset phase: SOMETHING_NEW."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreResetMarker marker = pendingMarker({}, c.accountId);
        marker.phase = c.phase;
        markers.write(marker);
        EXPECT_EQ(failureOfRun(), c.failure);
        // A refused marker is left on disk exactly as written.
        EXPECT_EQ(markers.read(), marker);
    }
    // None of the refusals sent a request or took the lock.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(lockHeld());

    const QFuture<RestoreResetRunResult> signedOut =
        service.runIfNeeded({u"  "_s, u"device-1"_s, u"Desk"_s});
    waitForFinished(signedOut);
    EXPECT_THROW(QFuture<RestoreResetRunResult>(signedOut).waitForFinished(),
                 RestoreResetMarkerAccountMismatchException);

    RestoreResetMarker inactive = pendingMarker({});
    inactive.restoreResetRequired = false;
    markers.write(inactive);
    // A marker that does not require a restore-reset, and no marker at all, both give the default
    // result with nothing run.
    EXPECT_EQ(runOnce(), RestoreResetRunResult{});
    markers.clear();
    EXPECT_EQ(runOnce(), RestoreResetRunResult{});
}

} // namespace
} // namespace vellora
