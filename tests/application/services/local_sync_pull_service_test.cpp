/*
 * Tests the pull pass that fetches pages of remote changes after the local commit cursor and
 * applies them to the library. Each test scripts replies on the fake sync service from the shared
 * SyncPullTest fixture, starts a pull, waits for its future, then inspects the result counts, the
 * recorded requests, the library rows and the sync_state row. Together the tests pin down the
 * paging rules and how the cursor and watermark move when a change fails. They also cover how
 * changes are counted as applied, stale, unsupported or the device's own, the generation check
 * made before any request, the pass time limit, and prompts that arrive before their task.
 */
#include "application/services/local_sync_pull_service.h"

#include "infrastructure/network/sync_protocol_errors.h"
#include "sync_pull_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora::test {
namespace {

using Result = LocalSyncPullResult;
using Json = nlohmann::ordered_json;

// The minimal snapshot fields for a project with the given name.
Json projectFields(const std::string& name)
{
    return {{"name", name}, {"createdAt", 1}, {"updatedAt", 1}};
}

// A pulled change of prompt `id` in task `task`, with `text`, sent by `device`.
Json promptChange(long long commitId, const std::string& id, const std::string& task,
                  const std::string& text, const std::string& device = "dev-2")
{
    // The snapshot of a prompt row, where conversationId names the task it belongs to. The origin
    // defaults to dev-2; the tests treat dev-1 as this device.
    return {{"commitId", commitId},
            {"entityType", "dialog"},
            {"entityId", id},
            {"operation", "upsert"},
            {"rowVersion", 1},
            {"deletedAt", nullptr},
            {"snapshot",
             {{"conversationId", task},
              {"draftText", text},
              {"status", "OPEN"},
              {"sortOrder", 1},
              {"createdAt", 1},
              {"updatedAt", 1}}},
            {"originClientDeviceId", device},
            {"committedAt", 1'700'000'000'000LL}};
}

// A pulled change of task `id` in the default project, as another device sent it.
Json taskChange(long long commitId, const std::string& id)
{
    // A null projectId places the task in the default project.
    return {{"commitId", commitId},
            {"entityType", "conversation"},
            {"entityId", id},
            {"operation", "upsert"},
            {"rowVersion", 2},
            {"deletedAt", nullptr},
            {"snapshot",
             {{"title", "Task"},
              {"projectId", nullptr},
              {"taskNotes", nullptr},
              {"status", "OPEN"},
              {"pinned", false},
              {"priority", 3},
              {"createdAt", 1},
              {"updatedAt", 1}}},
            {"originClientDeviceId", "dev-2"},
            {"committedAt", 1'700'000'000'000LL}};
}

using LocalSyncPullServiceTest = SyncPullTest;

// Trace: with three remote projects and a page limit of 2, the first request starts after commit 0
// and returns commits 1 and 2 with more to come. The second starts after commit 2 and returns
// commit 3 with no more. The pass therefore makes two requests and applies three changes, ending
// at commit 3.
TEST_F(LocalSyncPullServiceTest, AFirstPassPullsEveryPageFromCommitZeroAndRecordsTheSuccess)
{
    setSyncState(SyncBootstrapState::initialSyncPending);
    service.putRow("project", "p1", 1, projectFields("One"));
    service.putRow("project", "p2", 1, projectFields("Two"));
    service.putRow("project", "p3", 1, projectFields("Three"));
    clock.setNowMs(5'000);

    EXPECT_EQ(awaitResult(startPull(2)), (Result{.requestCount = 2,
                                                 .pageCount = 2,
                                                 .changeCount = 3,
                                                 .appliedCount = 3,
                                                 .lastAppliedCommitId = 3}));

    // The second page had no more after it: no third request.
    const std::vector<Json> requests = pullRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], Json::parse(R"({"afterCommitId":0,"limit":2,"syncProtocolVersion":2,
                                            "syncGenerationId":"gen-1"})"));
    EXPECT_EQ(requests[1]["afterCommitId"], 2);
    EXPECT_EQ(rowJson(u"projects"_s, u"p3"_s)["name"], "Three");
    // A successful pass clears the watermark, stamps lastSuccessfulPullAt with the clock time of
    // 5000, and moves a pending initial sync to ready.
    const SyncState state = syncState();
    EXPECT_EQ(state.lastAppliedCommitId, 3);
    EXPECT_EQ(state.currentPullWatermarkCommitId, std::nullopt);
    EXPECT_EQ(state.lastSuccessfulPullAt, 5'000);
    EXPECT_EQ(state.bootstrapState, SyncBootstrapState::ready);
}

// A pass also works off the jobs left in attachment_cleanup_jobs: the file is deleted and its job
// row removed.
TEST_F(LocalSyncPullServiceTest, APassFirstDeletesTheFilesLeftForCleanUp)
{
    const QString stored = u"attachments/aa/aa_gone.png"_s;
    // Creates the file at the path the layout resolves for it, so the job points at a real file.
    QDir().mkpath(QFileInfo(layout.resolveStoragePath(stored)).absolutePath());
    QFile file(layout.resolveStoragePath(stored));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    db().executeScript(u"INSERT INTO attachment_cleanup_jobs (storage_path, dialog_id,"
                       u" attempt_count, created_at, updated_at)"
                       u" VALUES ('attachments/aa/aa_gone.png', 'd1', 1, 1, 1)"_s);

    awaitResult(startPull());

    EXPECT_FALSE(fileExists(stored));
    EXPECT_EQ(count(u"attachment_cleanup_jobs"_s), 0);
}

// Only initialSyncPending turns into ready after a pass. Every other bootstrap state, including
// one already in progress or failed, is left as it was.
TEST_F(LocalSyncPullServiceTest, OnlyAPendingInitialSyncBecomesReady)
{
    const struct
    {
        SyncBootstrapState before;
        SyncBootstrapState after;
    } cases[] = {
        {SyncBootstrapState::initialSyncPending, SyncBootstrapState::ready},
        {SyncBootstrapState::initialSyncInProgress, SyncBootstrapState::initialSyncInProgress},
        {SyncBootstrapState::notStarted, SyncBootstrapState::notStarted},
        {SyncBootstrapState::failed, SyncBootstrapState::failed},
        {SyncBootstrapState::ready, SyncBootstrapState::ready},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(toStorageName(row.before).toStdString());
        setSyncState(row.before);
        awaitResult(startPull());
        EXPECT_EQ(syncState().bootstrapState, row.after);
    }
}

// The request resumes after commit 7, the last one applied. An empty first page ends the pass,
// clears the old watermark of 9 and records the success time.
TEST_F(LocalSyncPullServiceTest, AnEmptyFirstPageEndsThePassAndClearsTheWatermark)
{
    // An earlier pass stopped inside a page that ended at commit 9.
    setCursor(9, 7);
    clock.setNowMs(8'000);

    EXPECT_EQ(awaitResult(startPull()),
              (Result{.requestCount = 1, .pageCount = 1, .lastAppliedCommitId = 7}));

    EXPECT_EQ(pullRequests().at(0)["afterCommitId"], 7);
    const SyncState state = syncState();
    EXPECT_EQ(state.lastAppliedCommitId, 7);
    EXPECT_EQ(state.currentPullWatermarkCommitId, std::nullopt);
    EXPECT_EQ(state.lastSuccessfulPullAt, 8'000);
}

// Each reply breaks one paging rule against a cursor at 4. The pass must throw
// SyncPullProtocolException with the exact message and leave the library, cursor, watermark and
// success time unchanged. A page is therefore refused whole, even when its first changes were
// valid.
TEST_F(LocalSyncPullServiceTest, APageBreakingThePagingRulesAppliesNothing)
{
    // page() takes the changes, the nextCommitId and, where given, hasMore, as the expected
    // messages show.
    const Json p5 = projectChange(5, "p5");
    const Json p7 = projectChange(7, "p7");
    const Json p11 = projectChange(11, "p11");
    const Json p12 = projectChange(12, "p12");
    const struct
    {
        const char* name;
        FakeSyncService::Reply reply;
        const char* message;
    } cases[] = {
        {"a repeated commit id", page({p5, p7, p7}, 7),
         "invalid sync pull page: commitId 7 did not advance beyond 7"},
        {"a commit id at the cursor", page(Json::array({projectChange(4, "p4")}), 4),
         "invalid sync pull page: commitId 4 did not advance beyond 4"},
        {"a next commit id past the last change", page({p11, p12}, 13),
         "invalid sync pull page: nextCommitId 13 does not match the final change commitId 12"},
        {"more pages after an empty one", page(Json::array(), 4, true),
         "invalid sync pull page: hasMore cannot be true when no changes were returned"},
        {"an empty page moving the cursor", page(Json::array(), 5),
         "invalid sync pull page: empty page nextCommitId 5 does not match requested cursor 4"},
    };
    // No watermark and a last applied commit of 4, so the first valid change must carry a commit
    // id above 4.
    setCursor(std::nullopt, 4);
    const Json before = libraryDump();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        service.script("pull", row.reply);

        const QFuture<Result> pulled = startPull();
        waitForFinished(pulled);

        // result() rethrows the exception the pass ended with.
        try {
            pulled.result();
            ADD_FAILURE() << "the page was accepted";
        } catch (const SyncPullProtocolException& error) {
            EXPECT_STREQ(error.what(), row.message);
        }
        EXPECT_EQ(libraryDump(), before);
        const SyncState state = syncState();
        EXPECT_EQ(state.lastAppliedCommitId, 4);
        EXPECT_EQ(state.currentPullWatermarkCommitId, std::nullopt);
        EXPECT_EQ(state.lastSuccessfulPullAt, std::nullopt);
    }
}

// Changes 1 and 2 are applied before change 3 fails, so lastAppliedCommitId is 2 while the
// watermark keeps the page's end at 4. p3 leaves neither a row nor sync metadata, and p4 is never
// reached.
TEST_F(LocalSyncPullServiceTest, AFailingChangeKeepsTheChangesBeforeItAndTheWatermark)
{
    // The third change's name is no text: applying it fails.
    service.script("pull", page({projectChange(1, "p1"), projectChange(2, "p2"),
                                 projectChange(3, "p3", 5), projectChange(4, "p4")},
                                4));

    const QFuture<Result> pulled = startPull();
    waitForFinished(pulled);

    EXPECT_ANY_THROW(pulled.result());
    EXPECT_NE(rowJson(u"projects"_s, u"p2"_s), Json(nullptr));
    EXPECT_EQ(rowJson(u"projects"_s, u"p3"_s), Json(nullptr));
    EXPECT_EQ(rowJson(u"projects"_s, u"p4"_s), Json(nullptr));
    EXPECT_EQ(metaOf(ProjectType, u"p3"_s), Json(nullptr));
    const SyncState state = syncState();
    EXPECT_EQ(state.lastAppliedCommitId, 2);
    EXPECT_EQ(state.currentPullWatermarkCommitId, 4);
    EXPECT_EQ(state.lastSuccessfulPullAt, std::nullopt);

    // The next pass starts after the last change applied.
    service.script("pull", page(Json::array(), 2));
    // The next request starts after commit 2, so the failed change and every change after it are
    // pulled again.
    awaitResult(startPull());
    EXPECT_EQ(pullRequests().back()["afterCommitId"], 2);
}

// A trigger makes the cursor update to commit 2 fail. Each change is written together with the
// cursor moving past it, so p2's row and metadata roll back while p1 stays and the cursor remains
// at 1.
TEST_F(LocalSyncPullServiceTest, AChangeAndTheCursorPastItCommitTogether)
{
    // The library refuses to move the cursor to commit 2.
    db().executeScript(u"CREATE TRIGGER refuse_cursor BEFORE UPDATE ON sync_state"
                       u" WHEN NEW.last_applied_commit_id = 2"
                       u" BEGIN SELECT RAISE(ABORT, 'cursor refused'); END;"_s);
    service.script("pull", page({projectChange(1, "p1"), projectChange(2, "p2")}, 2));

    const QFuture<Result> pulled = startPull();
    waitForFinished(pulled);

    EXPECT_ANY_THROW(pulled.result());
    EXPECT_NE(rowJson(u"projects"_s, u"p1"_s), Json(nullptr));
    // Its cursor write failed: the change went with it, to be pulled again.
    EXPECT_EQ(rowJson(u"projects"_s, u"p2"_s), Json(nullptr));
    EXPECT_EQ(metaOf(ProjectType, u"p2"_s), Json(nullptr));
    EXPECT_EQ(syncState().lastAppliedCommitId, 1);
}

// Trace: the known project has a last-known version of 1, so its change is stale; the tag and the
// unknown entity type are unsupported; and p4 is applied. The cursor still reaches 4, so skipped
// changes are not requested again, and the known row keeps its name.
TEST_F(LocalSyncPullServiceTest, EveryOutcomeIsCountedAndTheCursorPassesSkippedChanges)
{
    addProject(u"known"_s, u"Known"_s);
    addMeta(ProjectType, u"known"_s, {.lastKnown = 1});
    Json tag = projectChange(2, "tag-1");
    tag["entityType"] = "tag";
    Json unknown = projectChange(3, "x-1");
    unknown["entityType"] = "hologram";
    service.script("pull",
                   page({projectChange(1, "known"), tag, unknown, projectChange(4, "p4")}, 4));

    EXPECT_EQ(awaitResult(startPull()), (Result{.requestCount = 1,
                                                .pageCount = 1,
                                                .changeCount = 4,
                                                .appliedCount = 1,
                                                .skippedStaleCount = 1,
                                                .skippedUnsupportedCount = 2,
                                                .lastAppliedCommitId = 4}));
    EXPECT_EQ(rowJson(u"projects"_s, u"known"_s)["name"], "Known");
    EXPECT_EQ(syncState().lastAppliedCommitId, 4);
}

// This device's own changes come back from the server like any other; they are applied and
// counted apart, so that nobody takes them for another device's work.
TEST_F(LocalSyncPullServiceTest, TheDevicesOwnChangesAreCountedApart)
{
    // Origins are compared after trimming, so " dev-1 " counts as this device's own, while a null
    // origin counts as another device's. An own change that is stale is counted only as stale.
    Json own = projectChange(1, "p1");
    own["originClientDeviceId"] = " dev-1 ";
    Json ownStale = projectChange(2, "known");
    ownStale["originClientDeviceId"] = "dev-1";
    addProject(u"known"_s, u"Known"_s);
    addMeta(ProjectType, u"known"_s, {.lastKnown = 1});
    Json unnamed = projectChange(3, "p3");
    unnamed["originClientDeviceId"] = nullptr;
    service.script("pull", page({own, ownStale, unnamed, projectChange(4, "p4")}, 4));

    EXPECT_EQ(awaitResult(startPull()), (Result{.requestCount = 1,
                                                .pageCount = 1,
                                                .changeCount = 4,
                                                .appliedCount = 3,
                                                .skippedStaleCount = 1,
                                                .ownAppliedCount = 1,
                                                .lastAppliedCommitId = 4}));
}

// With no sync_state row, or with a missing or blank generation id, the pass throws
// SyncGenerationMismatchException asking for a generation, and it sends no request at all.
TEST_F(LocalSyncPullServiceTest, WithoutASyncGenerationNothingIsAsked)
{
    const struct
    {
        const char* name;
        bool withRow;
        std::optional<QString> generation;
    } cases[] = {
        {"no sync state", false, std::nullopt},
        {"no generation", true, std::nullopt},
        {"a blank generation", true, u"  "_s},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Each round starts from an empty sync_state table.
        db().execute(u"DELETE FROM sync_state"_s, {sql::wroteTo(SyncStatesTable::tableId)});
        if (row.withRow)
            setSyncState(SyncBootstrapState::ready, row.generation);

        const QFuture<Result> pulled = startPull();
        waitForFinished(pulled);

        try {
            pulled.result();
            ADD_FAILURE() << "the pass ran";
        } catch (const SyncGenerationMismatchException& error) {
            EXPECT_EQ(error.requiredAction(), u"sync_generation_required"_s);
            EXPECT_EQ(error.currentGenerationId(), QString());
        }
        EXPECT_TRUE(service.requests().empty());
    }
}

// The limit is 30 s from the start of the pass to its first request. Waiting 29999 ms still lets
// the pass run, while 30000 ms makes it throw SyncTimeoutException before any request is sent.
TEST_F(LocalSyncPullServiceTest, APassThatWaitedThirtySecondsForItsFirstRequestTimesOut)
{
    const struct
    {
        qint64 waitedMs;
        bool timesOut;
    } cases[] = {{29'999, false}, {30'000, true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.waitedMs);
        const std::size_t requestsBefore = service.requests().size();

        const QFuture<Result> pulled = startPull();
        // The pass has read its start; its first request waits for the event loop.
        drainWorker();
        // Advancing the clock while the first request is still queued makes the pass see that much
        // waiting when it goes to send.
        clock.advance(row.waitedMs);
        waitForFinished(pulled);

        if (!row.timesOut) {
            EXPECT_NO_THROW(pulled.result());
            continue;
        }
        try {
            pulled.result();
            ADD_FAILURE() << "the pass ran";
        } catch (const SyncTimeoutException& error) {
            EXPECT_STREQ(error.what(), "sync pull pass timed out after 0:00:30.000000");
            EXPECT_EQ(error.duration(), std::chrono::seconds(30));
        }
        // A timed-out pass sends nothing.
        EXPECT_EQ(service.requests().size(), requestsBefore);
    }
}

// The fake service holds the first page while the clock jumps 45 s, well past the 30 s limit.
// Because a page with changes restarts the limit, the second request still goes out and the pass
// ends normally after two pages.
TEST_F(LocalSyncPullServiceTest, TheTimeLimitStartsAgainAfterEveryPageWithChanges)
{
    FakeSyncService::Reply slowPage = page(Json::array({projectChange(1, "p1")}), 1, true);
    // hold keeps the reply back until release(), so the clock can move while the request is
    // outstanding.
    slowPage.hold = true;
    service.script("pull", slowPage);

    const QFuture<Result> pulled = startPull();
    ASSERT_TRUE(waitUntil([&] { return service.requestsTo("pull").size() == 1; }));
    // Past the limit, though not past the request's own time-out.
    clock.setNowMs(clock.nowMs() + 45'000);
    service.release();

    EXPECT_EQ(awaitResult(pulled), (Result{.requestCount = 2,
                                           .pageCount = 2,
                                           .changeCount = 1,
                                           .appliedCount = 1,
                                           .lastAppliedCommitId = 1}));
}

// A service that hands out each entity's latest change in the order of its last commit sends a
// prompt before its task when the task was changed after the prompt was written. The prompt
// waits for its task within the pass; only one whose task never comes is skipped.
TEST_F(LocalSyncPullServiceTest, APromptPulledBeforeItsTaskIsWrittenOnceTheTaskArrives)
{
    const struct
    {
        const char* name;
        std::vector<Json> pages;
        std::string prompt; // "absent" when it must not be there
        Result counts;
    } cases[] = {
        {"task later on the same page",
         {Json::array({promptChange(2, "d1", "c1", "first"), taskChange(3, "c1")})},
         "first",
         {.changeCount = 2, .appliedCount = 2}},
        {"own prompt, task on the next page",
         {Json::array({promptChange(5, "d2", "c2", "own", "dev-1")}),
          Json::array({taskChange(6, "c2")})},
         "own",
         {.changeCount = 2, .appliedCount = 2, .ownAppliedCount = 1}},
        {"a later change of the prompt waits too",
         {Json::array({promptChange(8, "d3", "c3", "old"), promptChange(9, "d3", "c3", "new"),
                       taskChange(10, "c3")})},
         "new",
         {.changeCount = 3, .appliedCount = 2, .skippedStaleCount = 1}},
        {"the task never comes",
         {Json::array({promptChange(12, "d4", "c4", "orphan")})},
         "absent",
         {.changeCount = 1, .skippedStaleCount = 1}},
    };
    // Each page is scripted with nextCommitId at its last change and with hasMore on every page
    // but the final one. The request and page counts equal the number of pages, and the cursor
    // must end at the last commit even when a prompt was skipped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long long last = c.pages.back().back()["commitId"];
        for (std::size_t i = 0; i < c.pages.size(); ++i)
            service.script("pull",
                           page(c.pages[i], c.pages[i].back()["commitId"], i + 1 < c.pages.size()));
        Result expected = c.counts;
        expected.requestCount = expected.pageCount = int(c.pages.size());
        expected.lastAppliedCommitId = last;
        EXPECT_EQ(awaitResult(startPull()), expected);

        // The first change in every case is the prompt under test.
        const std::string promptId = c.pages.front().front()["entityId"];
        const Json prompt = rowJson(u"dialogs"_s, QString::fromStdString(promptId));
        // A missing row compares as the string "absent".
        EXPECT_EQ(prompt.is_null() ? Json("absent") : prompt["draft_text"], Json(c.prompt));
        EXPECT_EQ(syncState().lastAppliedCommitId, last);
    }
}

// A pass that fails while a prompt waits for its task has not moved the cursor past the prompt:
// the next pass brings it again.
TEST_F(LocalSyncPullServiceTest, APassThatFailsWhileAPromptWaitsAsksForThePromptAgain)
{
    // The project's name is no text: applying it fails.
    service.script("pull", page({projectChange(1, "p1"), promptChange(2, "d1", "c1", "kept"),
                                 projectChange(3, "p3", 5)},
                                3));
    // p1 is applied, the prompt at commit 2 waits for its task, and p3 fails. The cursor stops at
    // 1, before the waiting prompt, not at 2.
    const QFuture<Result> failed = startPull();
    waitForFinished(failed);
    EXPECT_ANY_THROW(failed.result());
    EXPECT_EQ(syncState().lastAppliedCommitId, 1);

    // The retry page repeats the prompt and adds its task at commit 4. Since the request starts
    // after commit 1, the prompt comes back and is written.
    service.script("pull", page({promptChange(2, "d1", "c1", "kept"), taskChange(4, "c1")}, 4));
    awaitResult(startPull());
    EXPECT_EQ(pullRequests().back()["afterCommitId"], 1);
    EXPECT_EQ(rowJson(u"dialogs"_s, u"d1"_s)["draft_text"], "kept");
}

} // namespace
} // namespace vellora::test
