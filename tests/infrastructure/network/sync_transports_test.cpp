/*
 * Checks the HTTP push and pull sync transports against a scripted fake sync service and a manual
 * clock. Table tests feed status codes, tokens and reply bodies through runStatusCase, then
 * compare the exception type and text, the Authorization headers sent and the refresh count. Other
 * tests check the exact request bodies, whole-page decoding, failures on malformed replies, the
 * ten-second timeout, cancellation when a transport dies mid-call, and the URIs each constructor
 * accepts. Every call returns a QFuture, which is read through awaitResult or outcomeOf.
 */
#include "core/utils/json_payload.h"
#include "infrastructure/network/auth_session_records.h"
#include "infrastructure/network/sync_client_uri.h"
#include "infrastructure/network/sync_protocol_errors.h"
#include "infrastructure/network/sync_transports.h"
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
using Reply = FakeSyncService::Reply;

// Mixes SyncClientFixture into the gtest fixture, so tests use its http, service, tokens, clock
// and waitForRequests unqualified.
class SyncTransportsTest : public ::testing::Test, protected test::SyncClientFixture
{
protected:
    // Renders the address the way the timeout messages embed it, so the expected texts follow
    // whatever address the fake service has.
    std::string pushUriText() const { return service.pushUri().toString().toStdString(); }
    std::string pullUriText() const { return service.pullUri().toString().toStdString(); }

    // Sends the single mutation under generation gen-1; the request-body test expects exactly that
    // pair in the first body.
    QFuture<std::vector<SyncPushMutationResult>> push(HttpSyncPushTransport& transport)
    {
        return transport.pushMutationsForGeneration({mutation()}, u"gen-1"_s);
    }

    // Static so the capture-less lambdas handed to runStatusCase can call it. dependencyMutationId
    // is left unset, and the request-body test expects it written as null, while baseRowVersion 4
    // and localEnqueueSeq 7 must appear verbatim.
    static SyncPushMutationRequest mutation()
    {
        return {
            .clientMutationId = u"m1"_s,
            .accountId = u"acc-1"_s,
            .deviceId = u"device-1"_s,
            .entityType = SyncEntityType::dialog,
            .entityId = u"d1"_s,
            .operation = PendingMutationOperation::update,
            .changedFields = Json::parse(R"({"draftText":"x"})"),
            .baseRowVersion = 4,
            .localEnqueueSeq = 7,
        };
    }
};

// One success result for m1, so a push answered with 200 yields exactly one result.
constexpr const char* oneResult =
    R"({"results":[{"status":"success","clientMutationId":"m1","resolvedRowVersion":5}]})";
// A well-formed pull page with no changes and hasMore false.
constexpr const char* emptyPage = R"({"changes":[],"nextCommitId":0,"hasMore":false})";

// Only 200 succeeds: a 201 fails even with a valid results body, though its errorCode still picks
// the specific exception. A 401 or 403 triggers at most one refresh and one retry, and the retry's
// reply decides. A missing or blank token sends an empty header and skips the refresh. When a
// refresh yields no usable token, the first reply is mapped; there auth_context_mismatch is
// honoured under 403 but not under 401. Redirects are not followed.
TEST_F(SyncTransportsTest, PushSucceedsOnlyOn200AndRefreshesARefusedTokenOnce)
{
    // Each row gives, in order: case name, starting token, the tokens successive refreshes hand
    // out, scripted replies, expected failure text, expected exception type (null for success),
    // Authorization headers the service saw, and refresh count.
    const auto& failed = typeid(SyncRequestFailedError);
    // clang-format off
    const std::vector<StatusCase> cases = {
        {"200", u"t1"_s, {}, {{200, oneResult}}, {}, nullptr, {"Bearer t1"}, 0},
        {"201 naming an error", u"t1"_s, {}, {{201, R"({"errorCode":"restore_in_progress"})"}},
         "sync restore is in progress at <uri>.", &typeid(SyncRestoreInProgressException), {"Bearer t1"}, 0},
        {"201 naming none", u"t1"_s, {}, {{201, oneResult}},
         "sync push failed with HTTP 201 at <uri>", &failed, {"Bearer t1"}, 0},
        {"401 then 200", u"t1"_s, {u"t2"_s}, {{401, "{}"}, {200, oneResult}},
         {}, nullptr, {"Bearer t1", "Bearer t2"}, 1},
        {"403 then 200", u"t1"_s, {u"t2"_s}, {{403, "{}"}, {200, oneResult}},
         {}, nullptr, {"Bearer t1", "Bearer t2"}, 1},
        {"the second reply decides, never a third", u"t1"_s, {u"t2"_s, u"t3"_s}, {{401, "{}"}, {403, R"({"errorCode":"auth_context_mismatch"})"}, {200, oneResult}},
         "sync auth context mismatch at <uri>.", &typeid(SyncAuthContextMismatchException), {"Bearer t1", "Bearer t2"}, 1},
        {"401 without a token", std::nullopt, {u"t2"_s}, {{401, "{}"}},
         "sync push failed with HTTP 401 at <uri>", &failed, {""}, 0},
        {"401 with a blank token", u"  "_s, {u"t2"_s}, {{401, "{}"}},
         "sync push failed with HTTP 401 at <uri>", &failed, {""}, 0},
        {"a refresh giving none maps the first reply", u"t1"_s, {std::nullopt}, {{401, R"({"errorCode":"auth_context_mismatch"})"}},
         "sync push failed with HTTP 401 at <uri>", &failed, {"Bearer t1"}, 1},
        {"a refresh giving a blank token maps the first reply", u"t1"_s, {u" "_s}, {{403, R"({"errorCode":"auth_context_mismatch"})"}},
         "sync auth context mismatch at <uri>.", &typeid(SyncAuthContextMismatchException), {"Bearer t1"}, 1},
        {"a redirect is a failure, not followed", u"t1"_s, {}, {{.status = 307, .location = "/api/v1/sync/push"}},
         "sync push failed with HTTP 307 at <uri>", &failed, {"Bearer t1"}, 0},
        {"a generation refusal", u"t1"_s, {}, {{409, R"({"requiredAction":"reset_local_library","currentGenerationId":"g-9"})"}},
         "sync generation mismatch at <uri>; current generation is g-9.", &typeid(SyncGenerationMismatchException), {"Bearer t1"}, 0},
    };
    // clang-format on
    for (const StatusCase& row : cases) {
        // The lambda builds its transport from the world runStatusCase passes in and turns the
        // future into a CallOutcome for the row's checks.
        runStatusCase(row, "push", "<uri>/api/v1/sync/push", [](test::SyncClientFixture& world) {
            HttpSyncPushTransport transport(world.http, world.service.pushUri(), world.tokens);
            return outcomeOf(transport.pushMutationsForGeneration({mutation()}, u"gen-1"_s));
        });
    }
}

// Pull shares push's token and status rules. An errorCode under 403 does not name legal
// acceptance; only 428 does. A second 403 after one refresh ends the call, and a 204 with an empty
// body fails because only 200 succeeds.
TEST_F(SyncTransportsTest, PullFollowsTheSameRulesWithItsOwnTexts)
{
    const auto& failed = typeid(SyncRequestFailedError);
    // clang-format off
    const std::vector<StatusCase> cases = {
        {"200", u"t1"_s, {}, {{200, emptyPage}}, {}, nullptr, {"Bearer t1"}, 0},
        {"403 and no new token", u"t1"_s, {std::nullopt}, {{403, R"({"errorCode":"legal_acceptance_required"})"}},
         "sync pull failed with HTTP 403 at <uri>", &failed, {"Bearer t1"}, 1},
        {"403 twice", u"t1"_s, {u"t2"_s}, {{403, "{}"}, {403, "{}"}},
         "sync pull failed with HTTP 403 at <uri>", &failed, {"Bearer t1", "Bearer t2"}, 1},
        {"428 legal acceptance", u"t1"_s, {}, {{428, R"({"errorCode":"legal_acceptance_required"})"}},
         "sync legal acceptance required at <uri>.", &typeid(SyncLegalAcceptanceRequiredException), {"Bearer t1"}, 0},
        {"204", u"t1"_s, {}, {{204, ""}},
         "sync pull failed with HTTP 204 at <uri>", &failed, {"Bearer t1"}, 0},
    };
    // clang-format on
    for (const StatusCase& row : cases) {
        runStatusCase(row, "pull", "<uri>/api/v1/sync/pull", [](test::SyncClientFixture& world) {
            HttpSyncPullTransport transport(world.http, world.service.pullUri(), world.tokens);
            return outcomeOf(transport.pullChanges({.afterCommitId = 0, .limit = 200}));
        });
    }
}

// One push and two pulls, all POSTs with JSON accept and content-type headers and Bearer t1, since
// no reply refused the token. Bodies are compared byte for byte, so key order matters. A pull
// without syncGenerationId leaves that key out rather than writing null.
TEST_F(SyncTransportsTest, RequestsCarryTheExactBodiesAndHeaders)
{
    HttpSyncPushTransport pushTransport(http, service.pushUri(), tokens);
    const auto results = test::awaitResult(push(pushTransport));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].clientMutationId, u"m1"_s);

    HttpSyncPullTransport pullTransport(http, service.pullUri(), tokens);
    test::awaitResult(pullTransport.pullChanges(
        {.afterCommitId = 0, .limit = 200, .syncGenerationId = u"gen-1"_s}));
    test::awaitResult(pullTransport.pullChanges({.afterCommitId = 3, .limit = 50}));

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("accept"), "application/json");
        EXPECT_EQ(request.header("content-type"), "application/json; charset=utf-8");
        EXPECT_EQ(request.header("authorization"), "Bearer t1");
    }
    EXPECT_EQ(requests[0].rawPath, "/api/v1/sync/push");
    EXPECT_EQ(
        requests[0].body,
        R"({"syncProtocolVersion":2,"syncGenerationId":"gen-1","mutations":[{"clientMutationId":"m1","accountId":"acc-1","deviceId":"device-1","entityType":"dialog","entityId":"d1","operation":"update","changedFields":{"draftText":"x"},"baseRowVersion":4,"dependencyMutationId":null,"localEnqueueSeq":7}]})");
    EXPECT_EQ(requests[1].rawPath, "/api/v1/sync/pull");
    EXPECT_EQ(
        requests[1].body,
        R"({"afterCommitId":0,"limit":200,"syncProtocolVersion":2,"syncGenerationId":"gen-1"})");
    EXPECT_EQ(requests[2].body, R"({"afterCommitId":3,"limit":50,"syncProtocolVersion":2})");
}

// A 200 page is decoded in full. The ISO committedAt 2023-11-14T22:13:20Z becomes
// 1,700,000,000,000 milliseconds, and nextCommitId and hasMore are kept as sent.
TEST_F(SyncTransportsTest, APageIsReadWhole)
{
    service.script("pull", {200, R"({"changes":[{"commitId":4,"entityType":"snippet",
        "entityId":"s1","operation":"create","rowVersion":1,"snapshot":{"title":"t"},
        "originClientDeviceId":null,"committedAt":"2023-11-14T22:13:20Z"}],
        "nextCommitId":4,"hasMore":true})"});
    HttpSyncPullTransport transport(http, service.pullUri(), tokens);
    const SyncPullResponse page = test::awaitResult(transport.pullChanges({.limit = 200}));
    ASSERT_EQ(page.changes.size(), 1u);
    EXPECT_EQ(page.changes[0].entityType, SyncEntityType::snippet);
    EXPECT_EQ(page.changes[0].committedAt, 1'700'000'000'000);
    EXPECT_EQ(page.nextCommitId, 4);
    EXPECT_TRUE(page.hasMore);
}

// Each row scripts one bad 200 reply to a push. Undecodable bodies, including non-UTF-8 bytes and
// an empty body, all fail with the same reply-format text. Valid JSON of the wrong shape fails
// with the same type, but its text is not pinned. A body cut off by the connection is an
// HttpException, not a format error.
TEST_F(SyncTransportsTest, ABadReplyToA200FailsAndLeavesNothingBehind)
{
    const struct
    {
        const char* name;
        Reply reply;
        const std::type_info* failureType;
        // Null when only the exception type is checked.
        const char* failureText = nullptr;
    } cases[] = {
        // What is no JSON is told as the reply format, never in the decoder's own words.
        {"truncated JSON",
         {200, R"({"results":[{"status":"success")"},
         &typeid(ReplyFormatException),
         "sync push response must be a JSON object."},
        {"an HTML page",
         {200, "<html><body>maintenance</body></html>", "text/html"},
         &typeid(ReplyFormatException),
         "sync push response must be a JSON object."},
        {"bytes that are not UTF-8",
         {200, "{\"results\":[],\"note\":\"caf\xE9\"}"},
         &typeid(ReplyFormatException),
         "sync push response must be a JSON object."},
        {"an empty body",
         {200, ""},
         &typeid(ReplyFormatException),
         "sync push response must be a JSON object."},
        {"a reply of another shape", {200, R"({"changes":[]})"}, &typeid(ReplyFormatException)},
        // What arrived is a whole reply; the rest announced never came.
        {"a connection closed half-way",
         {.status = 200, .body = R"({"results":[]})", .closeMidway = true},
         &typeid(HttpException)},
    };
    HttpSyncPushTransport transport(http, service.pushUri(), tokens);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        service.script("push", row.reply);
        const CallOutcome outcome = outcomeOf(push(transport));
        EXPECT_FALSE(outcome.succeeded);
        ASSERT_NE(outcome.failureType, nullptr);
        // Compares type names, so the thrown type must be exactly the expected one rather than a
        // subclass; the failure text is printed on a mismatch.
        EXPECT_EQ(outcome.failureType->name(), row.failureType->name()) << outcome.failureText;
        if (row.failureText) {
            EXPECT_EQ(outcome.failureText, row.failureText);
        }
        // Stateless: the next exchange is unaffected.
        EXPECT_EQ(test::awaitResult(push(transport)).size(), 1u);
    }
    // The same reply-format wording holds for pull, with pull in place of push.
    HttpSyncPullTransport pulling(http, service.pullUri(), tokens);
    service.script("pull", {200, "<html><body>maintenance</body></html>", "text/html"});
    EXPECT_EQ(outcomeOf(pulling.pullChanges({.afterCommitId = 0, .limit = 200})).failureText,
              "sync pull response must be a JSON object.");
}

// The clock advances in milliseconds. After 9,999 both calls are still pending once events are
// drained, and one more reaches 10,000, at which both fail. waitForRequests(2) comes first so both
// requests have reached the service before time moves.
TEST_F(SyncTransportsTest, AnUnansweredRequestTimesOutAfterTenSecondsOnTheClock)
{
    HttpSyncPushTransport pushTransport(http, service.pushUri(), tokens);
    HttpSyncPullTransport pullTransport(http, service.pullUri(), tokens);
    service.script("push", {.stall = true});
    service.script("pull", {.stall = true});
    const auto pushed = push(pushTransport);
    const auto pulled = pullTransport.pullChanges({.limit = 200});
    waitForRequests(2);
    clock.advance(9'999);
    test::drainEvents();
    EXPECT_FALSE(pushed.isFinished());
    EXPECT_FALSE(pulled.isFinished());
    clock.advance(1);

    const CallOutcome pushOutcome = outcomeOf(pushed);
    EXPECT_EQ(pushOutcome.failureText,
              "sync push request timed out after 0:00:10.000000 at " + pushUriText());
    const CallOutcome pullOutcome = outcomeOf(pulled);
    EXPECT_EQ(pullOutcome.failureText,
              "sync pull request timed out after 0:00:10.000000 at " + pullUriText());
    // Rethrowing surfaces the stored failure so its duration can be read; any other exception type
    // escapes the catch and fails the test.
    try {
        std::rethrow_exception(pushOutcome.failure);
    } catch (const SyncTimeoutException& timeout) {
        EXPECT_EQ(timeout.duration(), std::chrono::seconds(10));
    }
}

// The transport leaves scope while the service still holds its reply. Releasing the reply
// afterwards must end the orphaned future as cancelled.
TEST_F(SyncTransportsTest, ATransportDestroyedMidExchangeEndsItsCallCancelled)
{
    service.script("push", {.hold = true});
    QFuture<std::vector<SyncPushMutationResult>> pending;
    {
        HttpSyncPushTransport transport(http, service.pushUri(), tokens);
        pending = push(transport);
        waitForRequests(1);
    }
    service.release();
    EXPECT_TRUE(outcomeOf(pending).cancelled);
}

TEST(SyncClientUriTest, ConstructorsRefuseAddressesATokenMayNotGoTo)
{
    test::ManualClock clock;
    QtHttpClient http(clock);
    test::FakeSyncTokenProvider tokens;
    const struct
    {
        const char* uri;
        bool accepted;
    } cases[] = {
        {"https://sync.example/api/v1/sync/push", true},
        {"http://127.0.0.1:8080/api/v1/sync/push", true},
        {"http://localhost/api/v1/sync/push", true},
        {"http://[::1]:9000/sync/push", true},
        {"http://sync.example/api/v1/sync/push", false},
        {"ftp://sync.example/sync/push", false},
        {"https:///sync/push", false},
        {"/sync/push", false},
        {"", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.uri);
        const QUrl uri(QString::fromUtf8(row.uri));
        if (row.accepted) {
            // Constructs and discards a temporary; only the absence of an exception is checked.
            EXPECT_NO_THROW(HttpSyncPushTransport(http, uri, tokens));
            continue;
        }
        try {
            HttpSyncPushTransport transport(http, uri, tokens);
            ADD_FAILURE() << "accepted";
        } catch (const SyncClientArgumentError& error) {
            EXPECT_EQ(error.name(), u"pushUri"_s);
            EXPECT_EQ(error.value(), uri.toString());
            EXPECT_NE(
                std::string(error.what()).find("sync push URI must be an absolute http(s) URL."),
                std::string::npos);
        }
        // The pull constructor applies the same rule with its own parameter name and text; here
        // the value is not compared.
        try {
            HttpSyncPullTransport transport(http, uri, tokens);
            ADD_FAILURE() << "accepted";
        } catch (const SyncClientArgumentError& error) {
            EXPECT_EQ(error.name(), u"pullUri"_s);
            EXPECT_NE(
                std::string(error.what()).find("sync pull URI must be an absolute http(s) URL."),
                std::string::npos);
        }
    }
}

} // namespace
} // namespace vellora
