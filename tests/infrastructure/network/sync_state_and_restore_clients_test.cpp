/*
 * Drives the sync state bootstrap client and the restore reset client against the fake sync
 * service, with the shared HTTP client on a manual clock and the in-memory token provider. Status
 * tables go through runStatusCase, which builds a fresh fixture for each row, scripts its replies
 * on one route, and compares outcome, failure text and type, the Authorization header of each
 * request and the number of token refreshes. The remaining tests read what the service recorded
 * (method, headers, query, path, body), feed malformed replies, move the clock to force timeouts,
 * check how a restore id becomes a path segment, and check the address checks made at
 * construction. The test class also inherits SyncClientFixture, so its cases use service, http,
 * tokens and clock directly.
 */
#include "core/utils/json_payload.h"
#include "infrastructure/network/auth_session_records.h"
#include "infrastructure/network/sync_protocol_errors.h"
#include "infrastructure/network/sync_restore_reset_client.h"
#include "infrastructure/network/sync_state_bootstrap_client.h"
#include "sync_client_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace vellora {
namespace {

using test::CallOutcome;
using test::FakeSyncService;
using test::outcomeOf;
using test::runStatusCase;
using test::StatusCase;

// A complete state reply; its restore block with status running is what makes
// restore.isInProgress() true below.
constexpr const char* stateReply = R"({"syncProtocolVersion":2,"activeGenerationId":"gen-7",
    "latestCommitId":40,"isPristine":false,"hasCloudHistory":true,
    "visibleCounts":{"projects":1,"conversations":2,"dialogs":3,"snippets":4},
    "restore":{"status":"running","restoreId":"r-1","initiatingDeviceId":"device-2"},
    "requiredAction":"wait_or_reset"})";
// A start reply that restore calls parse successfully, with a 200 or a 202 status.
constexpr const char* startReply = R"({"restoreId":"r-1","syncGenerationId":"gen-2",
    "status":"started","baselineUploadRequired":true})";

// Each TEST_F gets its own fixture, so scripted replies and recorded requests never carry over
// between tests.
class SyncStateAndRestoreClientsTest : public ::testing::Test, protected test::SyncClientFixture
{
protected:
    // The expected start body lists its keys in this same order, and its counts match those in
    // stateReply.
    static RestoreResetStartRequest startRequest()
    {
        return {
            .clientRestoreId = u"c-1"_s,
            .deviceId = u"device-1"_s,
            .expectedCounts = {.projects = 1, .conversations = 2, .dialogs = 3, .snippets = 4},
            .backupFingerprint = u"sha256:ab12"_s,
            .backupCreatedAt = u"2026-05-01T10:00:00.000Z"_s,
        };
    }

    // baseRowVersion and dependencyMutationId are left unset; the expected baseline body sends
    // both as null.
    static SyncPushMutationRequest baselineMutation()
    {
        return {
            .clientMutationId = u"b1"_s,
            .accountId = u"acc-1"_s,
            .deviceId = u"device-1"_s,
            .entityType = SyncEntityType::project,
            .entityId = u"p1"_s,
            .operation = PendingMutationOperation::create,
            .changedFields = Json::parse(R"({"name":"P"})"),
            .localEnqueueSeq = 1,
        };
    }
};

// A 401 triggers at most one refresh and one retry with the new token; a second 401 fails with the
// generic text. Without a token no Authorization header is sent ("" in the row) and a 401 is not
// refreshed. A named 403 or 409 error is raised at once, and even 202 fails because only 200 is
// accepted.
TEST_F(SyncStateAndRestoreClientsTest, StateRefreshesOnlyOn401AndSucceedsOnlyOn200)
{
    const auto& failed = typeid(SyncRequestFailedError);
    // clang-format off
    const std::vector<StatusCase> cases = {
        {"200", u"t1"_s, {}, {{200, stateReply}}, {}, nullptr, {"Bearer t1"}, 0},
        {"401 then 200", u"t1"_s, {u"t2"_s}, {{401, "{}"}, {200, stateReply}},
         {}, nullptr, {"Bearer t1", "Bearer t2"}, 1},
        {"401 twice", u"t1"_s, {u"t2"_s}, {{401, "{}"}, {401, "{}"}},
         "sync state failed with HTTP 401 at <uri>", &failed, {"Bearer t1", "Bearer t2"}, 1},
        {"403 mapped at once", u"t1"_s, {u"t2"_s}, {{403, R"({"errorCode":"auth_context_mismatch"})"}},
         "sync auth context mismatch at <uri>.", &typeid(SyncAuthContextMismatchException), {"Bearer t1"}, 0},
        {"401 without a token", std::nullopt, {u"t2"_s}, {{401, "{}"}},
         "sync state failed with HTTP 401 at <uri>", &failed, {""}, 0},
        {"202", u"t1"_s, {}, {{202, "{}"}},
         "sync state failed with HTTP 202 at <uri>", &failed, {"Bearer t1"}, 0},
        {"a restore running", u"t1"_s, {}, {{409, R"({"requiredAction":"wait_or_reset"})"}},
         "sync restore is in progress at <uri>.", &typeid(SyncRestoreInProgressException), {"Bearer t1"}, 0},
    };
    // clang-format on
    for (const StatusCase& row : cases) {
        // The "<uri>" in the failure text becomes the service base URL plus the state path, and
        // only requests to the "state" route are counted.
        runStatusCase(row, "state", "<uri>/api/v1/sync/state", [](test::SyncClientFixture& world) {
            HttpSyncStateBootstrapClient client(world.http, world.service.stateUri(), world.tokens);
            // The generation id has no bearing on status handling here.
            return outcomeOf(client.fetchState(u"gen-1"_s));
        });
    }
}

TEST_F(SyncStateAndRestoreClientsTest, StateIsAGetThatCarriesTheLibrarysGeneration)
{
    // The address already holds a clientGenerationId, which the client's own value must replace in
    // place, keeping region first.
    const QUrl stateUri = service.url("/api/v1/sync/state?region=eu&clientGenerationId=old");
    HttpSyncStateBootstrapClient client(http, stateUri, tokens);
    // " g-2 " is trimmed before use, and with nothing scripted the service's default reply reports
    // gen-1.
    const SyncStateBootstrapResponse state = test::awaitResult(client.fetchState(u" g-2 "_s));
    EXPECT_EQ(state.activeGenerationId, u"gen-1"_s);
    // A blank or missing generation leaves the address's own clientGenerationId=old untouched.
    test::awaitResult(client.fetchState(u"   "_s));
    test::awaitResult(client.fetchState());
    // The id is percent-encoded, so '+', '&', '=' and spaces cannot add query parameters.
    test::awaitResult(client.fetchState(u"g+1 &x=y"_s));

    const auto requests = service.requestsTo("state");
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("accept"), "application/json");
    EXPECT_EQ(requests[0].header("authorization"), "Bearer t1");
    EXPECT_EQ(requests[0].query, "region=eu&clientGenerationId=g-2");
    EXPECT_EQ(requests[1].query, "region=eu&clientGenerationId=old");
    EXPECT_EQ(requests[2].query, "region=eu&clientGenerationId=old");
    EXPECT_EQ(requests[3].query, "region=eu&clientGenerationId=g%2B1%20%26x%3Dy");
}

TEST_F(SyncStateAndRestoreClientsTest, StateRepliesAreReadWholeOrFail)
{
    // Scripted replies are used one per call, in the order they were scripted.
    service.script("state", {200, stateReply});
    service.script("state", {200, R"({"syncProtocolVersion":2,"activeGenerationId":"g"})"});
    service.script("state", {200, "<html></html>", "text/html"});
    HttpSyncStateBootstrapClient client(http, service.stateUri(), tokens);

    const SyncStateBootstrapResponse state = test::awaitResult(client.fetchState());
    EXPECT_EQ(state.activeGenerationId, u"gen-7"_s);
    EXPECT_EQ(state.latestCommitId, 40);
    EXPECT_TRUE(state.restore.isInProgress());
    EXPECT_EQ(state.restore.restoreId, u"r-1"_s);
    EXPECT_EQ(state.visibleCounts.snippets, 4);

    // The second reply omits isPristine, so reading it fails on that field rather than returning
    // defaults.
    EXPECT_EQ(outcomeOf(client.fetchState()).failureText,
              "sync state field \"isPristine\" must be a boolean.");
    const CallOutcome page = outcomeOf(client.fetchState());
    // An HTML body fails as ReplyFormatException because it is not a JSON object, not because of
    // its content type.
    EXPECT_EQ(page.failureType->name(), typeid(ReplyFormatException).name());
    EXPECT_EQ(page.failureText, "sync state response must be a JSON object.");
}

TEST_F(SyncStateAndRestoreClientsTest, StateTimesOutWithTheUriWithoutTheAddedQuery)
{
    // A stalled reply never answers, so only the timeout can end the call.
    service.script("state", {.stall = true});
    const QUrl stateUri = service.url("/api/v1/sync/state?region=eu");
    HttpSyncStateBootstrapClient client(http, stateUri, tokens);
    const auto pending = client.fetchState(u"g-2"_s);
    // Waiting until the request is seen ensures the call is in flight before the clock moves.
    waitForRequests(1);
    // Ten seconds on the manual clock is enough for the state call to time out; its text shows the
    // address as given, without the added clientGenerationId.
    clock.advance(10'000);
    EXPECT_EQ(outcomeOf(pending).failureText,
              "sync state request timed out after 0:00:10.000000 at " +
                  stateUri.toString().toStdString());
}

// Any 2xx status is accepted, but the body must still parse: a 204 with an empty body fails as a
// format error. A 403 whose body names nothing gets the generic text and no refresh, and a blank
// status field is rejected.
TEST_F(SyncStateAndRestoreClientsTest, RestoreResetAcceptsAny2xxAndRefreshesOnlyOn401)
{
    const auto& failed = typeid(SyncRequestFailedError);
    // clang-format off
    const std::vector<StatusCase> cases = {
        {"200", u"t1"_s, {}, {{200, startReply}}, {}, nullptr, {"Bearer t1"}, 0},
        {"202 with a body", u"t1"_s, {}, {{202, startReply}}, {}, nullptr, {"Bearer t1"}, 0},
        {"204 with no body", u"t1"_s, {}, {{204, ""}},
         "restore reset response must be a JSON object.", &typeid(ReplyFormatException), {"Bearer t1"}, 0},
        {"409 restore in progress", u"t1"_s, {}, {{409, R"({"errorCode":"restore_in_progress"})"}},
         "sync restore is in progress at <uri>.", &typeid(SyncRestoreInProgressException), {"Bearer t1"}, 0},
        {"401 then 202", u"t1"_s, {u"t2"_s}, {{401, "{}"}, {202, startReply}},
         {}, nullptr, {"Bearer t1", "Bearer t2"}, 1},
        {"403 not retried", u"t1"_s, {u"t2"_s}, {{403, "{}"}},
         "restore reset request failed with HTTP 403 at <uri>", &failed, {"Bearer t1"}, 0},
        {"500", u"t1"_s, {}, {{500, "oops", "text/plain"}},
         "restore reset request failed with HTTP 500 at <uri>", &failed, {"Bearer t1"}, 0},
        {"a blank status", u"t1"_s, {}, {{200, R"({"restoreId":"r-1","syncGenerationId":"g","status":"  ", "baselineUploadRequired":true})"}},
         "restore reset field \"status\" must be a string.", &typeid(ReplyFormatException), {"Bearer t1"}, 0},
    };
    // clang-format on
    for (const StatusCase& row : cases) {
        // Status and URI texts use the start route; only requests to it are counted.
        runStatusCase(row, "restore-reset/start", "<uri>/api/v1/sync/restore-reset/start",
                      [](test::SyncClientFixture& world) {
                          HttpSyncRestoreResetClient client(
                              world.http, world.service.restoreResetStartUri(), world.tokens);
                          return outcomeOf(client.startRestore(startRequest()));
                      });
    }
}

TEST_F(SyncStateAndRestoreClientsTest, RestoreCallsPostTheirBodiesToTheRestoresAddresses)
{
    HttpSyncRestoreResetClient client(http, service.restoreResetStartUri(), tokens);
    // The three calls run in the order a restore needs: start, upload the baseline, complete.
    const RestoreResetStartResponse started =
        test::awaitResult(client.startRestore(startRequest()));
    EXPECT_EQ(started.restoreId, u"r-1"_s);
    const auto results = test::awaitResult(
        client.uploadBaseline(u"device-1"_s, {baselineMutation()}, u"r-1"_s, u"gen-2"_s));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].clientMutationId, u"b1"_s);
    const RestoreResetCompleteResponse completed =
        test::awaitResult(client.completeRestore(u"device-1"_s, u"r-1"_s, u"gen-2"_s));
    EXPECT_EQ(completed.syncGenerationId, u"gen-2"_s);

    // Every restore call is a JSON POST with the same Accept, Content-Type and bearer token.
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("accept"), "application/json");
        EXPECT_EQ(request.header("content-type"), "application/json; charset=utf-8");
        EXPECT_EQ(request.header("authorization"), "Bearer t1");
    }
    EXPECT_EQ(requests[0].rawPath, "/api/v1/sync/restore-reset/start");
    EXPECT_EQ(
        requests[0].body,
        R"({"clientRestoreId":"c-1","deviceId":"device-1","expectedCounts":{"projects":1,"conversations":2,"dialogs":3,"snippets":4},"backupFingerprint":"sha256:ab12","backupCreatedAt":"2026-05-01T10:00:00.000Z"})");
    // Later paths are built from the start address: the restore id and the action replace its last
    // segment.
    EXPECT_EQ(requests[1].rawPath, "/api/v1/sync/restore-reset/r-1/baseline");
    EXPECT_EQ(
        requests[1].body,
        R"({"syncGenerationId":"gen-2","deviceId":"device-1","mutations":[{"clientMutationId":"b1","accountId":"acc-1","deviceId":"device-1","entityType":"project","entityId":"p1","operation":"create","changedFields":{"name":"P"},"baseRowVersion":null,"dependencyMutationId":null,"localEnqueueSeq":1}]})");
    // The complete body carries only the generation and the device, in that order.
    EXPECT_EQ(requests[2].rawPath, "/api/v1/sync/restore-reset/r-1/complete");
    EXPECT_EQ(requests[2].body, R"({"syncGenerationId":"gen-2","deviceId":"device-1"})");
}

// Each row gives a start address, a restore id and the address restoreUri must build for the
// baseline action.
TEST_F(SyncStateAndRestoreClientsTest, TheRestoreIdIsOneEscapedSegmentAndNeverClimbsThePath)
{
    const struct
    {
        const char* start;
        const char* restoreId;
        const char* expected;
    } addresses[] = {
        {"https://sync.example/api/v1/sync/restore-reset/start?t=1", "r-1",
         "https://sync.example/api/v1/sync/restore-reset/r-1/baseline?t=1"},
        {"https://sync.example:8443/sync/restore-reset/", "r-1",
         "https://sync.example:8443/sync/restore-reset/r-1/baseline"},
        {"https://sync.example/sync/restore-reset/start", "../../admin?x#y",
         "https://sync.example/sync/restore-reset/..%2F..%2Fadmin%3Fx%23y/baseline"},
        {"https://sync.example/sync/restore-reset/start", "a b/%2e",
         "https://sync.example/sync/restore-reset/a%20b%2F%252e/baseline"},
        {"https://sync.example/sync/restore-reset/start", "...",
         "https://sync.example/sync/restore-reset/.../baseline"},
    };
    // The whole id is escaped as one segment: '/' to %2F, '?' to %3F, '#' to %23, '%' to %25,
    // space to %20; "..%2F..%2Fadmin" therefore cannot climb, and "..." passes as plain text.
    for (const auto& row : addresses) {
        EXPECT_EQ(HttpSyncRestoreResetClient::restoreUri(QUrl(QString::fromUtf8(row.start)),
                                                         QString::fromUtf8(row.restoreId),
                                                         u"baseline"_s)
                      .toString(QUrl::FullyEncoded)
                      .toStdString(),
                  row.expected)
            << row.restoreId;
    }

    HttpSyncRestoreResetClient client(http, service.restoreResetStartUri(), tokens);
    // A real call sends the escaped segment on the wire as well.
    test::awaitResult(client.completeRestore(u"device-1"_s, u"a/b c"_s, u"gen-2"_s));
    EXPECT_EQ(service.requests().back().rawPath, "/api/v1/sync/restore-reset/a%2Fb%20c/complete");

    // Only the empty id, "." and ".." are refused, and for both baseline and complete calls.
    for (const char* refused : {"", ".", ".."}) {
        SCOPED_TRACE(refused);
        const QString id = QString::fromUtf8(refused);
        for (const CallOutcome& outcome :
             {outcomeOf(client.uploadBaseline(u"device-1"_s, {}, id, u"gen-2"_s)),
              outcomeOf(client.completeRestore(u"device-1"_s, id, u"gen-2"_s))}) {
            // Refusal arrives through the future as SyncClientArgumentError naming restoreId and
            // holding the refused value.
            ASSERT_TRUE(outcome.failure);
            try {
                std::rethrow_exception(outcome.failure);
            } catch (const SyncClientArgumentError& error) {
                EXPECT_EQ(error.name(), u"restoreId"_s);
                EXPECT_EQ(error.value(), id);
            }
        }
    }
    // The only recorded request is the complete call above; refused calls fail before sending.
    EXPECT_EQ(service.requests().size(), 1u) << "a refused id sends nothing";
}

TEST_F(SyncStateAndRestoreClientsTest, BaselineRepliesAreReadWithTheirOwnTexts)
{
    // Two replies on the baseline route: a JSON array, then a result with a status the client does
    // not support.
    service.script("restore-reset/r-1/baseline", {200, "[]"});
    service.script("restore-reset/r-1/baseline", {200, R"({"results":[{"status":"Success"}]})"});
    HttpSyncRestoreResetClient client(http, service.restoreResetStartUri(), tokens);
    const auto upload = [&] {
        return outcomeOf(
            client.uploadBaseline(u"device-1"_s, {baselineMutation()}, u"r-1"_s, u"gen-2"_s));
    };
    EXPECT_EQ(upload().failureText, "restore baseline response must be a JSON object.");
    // The unsupported status is echoed exactly as the server sent it.
    EXPECT_EQ(upload().failureText, "Unsupported sync push result status: Success");
}

TEST_F(SyncStateAndRestoreClientsTest, RestoreResetTimesOutAfterTwentySecondsWithoutAText)
{
    service.script("restore-reset/start", {.stall = true});
    HttpSyncRestoreResetClient client(http, service.restoreResetStartUri(), tokens);
    const auto pending = client.startRestore(startRequest());
    waitForRequests(1);
    // One millisecond short of twenty seconds, and after pending events run, the call must still
    // be open.
    clock.advance(19'999);
    test::drainEvents();
    EXPECT_FALSE(pending.isFinished());
    // The last millisecond reaches the deadline, so the timeout fires at twenty seconds exactly.
    clock.advance(1);
    const CallOutcome outcome = outcomeOf(pending);
    ASSERT_TRUE(outcome.failure);
    try {
        std::rethrow_exception(outcome.failure);
    } catch (const SyncTimeoutException& timeout) {
        EXPECT_EQ(timeout.duration(), std::chrono::seconds(20));
        // Restore timeouts carry no message and no URI, unlike the state timeout above.
        EXPECT_FALSE(timeout.message());
        EXPECT_STREQ(timeout.what(), "request timed out after 0:00:20.000000");
    }
}

TEST_F(SyncStateAndRestoreClientsTest, ConstructorsRefuseAddressesATokenMayNotGoTo)
{
    // Plain http to this host is refused.
    const QUrl plainRemote(u"http://sync.example/api/v1/sync/state"_s);
    try {
        HttpSyncStateBootstrapClient client(http, plainRemote, tokens);
        ADD_FAILURE() << "accepted";
    } catch (const SyncClientArgumentError& error) {
        EXPECT_EQ(error.name(), u"stateUri"_s);
        EXPECT_NE(std::string(error.what()).find("sync state URI must be an absolute http(s) URL."),
                  std::string::npos);
    }
    try {
        // A non-web scheme is refused by the restore client in the same way, naming startUri.
        HttpSyncRestoreResetClient client(http, QUrl(u"mailto:sync@example.com"_s), tokens);
        ADD_FAILURE() << "accepted";
    } catch (const SyncClientArgumentError& error) {
        EXPECT_EQ(error.name(), u"startUri"_s);
        EXPECT_NE(
            std::string(error.what()).find("restore reset URI must be an absolute http(s) URL."),
            std::string::npos);
    }
}

} // namespace
} // namespace vellora
