/*
 * Runs the workspace's manual sync and condenses the orchestrator's result into a
 * ManualSyncOutcome. syncNow starts one orchestrator run with the manual trigger. When the run
 * completes, it hands the result to the resolution state, counts the failed mutations and builds
 * the outcome with ManualSyncOutcome::from. syncRunFailureOf maps a run's exception to the cause
 * the messages read. The outcome's predicates tell work done from a run that never had a session.
 */
#include "application/sync_orchestration/manual_sync_service.h"

#include "application/services/restore_reset_service.h"

#include "application/sync_orchestration/sync_orchestrator.h"
#include "application/sync_orchestration/sync_resolution_state_controller.h"
#include "core/utils/future_watch.h"
#include "infrastructure/network/sync_protocol_errors.h"

#include <QPromise>

namespace vellora {

namespace {

// One request shared by every run, so the orchestrator and the resolution state always see the
// same manualSync trigger.
const SyncOrchestratorRequest manualSyncRequest{SyncOrchestratorTrigger::manualSync};

// Returns an already finished future that carries the outcome, or is cancelled when there is none,
// so the continuation returns a future of the same type on both paths.
QFuture<ManualSyncOutcome> settledOutcome(std::optional<ManualSyncOutcome> outcome)
{
    QPromise<ManualSyncOutcome> promise;
    promise.start();
    if (outcome)
        promise.addResult(std::move(*outcome));
    else
        promise.future().cancel();
    promise.finish();
    return promise.future();
}

// An absent disposition compares unequal to each value, so a phase that did not run never counts
// as a legal block.
bool isLegalBlock(std::optional<ForegroundSyncPushDisposition> push,
                  std::optional<ForegroundSyncPullDisposition> pull)
{
    return push == ForegroundSyncPushDisposition::blockedLegalAcceptanceRequired ||
           push == ForegroundSyncPushDisposition::blockedLegalStatusUnavailable ||
           pull == ForegroundSyncPullDisposition::blockedLegalAcceptanceRequired ||
           pull == ForegroundSyncPullDisposition::blockedLegalStatusUnavailable;
}

} // namespace

// A null error, and any exception other than the two recognised types, reads as unreachable. A
// SyncRequestFailedError that is neither a permanent refusal nor 5xx, such as 404, also ends as
// unreachable. Refusal is checked before the status, so a permanent refusal with status 503 still
// reads as refused.
SyncRunFailure syncRunFailureOf(const std::exception_ptr& error)
{
    if (!error)
        return SyncRunFailure::unreachable;
    try {
        std::rethrow_exception(error);
    } catch (const SyncRequestFailedError& failed) {
        if (failed.isPermanentRefusal())
            return SyncRunFailure::refusedByServer;
        if (failed.statusCode() >= 500 && failed.statusCode() <= 599)
            return SyncRunFailure::serverUnavailable;
    } catch (const RestoreBaselineRefusedException&) {
        return SyncRunFailure::refusedByServer;
    } catch (...) {
    }
    return SyncRunFailure::unreachable;
}

// Without a normal sync, the push and pull fields keep their defaults: zero counts, no
// dispositions, phase skipped and no pull result.
ManualSyncOutcome ManualSyncOutcome::from(const SyncOrchestratorRunResult& result,
                                          int failedMutationCount)
{
    ManualSyncOutcome outcome{
        .orchestratorDisposition = result.disposition,
        .localContent = result.localContent,
        .serverState = result.serverState,
        .failedMutationCount = failedMutationCount,
        .runFailure = syncRunFailureOf(result.error),
    };
    if (const std::optional<SyncOrchestratorNormalSyncResult>& normal = result.normalSync) {
        const SyncOrchestratorPushSummary& push = normal->pushSummary;
        outcome.summary = {
            .successCount = push.successCount,
            .autoHandledConflictCount = push.autoHandledConflictCount,
            .retryableFailureCount = push.retryableFailureCount,
            .permanentFailureCount = push.permanentFailureCount,
            .unsupportedCount = push.unsupportedCount,
        };
        outcome.pushDisposition = normal->pushDisposition;
        outcome.pullPhase = normal->pullPhase;
        outcome.pullDisposition = normal->pullDisposition;
        outcome.pullResult = normal->pullResult;
    }
    return outcome;
}

// Counts every applied pull change, including the device's own, unlike the remote count in the
// messages.
bool ManualSyncOutcome::didPerformUsefulSyncWork() const
{
    const int applied = pullResult ? pullResult->appliedCount : 0;
    return summary.successCount >= 1 || summary.autoHandledConflictCount >= 1 || applied >= 1;
}

// An explicit not-configured disposition returns true at once. Useful work, recovery, a generation
// mismatch, a legal block or a failed run each return false. What remains is true only if nothing
// failed, the pull was skipped and both phases lacked a session. A missing push disposition counts
// as no session, but a missing pull disposition does not.
bool ManualSyncOutcome::isNotConfiguredOrAuthenticated() const
{
    using Disposition = SyncOrchestratorResultDisposition;
    if (orchestratorDisposition == Disposition::blockedNotConfigured)
        return true;
    if (didPerformUsefulSyncWork() || orchestratorDisposition == Disposition::needsSyncRecovery)
        return false;
    if (pushDisposition == ForegroundSyncPushDisposition::blockedGenerationMismatch ||
        pullDisposition == ForegroundSyncPullDisposition::blockedGenerationMismatch ||
        orchestratorDisposition == Disposition::blockedLegal ||
        isLegalBlock(pushDisposition, pullDisposition) ||
        orchestratorDisposition == Disposition::failed)
        return false;
    const bool nothingFailed = summary.retryableFailureCount < 1 &&
                               summary.permanentFailureCount < 1 && summary.unsupportedCount < 1 &&
                               failedMutationCount < 1;
    const bool pushHadNoSession =
        !pushDisposition ||
        pushDisposition == ForegroundSyncPushDisposition::skippedMissingContext ||
        pushDisposition == ForegroundSyncPushDisposition::skippedMissingToken;
    const bool pullHadNoSession =
        pullDisposition == ForegroundSyncPullDisposition::skippedMissingContext ||
        pullDisposition == ForegroundSyncPullDisposition::skippedMissingToken ||
        pullDisposition == ForegroundSyncPullDisposition::skippedNotConfigured;
    return nothingFailed && pullPhase == ManualSyncPullPhase::skipped && pushHadNoSession &&
           pullHadNoSession;
}

ManualSyncService::ManualSyncService(SyncOrchestrator& orchestrator,
                                     SyncResolutionStateController& resolution,
                                     std::function<int()> countFailedMutations)
    : m_orchestrator(orchestrator)
    , m_resolution(resolution)
    , m_countFailedMutations(std::move(countFailedMutations))
{}

// The continuation is tied to m_continuations. When resultOf gives no result, the outcome ends
// cancelled and the resolution state is not touched. Otherwise the resolution state gets the
// result before failed mutations are counted, so the count is taken after applyRunResult.
QFuture<ManualSyncOutcome> ManualSyncService::syncNow()
{
    return continueOn(&m_continuations, m_orchestrator.run(manualSyncRequest),
                      [this](QFuture<SyncOrchestratorRunResult> run) {
                          const std::optional<SyncOrchestratorRunResult> result = resultOf(run);
                          if (!result)
                              return settledOutcome(std::nullopt);
                          m_resolution.applyRunResult(manualSyncRequest, *result);
                          return settledOutcome(
                              ManualSyncOutcome::from(*result, m_countFailedMutations()));
                      });
}

} // namespace vellora
