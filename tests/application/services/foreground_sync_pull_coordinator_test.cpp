/*
 * Checks the coordinator that runs a foreground pull against a fake sync service. Every call must
 * pass the sync context, the legal terms gate and the token before any request is sent, and calls
 * made while a pass is running share one follow-up pass. The fixture builds a
 * LocalForegroundSyncPullCoordinator on the SyncPullTest puller and token source and on scripted
 * context and legal doubles, with the bound context as the default. Tests script pull replies, may
 * hold one until release(), and compare outcomes, request counts and the counters kept by the
 * legal double.
 */
#include "application/services/foreground_sync_pull_coordinator.h"

#include "infrastructure/network/sync_protocol_errors.h"
#include "sync_pull_test_support.h"
#include "sync_run_doubles.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora::test {
namespace {

using Disposition = ForegroundSyncPullDisposition;
using Json = nlohmann::ordered_json;

// The context every test starts with. Its account, device and device name are all non-blank, which
// the coordinator needs before it pulls.
const SyncPushContext bound{u"acc"_s, u"dev-1"_s, u"Desk"_s};

class ForegroundSyncPullCoordinatorTest : public SyncPullTest
{
protected:
    ForegroundSyncPullCoordinatorTest() { contexts.context = bound; }

    // The failure a finished call ended with, as text.
    static std::string failureOf(const QFuture<ForegroundSyncPullOutcome>& call)
    {
        // result() rethrows the exception that a failed future holds, so its what() text is what
        // the tests compare; a future that finished without error gives "no failure".
        try {
            call.result();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no failure";
    }

    ScriptedContextProvider contexts;
    ScriptedLegalGate legal;
    // Declared after contexts and legal, so both are built before the coordinator takes references
    // to them.
    LocalForegroundSyncPullCoordinator coordinator{puller, contexts, tokens, legal};
};

TEST_F(ForegroundSyncPullCoordinatorTest, PullsOnlyOnceContextLegalTermsAndTokenAllowIt)
{
    // Builds a scripted non-success reply from an HTTP status and a JSON body.
    const auto refusal = [](int status, const char* body) {
        return std::optional<FakeSyncService::Reply>(FakeSyncService::Reply{status, body});
    };
    // Each row either fails one gate, or lets every gate pass so that the server refuses. It also
    // states the disposition the pass must report and how many legal checks and acceptance marks
    // it must make. The context rows make 0 legal checks while the token rows make 1, so the
    // context is checked before the terms and the token after them.
    const struct
    {
        const char* name;
        std::optional<SyncPushContext> context;
        LegalCloudAccessDisposition legal;
        std::optional<QString> token;
        std::optional<FakeSyncService::Reply> reply;
        bool withGeneration;
        Disposition disposition;
        int legalChecks;
        int acceptanceMarks;
    } cases[] = {
        {"no context", std::nullopt, LegalCloudAccessDisposition::allowed, u"t1"_s, std::nullopt,
         true, Disposition::skippedMissingContext, 0, 0},
        {"blank device", SyncPushContext{u"acc"_s, u" "_s, u"Desk"_s},
         LegalCloudAccessDisposition::allowed, u"t1"_s, std::nullopt, true,
         Disposition::skippedMissingContext, 0, 0},
        {"blank account", SyncPushContext{u"  "_s, u"dev-1"_s, u"Desk"_s},
         LegalCloudAccessDisposition::allowed, u"t1"_s, std::nullopt, true,
         Disposition::skippedMissingContext, 0, 0},
        {"terms to accept", bound, LegalCloudAccessDisposition::acceptanceRequired, u"t1"_s,
         std::nullopt, true, Disposition::blockedLegalAcceptanceRequired, 1, 0},
        {"terms unknown", bound, LegalCloudAccessDisposition::statusUnavailable, u"t1"_s,
         std::nullopt, true, Disposition::blockedLegalStatusUnavailable, 1, 0},
        {"no token", bound, LegalCloudAccessDisposition::allowed, std::nullopt, std::nullopt, true,
         Disposition::skippedMissingToken, 1, 0},
        {"blank token", bound, LegalCloudAccessDisposition::allowed, u" "_s, std::nullopt, true,
         Disposition::skippedMissingToken, 1, 0},
        {"server wants the terms accepted", bound, LegalCloudAccessDisposition::allowed, u"t1"_s,
         refusal(428, R"({"errorCode":"legal_acceptance_required"})"), true,
         Disposition::blockedLegalAcceptanceRequired, 1, 1},
        {"no sync generation", bound, LegalCloudAccessDisposition::allowed, u"t1"_s, std::nullopt,
         false, Disposition::blockedGenerationMismatch, 1, 0},
        {"server names another generation", bound, LegalCloudAccessDisposition::allowed, u"t1"_s,
         refusal(409, R"({"errorCode":"sync_generation_mismatch","currentGenerationId":"g2"})"),
         true, Disposition::blockedGenerationMismatch, 1, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Without a sync generation id the pass reports blockedGenerationMismatch and sends no
        // request.
        setSyncState(SyncBootstrapState::ready,
                     row.withGeneration ? std::optional(u"gen-1"_s) : std::optional<QString>());
        contexts.context = row.context;
        legal.disposition = row.legal;
        // One legal double serves every row, so its counters are reset before each row.
        legal.checks = legal.forcedChecks = legal.acceptanceRequiredMarks = 0;
        tokens.token = row.token;
        // Only rows that reach the server script a reply; for the others the unchanged request
        // count shows that no request went out.
        if (row.reply)
            service.script("pull", *row.reply);
        const std::size_t requestsBefore = service.requests().size();

        const ForegroundSyncPullOutcome outcome =
            awaitResult(coordinator.pullNowIfConfigured(SyncPullTrigger::manual));

        // The whole outcome is compared, so a skipped or blocked pass must carry no pull result.
        EXPECT_EQ(outcome, ForegroundSyncPullOutcome{row.disposition});
        EXPECT_EQ(legal.checks, row.legalChecks);
        // No row forces a legal check, not even the server's 428 refusal.
        EXPECT_EQ(legal.forcedChecks, 0);
        // Only the 428 legal_acceptance_required reply marks the terms as needing acceptance on
        // the gate.
        EXPECT_EQ(legal.acceptanceRequiredMarks, row.acceptanceMarks);
        // The difference in request counts is 1 for rows with a scripted reply and 0 otherwise.
        EXPECT_EQ(service.requests().size() - requestsBefore, row.reply ? 1u : 0u);
    }
}

TEST_F(ForegroundSyncPullCoordinatorTest, APassPullsPagesOfTwoHundredForTheContextsAccount)
{
    // One project row on the server, committed as commit 1, which one page of one change applies.
    service.putRow("project", "p1", 1, {{"name", "Shared"}, {"createdAt", 1}, {"updatedAt", 1}});

    EXPECT_EQ(awaitResult(coordinator.pullNowIfConfigured(SyncPullTrigger::startup)),
              (ForegroundSyncPullOutcome{Disposition::pulled,
                                         LocalSyncPullResult{.requestCount = 1,
                                                             .pageCount = 1,
                                                             .changeCount = 1,
                                                             .appliedCount = 1,
                                                             .lastAppliedCommitId = 1}}));
    // The first pull request asks for pages of 200.
    EXPECT_EQ(pullRequests().at(0)["limit"], 200);
    // The applied commit is recorded in the local sync state.
    EXPECT_EQ(syncState().lastAppliedCommitId, 1);
}

TEST_F(ForegroundSyncPullCoordinatorTest, CallsDuringAPassShareOneMorePassAndItsOutcome)
{
    // An empty page that the fake service holds until release(), so the first pass stays in flight
    // while the other calls arrive.
    FakeSyncService::Reply slowPage = page(Json::array(), 0);
    slowPage.hold = true;
    service.script("pull", slowPage);

    const QFuture<ForegroundSyncPullOutcome> first =
        coordinator.pullNowIfConfigured(SyncPullTrigger::startup);
    // Waits until the first request has been sent, so the next three calls land while a pass is
    // running.
    ASSERT_TRUE(waitUntil([&] { return service.requestsTo("pull").size() == 1; }));
    const std::vector<QFuture<ForegroundSyncPullOutcome>> joined{
        coordinator.pullNowIfConfigured(SyncPullTrigger::manual),
        coordinator.pullNowIfConfigured(SyncPullTrigger::afterPush),
        coordinator.pullNowIfConfigured(SyncPullTrigger::resume)};
    // Committed while the first pass waits for its page: only a later pass sees it.
    service.putRow("project", "p1", 1, {{"name", "Shared"}, {"createdAt", 1}, {"updatedAt", 1}});
    // The held empty page comes back, then one follow-up pass pulls the row committed meanwhile.
    service.release();

    const ForegroundSyncPullOutcome last{Disposition::pulled,
                                         LocalSyncPullResult{.requestCount = 1,
                                                             .pageCount = 1,
                                                             .changeCount = 1,
                                                             .appliedCount = 1,
                                                             .lastAppliedCommitId = 1}};
    // The first call also resolves with the follow-up pass's outcome (one change applied),
    // although its own page was empty.
    EXPECT_EQ(awaitResult(first), last);
    for (const QFuture<ForegroundSyncPullOutcome>& call : joined)
        EXPECT_EQ(awaitResult(call), last);
    // Two requests: the held one and the one follow-up shared by all three joined calls.
    EXPECT_EQ(service.requestsTo("pull").size(), 2u);

    // The run has ended: the next call pulls again.
    awaitResult(coordinator.pullNowIfConfigured(SyncPullTrigger::manual));
    // A third request shows that the call started a new run.
    EXPECT_EQ(service.requestsTo("pull").size(), 3u);
}

TEST_F(ForegroundSyncPullCoordinatorTest, AFailedPassReachesEveryCallerAndTheNextCallPullsAnew)
{
    // A 500 HTML reply, held so that a second call can join before the pass fails.
    FakeSyncService::Reply broken{500, "<html>down</html>", "text/html"};
    broken.hold = true;
    service.script("pull", broken);

    const QFuture<ForegroundSyncPullOutcome> first =
        coordinator.pullNowIfConfigured(SyncPullTrigger::startup);
    ASSERT_TRUE(waitUntil([&] { return service.requestsTo("pull").size() == 1; }));
    const QFuture<ForegroundSyncPullOutcome> joined =
        coordinator.pullNowIfConfigured(SyncPullTrigger::manual);
    service.release();
    waitForFinished(first);
    waitForFinished(joined);

    // The failure text carries the HTTP status.
    EXPECT_THAT(failureOf(first), ::testing::HasSubstr("HTTP 500"));
    // The joined call ends with the same failure as the first.
    EXPECT_EQ(failureOf(joined), failureOf(first));
    // The pass asked for by the second call died with the run.
    EXPECT_EQ(service.requestsTo("pull").size(), 1u);

    // The failure does not carry over: a new call starts a new run and pulls.
    EXPECT_EQ(awaitResult(coordinator.pullNowIfConfigured(SyncPullTrigger::manual)).disposition,
              Disposition::pulled);
    EXPECT_EQ(service.requestsTo("pull").size(), 2u);
}

TEST_F(ForegroundSyncPullCoordinatorTest, TheDisabledVariantNeverPulls)
{
    service.putRow("project", "p1", 1, {{"name", "Shared"}, {"createdAt", 1}, {"updatedAt", 1}});
    // The disabled coordinator is built with no collaborators and answers every trigger with
    // skippedNotConfigured.
    DisabledForegroundSyncPullCoordinator disabled;
    for (const SyncPullTrigger trigger : {SyncPullTrigger::startup, SyncPullTrigger::resume,
                                          SyncPullTrigger::afterPush, SyncPullTrigger::manual}) {
        EXPECT_EQ(awaitResult(disabled.pullNowIfConfigured(trigger)),
                  ForegroundSyncPullOutcome{Disposition::skippedNotConfigured});
    }
    // No request is sent, even though a row is waiting on the server.
    EXPECT_TRUE(service.requests().empty());
    // toString gives the enum value's name qualified by its type.
    EXPECT_EQ(toString(Disposition::skippedNotConfigured),
              u"ForegroundSyncPullDisposition.skippedNotConfigured"_s);
}

} // namespace
} // namespace vellora::test
