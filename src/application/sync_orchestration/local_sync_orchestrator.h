#pragma once

#include "application/sync_orchestration/sync_orchestrator.h"
#include "application/sync_orchestration/sync_run_collaborators.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace vellora {

class ForegroundSyncPullCoordinator;
class ForegroundSyncPushCoordinator;
class LegalCloudAccessGate;
class LibraryOperationContext;
class LibraryOperationCoordinator;
class RestoreResetMarkerStore;
class SyncActivityController;
class SyncStateBootstrapClient;

// A resolution action that the sync state does not allow.
class SyncOrchestratorStateException : public std::runtime_error
{
public:
    explicit SyncOrchestratorStateException(const QString& message)
        : std::runtime_error(message.toStdString())
    {}
};

// What a sync run works with, in the order the run first asks them. The sync state client is
// absent in a build without a sync service, the restore-reset without it or without the
// restore-reset client. Everything must outlive the orchestrator.
struct SyncOrchestratorCollaborators
{
    SyncRunSession& session;
    SyncRunBinding& binding;
    SyncRunLocalContent& localContent;
    SyncRunStateStore& syncStates;
    SyncPushContextProvider& contexts;
    ForegroundSyncPushCoordinator& push;
    ForegroundSyncPullCoordinator& pull;
    SyncStateBootstrapClient* syncStateClient;
    RestoreResetMarkerStore& markers;
    SyncRunRestoreReset* restoreReset;
    SyncRunRepair& repair;
    SyncActivityController& activity;
    LegalCloudAccessGate& legal;
    LibraryOperationCoordinator& operations;
};

// Decides what each sync run does: it checks, in a fixed order, the session, the legal terms, a
// pending restore-reset, the server's sync state, the binding and the local generation, then
// carries out a resolution action, decides the lineage of a library not yet bound to a cloud
// generation, pushes and pulls, or reloads a library whose cloud generation was replaced.
//
// A run counts as sync activity from the moment it is asked for and waits its turn in the
// library operation queue; every step after a wait re-enters that queued operation, so that the
// wipe of a reload queued from inside the run runs at once. Holds nothing between runs. Runs
// still under way when the orchestrator goes end cancelled.
class LocalSyncOrchestrator final : public SyncOrchestrator
{
public:
    explicit LocalSyncOrchestrator(SyncOrchestratorCollaborators collaborators);
    ~LocalSyncOrchestrator() override;

    QFuture<SyncOrchestratorRunResult> run(const SyncOrchestratorRequest& request) override;

private:
    struct Run;
    using Result = SyncOrchestratorRunResult;
    using Decided = std::optional<SyncOrchestratorRunResult>;

    QFuture<Result> runOnce(const SyncOrchestratorRequest& request,
                            const LibraryOperationContext& operation);
    QFuture<Result> checkSession(std::shared_ptr<Run> run);
    QFuture<Decided> checkLegalTerms(std::shared_ptr<Run> run);
    QFuture<Decided> runActiveRestoreResetIfNeeded(std::shared_ptr<Run> run);
    QFuture<Decided> carryOnRestoreReset(std::shared_ptr<Run> run);
    QFuture<Result> readSyncState(std::shared_ptr<Run> run);
    QFuture<Decided> fetchServerState(std::shared_ptr<Run> run,
                                      std::optional<QString> clientGenerationId);
    QFuture<Result> decide(std::shared_ptr<Run> run);
    QFuture<Result> runResolutionAction(std::shared_ptr<Run> run);
    QFuture<Result> runUnboundLineageDecision(std::shared_ptr<Run> run);
    QFuture<Result> pullAdoptedGeneration(std::shared_ptr<Run> run,
                                          const LocalLibrarySyncContentSummary& content);
    QFuture<Result> runNormalSync(std::shared_ptr<Run> run);
    QFuture<Result> pullAfterPush(std::shared_ptr<Run> run);
    QFuture<void> pushBatches(std::shared_ptr<Run> run);
    QFuture<Result> runBoundGenerationRecoveryIfAllowed(std::shared_ptr<Run> run);
    // The cloud's generation in place of the library: `pulledCloudLibrary`, or `onFailure`
    // with the error.
    QFuture<Result> reloadFromCloud(std::shared_ptr<Run> run,
                                    SyncOrchestratorResultDisposition onFailure);
    QFuture<void> ensureBoundToCurrentSession(std::shared_ptr<Run> run);
    QFuture<Result> promoteLocalLibrary(std::shared_ptr<Run> run);

    // `next(finished)` once `future` has finished, inside the run's queued operation.
    template<typename T, typename Next>
    auto then(const std::shared_ptr<Run>& run, const QFuture<T>& future, Next next);
    // The decided result, or else what `next()` gives.
    template<typename Next>
    QFuture<Result> unlessDecided(const std::shared_ptr<Run>& run, const QFuture<Decided>& decided,
                                  Next next);

    SyncOrchestratorCollaborators m_services;
    // Holds the continuations of the runs under way: they end with it.
    QObject m_continuations;
};

} // namespace vellora
