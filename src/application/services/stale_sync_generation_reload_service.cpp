/*
 * Runs the reload as a chain of continuations on this object: safety backup, wipe, rebind,
 * recording the new generation with the bootstrap state set to initial sync pending, then one pull
 * pass. Each continuation is wrapped so that it runs within the library operation that was current
 * when the reload began, and the optional observer hears each step's name after that step has
 * finished. A failed step rethrows inside the next continuation before that continuation starts
 * its own work, so no later step begins. The result carries only the archive path from the first
 * step.
 */
#include "application/services/stale_sync_generation_reload_service.h"

#include "application/services/library_operation_coordinator.h"
#include "application/services/local_safety_backup_service.h"
#include "application/services/local_sync_pull_service.h"
#include "application/services/sync_database_worker.h"
#include "application/services/sync_repair_errors.h"
#include "core/utils/future_watch.h"
#include "infrastructure/network/sync_protocol_errors.h"
#include "infrastructure/repositories/store_context.h"
#include "infrastructure/repositories/sync_state_repository.h"

namespace vellora {

PullServiceReloadPull::PullServiceReloadPull(LocalSyncPullService& pull)
    : m_pull(pull)
{}

// Adapts the pull service's pass to the reload's interface and drops its result, so only
// completion or failure reaches the reload.
QFuture<void> PullServiceReloadPull::pullChanges(const SyncPushContext& context, int pageLimit)
{
    return m_pull
        .pullChanges(context.accountId, pageLimit, context.deviceId, context.deviceDisplayName)
        .then([](const LocalSyncPullResult&) {});
}

StaleSyncGenerationReloadService::StaleSyncGenerationReloadService(
    LocalSafetyBackupService& safetyBackups, Operation wipe, SyncDatabaseWorker& worker,
    Operation rebind, SyncReloadPull& pull, LibraryOperationCoordinator& operations,
    StepObserver observe, QObject* parent)
    : QObject(parent)
    , m_safetyBackups(safetyBackups)
    , m_wipe(std::move(wipe))
    , m_worker(worker)
    , m_rebind(std::move(rebind))
    , m_pull(pull)
    , m_operations(operations)
    , m_observe(std::move(observe))
{}

QFuture<StaleSyncGenerationReloadResult> StaleSyncGenerationReloadService::reloadCurrentGeneration(
    const SyncPushContext& context, const SyncGenerationMismatchException& mismatch)
{
    // The id is trimmed, so a blank or whitespace-only id fails the reload before any backup is
    // requested.
    const QString generation = mismatch.currentGenerationId().trimmed();
    if (generation.isEmpty())
        return QtFuture::makeExceptionalFuture<StaleSyncGenerationReloadResult>(
            std::make_exception_ptr(SyncRepairStateException(QStringLiteral(
                "Cannot reload after sync generation mismatch without a current generation id."))));

    // Each step re-enters the sync run's operation (when there is one), so that what it queues
    // runs inside it rather than behind it.
    const std::optional<LibraryOperationContext> operation = m_operations.currentOperation();
    // The operation is captured once here, so every step in the chain re-enters the same one, even
    // if the coordinator's current operation changes while the chain runs.
    auto within = [operation](auto body) {
        return withinOperation(operation, std::move(body));
    };
    // Step names are reported only when an observer was given.
    auto step = [this](std::string_view name) {
        if (m_observe)
            m_observe(name);
    };

    const QFuture<LocalSafetyBackupResult> backedUp = m_safetyBackups.createSafetyBackup();
    return continueOn(
        this, backedUp, within([=, this](QFuture<LocalSafetyBackupResult> backup) {
            // result() rethrows a failed backup, so the wipe is never requested without an
            // archive.
            const QString path = backup.result().archivePath;
            step("safety-backup");
            return continueOn(
                this, m_wipe(), within([=, this](QFuture<void> wiped) {
                    // The future has already finished, so waiting only rethrows a failed wipe, and
                    // that stops the chain before the rebind.
                    wiped.waitForFinished();
                    step("wiped");
                    return continueOn(
                        this, m_rebind(), within([=, this](QFuture<void> bound) {
                            bound.waitForFinished();
                            // The generation is written through the database worker, after the
                            // rebind has finished, so the record lands in the freshly bound, wiped
                            // library.
                            const QFuture<void> recorded = m_worker.run(
                                [account = context.accountId, generation](const StoreContext& db) {
                                    SyncStateRepository(db).upsertSyncState(
                                        account, SyncBootstrapState::initialSyncPending,
                                        std::optional<QString>(generation));
                                });
                            return continueOn(
                                this, recorded, within([=, this](QFuture<void> written) {
                                    written.waitForFinished();
                                    step("generation-recorded");
                                    // One pass with the class's fixed page limit; it starts only
                                    // after the generation record was written.
                                    return continueOn(
                                        this, m_pull.pullChanges(context, pullPageLimit),
                                        within([=](QFuture<void> pulled) {
                                            pulled.waitForFinished();
                                            step("pulled");
                                            return StaleSyncGenerationReloadResult{path};
                                        }));
                                }));
                        }));
                }));
        }));
}

} // namespace vellora
