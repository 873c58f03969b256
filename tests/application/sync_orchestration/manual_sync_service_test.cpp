/*
 * Tests how `ManualSyncOutcome::from` turns an orchestrator run result plus a failed-entry count
 * into what the screen shows. That covers whether useful work happened, whether sync was simply
 * not set up, which fields are carried over, and how a run error is classified as a server
 * refusal, a server outage or an unreachable network. The fixture then wires `ManualSyncService`
 * to a fake orchestrator, a binding controller and a resolution-state controller, with a callback
 * reporting failed entries. `syncNow` runs the orchestrator and reads that count only afterwards.
 */
#include "application/sync_orchestration/manual_sync_service.h"

#include "application/services/library_binding_test_support.h"
#include "application/services/library_sync_binding_controller.h"
#include "application/services/restore_reset_service.h"
#include "application/sync_orchestration/fake_sync_orchestrator.h"
#include "application/sync_orchestration/sync_resolution_state_controller.h"
#include "infrastructure/network/sync_protocol_errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using namespace test;
using Disposition = SyncOrchestratorResultDisposition;
using Push = ForegroundSyncPushDisposition;
using Pull = ForegroundSyncPullDisposition;
using Phase = SyncOrchestratorPullPhase;

// A normal sync that pushed `push` and ended its pull in `phase`.
SyncOrchestratorRunResult normalSync(SyncOrchestratorPushSummary push, std::optional<Push> pushEnd,
                                     Phase phase, std::optional<Pull> pullEnd = std::nullopt,
                                     std::optional<LocalSyncPullResult> pulled = std::nullopt,
                                     Disposition disposition = Disposition::noOp)
{
    // The run result carries a `normalSync` part holding the push summary and push/pull endings.
    // Disposition defaults to `noOp`, so usefulness must come from the counts and not from the
    // disposition.
    return {.disposition = disposition,
            .normalSync = SyncOrchestratorNormalSyncResult{
                .pushSummary = push,
                .pushDisposition = pushEnd,
                .pullPhase = phase,
                .pullDisposition = pullEnd,
                .pullResult = pulled,
            }};
}

SyncOrchestratorRunResult stoppedAt(Disposition disposition)
{
    // With no `normalSync` part, `from` sees only the disposition.
    return {.disposition = disposition};
}

TEST(ManualSyncOutcomeTest, TellsUsefulWorkAndASyncThatCouldNotStart)
{
    // Both push and pull skipped for a missing token and nothing was pushed, which looks like
    // nobody being signed in.
    const SyncOrchestratorRunResult noSession =
        normalSync({}, Push::skippedMissingToken, Phase::skipped, Pull::skippedMissingToken);
    const struct
    {
        const char* name;
        SyncOrchestratorRunResult result;
        // Passed as the second argument of `from`. One failed entry is enough to stop a tokenless
        // session from counting as not configured, whereas an explicit `blockedNotConfigured`
        // stays not configured even with 3.
        int failedMutations;
        // Only pushed successes, automatically settled conflicts and applied pulled changes count
        // as useful. Failures, staged conflicts and skipped stale changes do not.
        bool useful;
        // True only for `blockedNotConfigured`, or for a run whose push and pull were both skipped
        // for a missing token, context or configuration with no failed entries; legal or
        // generation blocks make it false.
        bool notConfiguredOrAuthenticated;
    } cases[] = {
        {"nobody signed in", stoppedAt(Disposition::blockedNotConfigured), 0, false, true},
        {"not configured though entries failed before",
         stoppedAt(Disposition::blockedNotConfigured), 3, false, true},
        {"a session without a token", noSession, 0, false, true},
        {"a session without a token, an entry failed for good", noSession, 1, false, false},
        {"no context, push loop ended after pushing nothing",
         normalSync({}, std::nullopt, Phase::skipped, Pull::skippedMissingContext), 0, false, true},
        {"no pull service",
         normalSync({}, Push::skippedMissingContext, Phase::skipped, Pull::skippedNotConfigured), 0,
         false, true},
        {"the pull was skipped for the legal terms",
         normalSync({}, Push::skippedMissingToken, Phase::skipped,
                    Pull::blockedLegalStatusUnavailable),
         0, false, false},
        {"the push was blocked for the legal terms",
         normalSync({}, Push::blockedLegalAcceptanceRequired, Phase::skipped,
                    Pull::skippedMissingToken),
         0, false, false},
        {"the push met another generation",
         normalSync({}, Push::blockedGenerationMismatch, Phase::skipped, Pull::skippedMissingToken),
         0, false, false},
        {"the pull met another generation",
         normalSync({}, Push::skippedMissingToken, Phase::skipped, Pull::blockedGenerationMismatch),
         0, false, false},
        {"legal block", stoppedAt(Disposition::blockedLegal), 0, false, false},
        {"recovery needed", stoppedAt(Disposition::needsSyncRecovery), 0, false, false},
        {"failed", stoppedAt(Disposition::failed), 0, false, false},
        {"a source choice", stoppedAt(Disposition::needsSourceChoice), 0, false, false},
        {"a retryable failure",
         normalSync({.retryableFailureCount = 1}, Push::skippedMissingToken, Phase::skipped,
                    Pull::skippedMissingToken),
         0, false, false},
        {"an unsupported entry",
         normalSync({.unsupportedCount = 1}, Push::skippedMissingToken, Phase::skipped,
                    Pull::skippedMissingToken),
         0, false, false},
        {"pushed one, pull then skipped",
         normalSync({.successCount = 1}, Push::skippedMissingToken, Phase::skipped,
                    Pull::skippedMissingToken),
         0, true, false},
        {"a conflict settled automatically",
         normalSync({.autoHandledConflictCount = 1}, std::nullopt, Phase::completed, std::nullopt,
                    LocalSyncPullResult{}),
         0, true, false},
        {"pulled one change",
         normalSync({}, std::nullopt, Phase::completed, std::nullopt,
                    LocalSyncPullResult{.changeCount = 1, .appliedCount = 1}),
         0, true, false},
        {"only failures and staged conflicts",
         normalSync({.retryableFailureCount = 2, .permanentFailureCount = 1}, std::nullopt,
                    Phase::completed, std::nullopt,
                    LocalSyncPullResult{
                        .changeCount = 2, .stagedConflictCount = 1, .skippedStaleCount = 1}),
         0, false, false},
        {"a pull that ran and applied nothing",
         normalSync({}, std::nullopt, Phase::completed, std::nullopt, LocalSyncPullResult{}), 0,
         false, false},
    };
    for (const auto& c : cases) {
        // Labels any failure with the case name, since all cases share one loop.
        SCOPED_TRACE(c.name);
        const ManualSyncOutcome outcome = ManualSyncOutcome::from(c.result, c.failedMutations);
        EXPECT_EQ(outcome.didPerformUsefulSyncWork(), c.useful);
        EXPECT_EQ(outcome.isNotConfiguredOrAuthenticated(), c.notConfiguredOrAuthenticated);
    }
}

TEST(ManualSyncOutcomeTest, CarriesWhatTheRunReportedForTheScreen)
{
    const ManualSyncOutcome stopped =
        ManualSyncOutcome::from(stoppedAt(Disposition::blockedNotConfigured), 0);
    // A stopped run yields an empty summary, a skipped pull phase and no dispositions or pull
    // result.
    EXPECT_EQ(stopped.summary, ManualSyncSummary{});
    EXPECT_EQ(stopped.pullPhase, Phase::skipped);
    EXPECT_EQ(stopped.pushDisposition, std::nullopt);
    EXPECT_EQ(stopped.pullDisposition, std::nullopt);
    EXPECT_EQ(stopped.pullResult, std::nullopt);

    SyncOrchestratorRunResult choice = stoppedAt(Disposition::needsSourceChoice);
    // For a source choice, local content and server state must be passed through unchanged so the
    // screen can compare the two libraries.
    choice.localContent = LocalLibrarySyncContentSummary{.projects = 2, .dialogs = 7};
    choice.serverState = SyncStateBootstrapResponse();
    choice.serverState->visibleCounts.projects = 5;
    const ManualSyncOutcome both = ManualSyncOutcome::from(choice, 0);
    EXPECT_EQ(both.orchestratorDisposition, Disposition::needsSourceChoice);
    EXPECT_EQ(both.localContent, choice.localContent);
    EXPECT_EQ(both.serverState, choice.serverState);

    SyncOrchestratorRunResult pullFailed =
        normalSync({.batchCount = 1,
                    .readyCount = 4,
                    .sentCount = 4,
                    .successCount = 3,
                    .permanentFailureCount = 1},
                   std::nullopt, Phase::failed, std::nullopt, std::nullopt, Disposition::synced);
    pullFailed.normalSync->pullError = std::make_exception_ptr(std::runtime_error("offline"));
    const ManualSyncOutcome pushedThenFailed = ManualSyncOutcome::from(pullFailed, 1);
    EXPECT_EQ(pushedThenFailed.pullPhase, Phase::failed);
    // The outcome summary keeps the success and permanent-failure counts. Batch, ready and sent
    // counts do not show up in it, so the expected summary sets only those two.
    EXPECT_EQ(pushedThenFailed.summary,
              (ManualSyncSummary{.successCount = 3, .permanentFailureCount = 1}));
    // This comes from the second argument, not from the push summary's permanent-failure count.
    EXPECT_EQ(pushedThenFailed.failedMutationCount, 1);
}

TEST(ManualSyncOutcomeTest, TellsARefusalByTheServerFromANetworkThatFailed)
{
    // Builds a failed run carrying `error` and returns only the failure category `from` chose.
    const auto failedWith = [](std::exception_ptr error) {
        SyncOrchestratorRunResult result = stoppedAt(Disposition::failed);
        result.error = std::move(error);
        return ManualSyncOutcome::from(result, 0).runFailure;
    };
    // Wraps the status in a `SyncRequestFailedError`, so each case varies only the HTTP code.
    const auto httpStatus = [](int status) {
        return std::make_exception_ptr(
            SyncRequestFailedError("restore reset request failed with HTTP", status));
    };
    const struct
    {
        const char* name;
        std::exception_ptr error;
        SyncRunFailure failure;
    } cases[] = {
        {"a request refused as invalid", httpStatus(400), SyncRunFailure::refusedByServer},
        {"a request the server cannot process", httpStatus(422), SyncRunFailure::refusedByServer},
        {"a baseline entity refused for good",
         std::make_exception_ptr(
             RestoreBaselineRefusedException(u"restore baseline failed for m1: invalid_status"_s)),
         SyncRunFailure::refusedByServer},
        {"a request that timed out on the server", httpStatus(408), SyncRunFailure::unreachable},
        {"too many requests", httpStatus(429), SyncRunFailure::unreachable},
        {"a server error", httpStatus(503), SyncRunFailure::serverUnavailable},
        {"a baseline entity to retry later",
         std::make_exception_ptr(
             RestoreResetStateException(u"restore baseline failed for m1: busy"_s)),
         SyncRunFailure::unreachable},
        {"no reply", std::make_exception_ptr(std::runtime_error("connection refused")),
         SyncRunFailure::unreachable},
        {"no error at all", nullptr, SyncRunFailure::unreachable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failedWith(c.error), c.failure);
    }
}

// Members are built in declaration order, so the orchestrator, binding and resolution controller
// already exist when `service` takes references to them.
class ManualSyncServiceTest : public LibraryBindingTest
{
protected:
    FakeSyncOrchestrator orchestrator;
    LibrarySyncBindingController binding{repository, session, clock};
    SyncResolutionStateController resolution{binding, session};
    int failedEntries = 0;
    // The callback reports `failedEntries`; a negative value makes it throw, which the last test
    // uses to make counting fail.
    ManualSyncService service{orchestrator, resolution, [this] {
                                  if (failedEntries < 0)
                                      throw std::runtime_error("outbox unreadable");
                                  return failedEntries;
                              }};
};

TEST_F(ManualSyncServiceTest, RunsAManualSyncAndCountsWhatFailedAfterIt)
{
    // Signs in and waits for the binding recheck to finish, so the service runs against a bound
    // account.
    signIn(accountA);
    waitForFinished(binding.recheck());
    orchestrator.startRun = [this](const SyncOrchestratorRequest&) {
        // Setting the count inside the run proves `syncNow` reads failed entries after the
        // orchestrator returns: the outcome shows 2, not the 0 held before.
        failedEntries = 2; // the run's push gave up on two entries
        SyncOrchestratorRunResult result = stoppedAt(Disposition::needsSyncRecovery);
        result.serverState = SyncStateBootstrapResponse();
        return result;
    };

    const ManualSyncOutcome outcome = awaitResult(service.syncNow());

    ASSERT_EQ(orchestrator.runCount(), 1);
    // A manual sync is sent with the `manualSync` trigger and no resolution action.
    EXPECT_EQ(orchestrator.requests[0].trigger, SyncOrchestratorTrigger::manualSync);
    EXPECT_EQ(orchestrator.requests[0].resolutionAction, std::nullopt);
    EXPECT_EQ(outcome.orchestratorDisposition, Disposition::needsSyncRecovery);
    EXPECT_EQ(outcome.failedMutationCount, 2);
    // A `needsSyncRecovery` result must also leave the resolution controller in the sync-recovery
    // state, not just report it in the outcome.
    ASSERT_TRUE(resolution.state());
    EXPECT_EQ(resolution.state()->reason, SyncResolutionStateReason::syncRecovery);
}

TEST_F(ManualSyncServiceTest, AFailedCountReachesTheCaller)
{
    // Making the counting callback throw shows that its error becomes the failure of the `syncNow`
    // result rather than being swallowed.
    failedEntries = -1;
    EXPECT_EQ(failureText(service.syncNow()), "outbox unreadable");
}

} // namespace
} // namespace vellora
