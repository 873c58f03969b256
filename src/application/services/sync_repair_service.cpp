/*
 * Runs the two sync repairs as asynchronous chains. Each first checks that the service was built
 * with the collaborators it needs, returning an already failed future if not. It then resolves the
 * current sync context, which fails unless the account and device ids are non-blank. The
 * local-to-cloud repair counts the local library on the database worker, writes a fresh
 * restore-reset marker, then runs the restore-reset. The cloud-to-local repair fetches the sync
 * state and reloads its active generation inside the library operation current at the call.
 */
#include "application/services/sync_repair_service.h"

#include "application/services/library_operation_coordinator.h"
#include "application/services/stale_sync_generation_reload_service.h"
#include "application/services/sync_database_worker.h"
#include "application/services/sync_push_context_provider.h"
#include "application/services/sync_repair_errors.h"
#include "core/utils/future_watch.h"
#include "core/utils/id_generator.h"
#include "infrastructure/network/auth_session_records.h"
#include "infrastructure/network/sync_protocol_errors.h"
#include "infrastructure/network/sync_state_bootstrap_client.h"
#include "infrastructure/repositories/restore_baseline_reader.h"
#include "infrastructure/storage/restore_reset_marker_store.h"

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Configuration failures come back as exceptional futures rather than thrown exceptions, so
// callers see them the same way as failures later in the chain.
template<typename T>
QFuture<T> failed(const QString& message)
{
    return QtFuture::makeExceptionalFuture<T>(
        std::make_exception_ptr(SyncRepairStateException(message)));
}

} // namespace

SyncRepairService::SyncRepairService(SyncDatabaseWorker& worker, RestoreResetMarkerStore& markers,
                                     SyncPushContextProvider& contexts, const IdGenerator& ids,
                                     RestoreResetService* restoreReset,
                                     SyncStateBootstrapClient* syncState,
                                     StaleSyncGenerationReloadService* reload,
                                     LibraryOperationCoordinator& operations, QObject* parent)
    : QObject(parent)
    , m_worker(worker)
    , m_markers(markers)
    , m_contexts(contexts)
    , m_ids(ids)
    , m_restoreReset(restoreReset)
    , m_syncState(syncState)
    , m_reload(reload)
    , m_operations(operations)
{}

QFuture<SyncPushContext> SyncRepairService::requireContext()
{
    return continueOn(this, m_contexts.getCurrentContext(),
                      [](QFuture<std::optional<SyncPushContext>> done) {
                          const std::optional<SyncPushContext> context = done.result();
                          // Ids that are blank after trimming count as missing, just like an
                          // absent context.
                          if (!context || context->accountId.trimmed().isEmpty() ||
                              context->deviceId.trimmed().isEmpty())
                              throw SyncRepairStateException(
                                  u"Sync repair requires an authenticated sync context."_s);
                          return *context;
                      });
}

QFuture<SyncRepairActionResult> SyncRepairService::useLocalLibraryAsCloud()
{
    if (!m_restoreReset)
        return failed<SyncRepairActionResult>(
            u"Sync repair is not configured for local-to-cloud reset."_s);
    return continueOn(this, requireContext(), [this](QFuture<SyncPushContext> required) {
        const SyncPushContext context = required.result();
        // The counts are read on the database worker before the marker exists, so the marker's
        // expected counts describe the library at repair time.
        const QFuture<RestoreResetExpectedCounts> counted = m_worker.run(
            [](const StoreContext& db) { return restore_baseline::readLocalCounts(db); });
        return continueOn(this, counted, [this, context](QFuture<RestoreResetExpectedCounts> done) {
            // The marker records that a reset is required, the phase, a new client restore id, the
            // counts and the signed-in account.
            RestoreResetMarker marker;
            marker.restoreResetRequired = true;
            marker.clientRestoreId = m_ids.newId();
            marker.phase = RestoreResetMarker::localReplacedBackendResetRequired;
            marker.expectedCounts = done.result();
            marker.accountId = context.accountId;
            // The marker is written before the restore-reset is asked to run for the same context.
            m_markers.write(marker);
            return continueOn(this, m_restoreReset->runIfNeeded(context),
                              [](QFuture<RestoreResetRunResult> ran) {
                                  // Only this repair fills restoreReset in its result.
                                  return SyncRepairActionResult{ran.result()};
                              });
        });
    });
}

QFuture<SyncRepairActionResult> SyncRepairService::replaceLocalLibraryFromCloud()
{
    if (!m_syncState || !m_reload)
        return failed<SyncRepairActionResult>(u"Sync repair is not configured for cloud reload."_s);
    // The current operation is captured synchronously at the call, before any asynchronous step,
    // so withinOperation can resume inside it after the fetch.
    const std::optional<LibraryOperationContext> operation = m_operations.currentOperation();
    return continueOn(this, requireContext(), [this, operation](QFuture<SyncPushContext> required) {
        const SyncPushContext context = required.result();
        return continueOn(
            this, m_syncState->fetchState(std::nullopt),
            withinOperation(
                operation, [this, context](QFuture<SyncStateBootstrapResponse> fetched) {
                    const SyncStateBootstrapResponse state = fetched.result();
                    // A generation id that is blank after trimming is treated as a malformed
                    // reply.
                    const QString generation = state.activeGenerationId.trimmed();
                    if (generation.isEmpty())
                        throw ReplyFormatException(
                            u"sync state response returned an empty active generation id."_s);
                    // The mismatch exception is constructed but never thrown; it only carries the
                    // generation, required action and restore id to the reload service.
                    const SyncGenerationMismatchException mismatch(
                        {.currentGenerationId = generation,
                         .requiredAction = state.requiredAction,
                         .restoreId = state.restore.restoreId});
                    return continueOn(this, m_reload->reloadCurrentGeneration(context, mismatch),
                                      [](QFuture<StaleSyncGenerationReloadResult> reloaded) {
                                          // The reload's result is not used; the repair returns an
                                          // empty result once the reload future has finished.
                                          reloaded.waitForFinished();
                                          return SyncRepairActionResult{};
                                      });
                }));
    });
}

} // namespace vellora
