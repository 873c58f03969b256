#pragma once

#include "application/sync_orchestration/sync_orchestrator_types.h"

#include <QFuture>
#include <QObject>

#include <exception>
#include <functional>
#include <optional>

namespace vellora {

class SyncOrchestrator;
class SyncResolutionStateController;

// The push counters the workspace shows after a manual sync.
struct ManualSyncSummary
{
    int successCount = 0;
    int autoHandledConflictCount = 0;
    int retryableFailureCount = 0;
    int permanentFailureCount = 0;
    int unsupportedCount = 0;

    bool operator==(const ManualSyncSummary&) const = default;
};

using ManualSyncPullPhase = SyncOrchestratorPullPhase;

// What stopped a run that failed, as far as the user can act on it.
enum class SyncRunFailure
{
    // No reply, a time-out or anything else: the connection is the first thing to check.
    unreachable,
    // The server answered with an error of its own (5xx): it may pass in a while.
    serverUnavailable,
    // The server refused what was sent for good: sending it again will not help.
    refusedByServer,
};

SyncRunFailure syncRunFailureOf(const std::exception_ptr& error);

// What a manual sync came to, condensed for the workspace: whether to open the resolution
// dialog, and which message and tone to show.
struct ManualSyncOutcome
{
    ManualSyncSummary summary{};
    std::optional<ForegroundSyncPushDisposition> pushDisposition{};
    ManualSyncPullPhase pullPhase = ManualSyncPullPhase::skipped;
    std::optional<ForegroundSyncPullDisposition> pullDisposition{};
    std::optional<LocalSyncPullResult> pullResult{};
    SyncOrchestratorResultDisposition orchestratorDisposition =
        SyncOrchestratorResultDisposition::noOp;
    std::optional<LocalLibrarySyncContentSummary> localContent{};
    std::optional<SyncStateBootstrapResponse> serverState{};
    // Outbox entries that failed for good, counted after the run.
    int failedMutationCount = 0;
    // Why the run failed; read only when the run's disposition is `failed`.
    SyncRunFailure runFailure = SyncRunFailure::unreachable;

    // The outcome of `result`; a run that stopped before a normal sync pushed and pulled
    // nothing. The error of a failed pull is not carried.
    static ManualSyncOutcome from(const SyncOrchestratorRunResult& result, int failedMutationCount);

    // Something was pushed, settled automatically or applied.
    bool didPerformUsefulSyncWork() const;
    // Sync could not even start: nothing is configured, nobody is signed in, or the session has
    // no token; and nothing failed that the user should hear about instead.
    bool isNotConfiguredOrAuthenticated() const;
};

// The workspace's "sync now": one run with the trigger `manualSync`, its result handed to the
// resolution state and condensed into an outcome.
class ManualSyncService
{
public:
    // The orchestrator and the resolution state must outlive the service.
    ManualSyncService(SyncOrchestrator& orchestrator, SyncResolutionStateController& resolution,
                      std::function<int()> countFailedMutations);

    // Fails only when applying the result or counting the failed entries fails; ends cancelled
    // when the run was (the library is going away) or the service is destroyed first.
    QFuture<ManualSyncOutcome> syncNow();

private:
    SyncOrchestrator& m_orchestrator;
    SyncResolutionStateController& m_resolution;
    std::function<int()> m_countFailedMutations;
    // The context of the runs' continuations: they end with the service.
    QObject m_continuations;
};

} // namespace vellora
