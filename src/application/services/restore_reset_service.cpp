/*
 * Carries a pending restore-reset through to its end, one asynchronous step after another.
 * `runIfNeeded` reads the marker, checks its account and phase and, for a marker without an
 * account, takes the library lock and counts the library. `claimed` either finishes a run whose
 * database part already completed or asks the server to start the restore. `started` wipes the
 * sync bookkeeping and either rebuilds metadata from the counts or uploads the library in chunks
 * through `uploadFrom`, and `completeLocally` records the generation, releases the lock and clears
 * the marker. One shared `Run` travels through every continuation, and each phase is written to
 * the marker before the work that depends on it.
 */
#include "application/services/restore_reset_service.h"

#include "application/services/sync_database_worker.h"
#include "core/utils/future_watch.h"
#include "core/utils/id_generator.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/network/sync_restore_reset_client.h"
#include "infrastructure/network/sync_state_bootstrap_client.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/library_wipe_statements.h"
#include "infrastructure/repositories/local_library_operation_lock_repository.h"
#include "infrastructure/repositories/restore_baseline_reader.h"
#include "infrastructure/repositories/store_context.h"
#include "infrastructure/repositories/sync_state_repository.h"
#include "infrastructure/storage/restore_reset_marker_store.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Message of the error thrown when releasing the lock under this run's owner reports false.
const QString ownershipNotReleased = u"restore reset local ownership could not be released."_s;

// Gives the text of a failed baseline result that carries no error code. `permanentFailure` breaks
// out to the final return, so any value the switch does not list also reads "permanentFailure".
QString statusName(SyncPushMutationResultStatus status)
{
    switch (status) {
    case SyncPushMutationResultStatus::success:
        return u"success"_s;
    case SyncPushMutationResultStatus::retryableFailure:
        return u"retryableFailure"_s;
    case SyncPushMutationResultStatus::permanentFailure:
        break;
    }
    return u"permanentFailure"_s;
}

// Fills the server's counts by position, so the four keys must stay in the field order of
// `SyncVisibleEntityCounts`: projects, conversations, dialogs, snippets.
SyncVisibleEntityCounts visibleCounts(const RestoreResetExpectedCounts& counts)
{
    return {counts.value(restore_baseline::projectsKey),
            counts.value(restore_baseline::conversationsKey),
            counts.value(restore_baseline::dialogsKey),
            counts.value(restore_baseline::snippetsKey)};
}

// Takes the restore-reset lock for the account in the caller's transaction, stamped with the
// current time and owned by the marker's client restore id.
void acquireLock(const StoreContext& context, const QString& accountId, const QString& owner)
{
    LocalLibraryOperationLockRepository(context).acquireRestoreResetLockInCurrentTransaction(
        accountId, context.nowMs(), owner);
}

// A false result means this owner could not release the lock; the throw leaves the transaction
// lambda that called it, along with the rest of its work.
void releaseLock(const StoreContext& context, const QString& accountId, const QString& owner)
{
    if (!LocalLibraryOperationLockRepository(context).releaseRestoreResetLockInCurrentTransaction(
            accountId, owner))
        throw RestoreResetStateException(ownershipNotReleased);
}

// Only the account, entity, type and server row version are set; every other metadata field keeps
// its default.
void writeSyncedMetadata(const StoreContext& context, const QString& accountId, SyncEntityType type,
                         const QString& id, std::optional<qint64> version)
{
    EntitySyncMetaRepository(context).upsertMetadata({.accountId = accountId,
                                                      .entityId = id,
                                                      .entityType = type,
                                                      .lastKnownServerRowVersion = version});
}

// Inside the reset's transaction: the local library must hold what the marker expects; every
// entity of it then counts as known to the server at row version 1.
void rebuildCompletedBaselineMetadata(const StoreContext& context, const QString& accountId,
                                      const RestoreResetExpectedCounts& expected)
{
    const std::vector<RestoreBaselineEntity> entities = restore_baseline::readEntities(context);
    const std::pair<QString, SyncEntityType> kinds[] = {
        {restore_baseline::projectsKey, SyncEntityType::project},
        {restore_baseline::conversationsKey, SyncEntityType::conversation},
        {restore_baseline::dialogsKey, SyncEntityType::dialog},
        {restore_baseline::snippetsKey, SyncEntityType::snippet},
    };
    // Each of the four kinds is counted before anything is written. For example, a marker
    // expecting 3 projects against 2 held throws here, and no entity gets metadata.
    for (const auto& [key, type] : kinds) {
        const auto held = std::ranges::count(entities, type, &RestoreBaselineEntity::entityType);
        if (expected.value(key) != held)
            throw RestoreResetStateException(
                u"completed restore local baseline count mismatch for "_s + key + u"."_s);
    }
    // Reached only when all four counts matched.
    for (const RestoreBaselineEntity& entity : entities)
        writeSyncedMetadata(context, accountId, entity.entityType, entity.entityId, 1);
}

} // namespace

RestoreResetImportPreparationIncompleteException::RestoreResetImportPreparationIncompleteException()
    : std::runtime_error("backup import did not durably finish replacing the local library.")
{}

// The phase is kept apart from the message so callers can read it through `phase()`.
UnsupportedRestoreResetPhaseException::UnsupportedRestoreResetPhaseException(QString phase)
    : std::runtime_error(
          QString(u"unsupported active restore reset phase: "_s + phase + u"."_s).toStdString())
    , m_phase(std::move(phase))
{}

RestoreResetStateException::RestoreResetStateException(const QString& message)
    : std::runtime_error(message.toStdString())
{}

// One run: who it runs for, the marker as last written, the server's start and the baseline.
struct RestoreResetService::Run
{
    // Trimmed account of the push context, checked against the marker's own account.
    QString accountId;
    QString deviceId;
    // Updated only through `writeMarker`, so it matches what was last stored.
    RestoreResetMarker marker;
    // Filled by `started`; its restore id and generation go with every upload and the completion.
    RestoreResetStartResponse start{};
    // Create mutations in the order the entities were read; `uploadFrom` walks it by index.
    std::vector<SyncPushMutationRequest> baseline{};
};

RestoreResetService::RestoreResetService(SyncDatabaseWorker& worker,
                                         RestoreResetMarkerStore& markers,
                                         SyncStateBootstrapClient& syncState,
                                         SyncRestoreResetClient& restores, const IdGenerator& ids,
                                         StepObserver observe, QObject* parent)
    : QObject(parent)
    , m_worker(worker)
    , m_markers(markers)
    , m_syncState(syncState)
    , m_restores(restores)
    , m_ids(ids)
    , m_observe(std::move(observe))
{}

// Without an observer the step names go nowhere.
void RestoreResetService::step(std::string_view name) const
{
    if (m_observe)
        m_observe(name);
}

// The in-memory copy changes first and is then stored, so later steps build on exactly what is on
// disk.
void RestoreResetService::writeMarker(Run& run, const RestoreResetMarker::Changes& changes)
{
    run.marker = run.marker.copyWith(changes);
    m_markers.write(run.marker);
}

QFuture<RestoreResetRunResult> RestoreResetService::runIfNeeded(const SyncPushContext& context)
{
    try {
        // No marker, or an inactive one, means nothing to do: the ready result has `ran` false.
        const std::optional<RestoreResetMarker> marker = m_markers.read();
        if (!marker || !marker->isActive())
            return QtFuture::makeReadyFuture(RestoreResetRunResult{});
        auto run =
            std::make_shared<Run>(Run{context.accountId.trimmed(), context.deviceId, *marker});
        const std::optional<QString> owner = marker->normalizedAccountId();
        // An empty account, or a marker owned by another account, stops the run. Like every throw
        // in this try, it reaches the caller as a failed future.
        if (run->accountId.isEmpty() || (owner && *owner != run->accountId))
            throw RestoreResetMarkerAccountMismatchException();
        // An unfinished import is reported before the phase check, so it is never mistaken for an
        // unsupported phase.
        if (marker->isImportPreparation())
            throw RestoreResetImportPreparationIncompleteException();
        if (!marker->isRunnable())
            throw UnsupportedRestoreResetPhaseException(marker->phase);
        // A marker that already names its account has its counts, and `claimed` takes the lock in
        // its own transaction.
        if (owner)
            return claimed(run);

        // A marker without an account comes from an import made while signed out, which took
        // no lock: edits since then changed what the library holds. The counts are read again
        // in the transaction that takes the lock, and written with the account before the
        // server hears of the restore.
        const QFuture<RestoreResetExpectedCounts> counted = m_worker.run(
            [account = run->accountId, owner = marker->clientRestoreId](const StoreContext& db) {
                // The lock and the counts share one transaction, so no edit can land between them.
                return db.connection().transaction([&] {
                    acquireLock(db, account, owner);
                    return restore_baseline::readLocalCounts(db);
                });
            });
        // `done.result()` rethrows a worker failure, and then nothing is written. Otherwise the
        // account and counts are stored in the marker before `claimed` contacts the server.
        return continueOn(this, counted, [this, run](QFuture<RestoreResetExpectedCounts> done) {
            run->marker.accountId = run->accountId;
            run->marker.expectedCounts = done.result();
            m_markers.write(run->marker);
            step("claimed");
            return claimed(run);
        });
    } catch (...) {
        return QtFuture::makeExceptionalFuture<RestoreResetRunResult>(std::current_exception());
    }
}

QFuture<RestoreResetRunResult> RestoreResetService::claimed(std::shared_ptr<Run> run)
{
    // The database part of the local completion may have finished before a crash: then only
    // the lock and the marker are left to go, without the server.
    const QString generation = run->marker.syncGenerationId.value_or(QString()).trimmed();
    const QFuture<bool> finishedLocally = m_worker.run([account = run->accountId,
                                                        owner = run->marker.clientRestoreId,
                                                        generation](const StoreContext& db) {
        return db.connection().transaction([&] {
            const std::optional<SyncState> state = SyncStateRepository(db).getByAccountId(account);
            // The local part counts as done only when the marker has a generation, the stored
            // state is ready, and both generations match once trimmed. For example, a marker
            // holding "abc" and a ready state holding " abc " match.
            const bool completed =
                !generation.isEmpty() && state &&
                state->bootstrapState == SyncBootstrapState::ready &&
                state->syncGenerationId.value_or(QString()).trimmed() == generation;
            // The lock is taken either way. It is released in the same transaction only when the
            // run had already completed, and otherwise it stays held through the server phase.
            acquireLock(db, account, owner);
            if (completed)
                releaseLock(db, account, owner);
            return completed;
        });
    });
    return continueOn(this, finishedLocally, [this, run, generation](QFuture<bool> done) {
        // The database part finished before an interruption, so only the marker is finished and
        // cleared, without any call to the server.
        if (done.result()) {
            writeMarker(*run,
                        {.phase = RestoreResetMarker::completed, .restoreResetRequired = false});
            m_markers.clear();
            step("marker-cleared");
            return QtFuture::makeReadyFuture(RestoreResetRunResult{true, generation});
        }
        step("locked");
        const QFuture<SyncStateBootstrapResponse> state = m_syncState.fetchState(std::nullopt);
        return continueOn(this, state, [this, run](QFuture<SyncStateBootstrapResponse> fetched) {
            fetched.waitForFinished(); // only its failure matters
            const RestoreResetMarker& marker = run->marker;
            // A missing fingerprint or creation time goes to the server as an empty string.
            const RestoreResetStartRequest request{marker.clientRestoreId, run->deviceId,
                                                   visibleCounts(marker.expectedCounts),
                                                   marker.backupFingerprint.value_or(QString()),
                                                   marker.backupCreatedAt.value_or(QString())};
            return continueOn(this, m_restores.startRestore(request),
                              [this, run](QFuture<RestoreResetStartResponse> start) {
                                  // `start.result()` rethrows a failed start, and then the marker
                                  // stays at its earlier phase.
                                  return started(run, start.result());
                              });
        });
    });
}

QFuture<RestoreResetRunResult> RestoreResetService::started(std::shared_ptr<Run> run,
                                                            const RestoreResetStartResponse& start)
{
    run->start = start;
    // The server's restore id and generation are stored before the local wipe, so a later run's
    // `claimed` can compare that generation with the stored sync state.
    writeMarker(*run, {.phase = RestoreResetMarker::backendResetStarted,
                       .restoreId = start.restoreId,
                       .syncGenerationId = start.syncGenerationId});
    step("backend-reset-started");
    // An upload is skipped when the server does not ask for one, or when its status trimmed and
    // upper-cased is "COMPLETED"; " completed " counts as completed.
    const bool uploadRequired =
        start.baselineUploadRequired && start.status.trimmed().toUpper() != u"COMPLETED"_s;
    // Set only when nothing is uploaded, so the metadata is rebuilt from the marker's counts at
    // row version 1 instead of from server answers.
    std::optional<RestoreResetExpectedCounts> expected;
    if (!uploadRequired)
        expected = run->marker.expectedCounts;
    const QFuture<void> reset =
        m_worker.run([account = run->accountId, expected](const StoreContext& db) {
            // Wiping the sync work, rebuilding the metadata and setting the state to initial sync
            // in progress commit together or not at all.
            db.connection().transaction([&] {
                library_wipe::deleteSyncWorkForRestoreInCurrentTransaction(db);
                if (expected)
                    rebuildCompletedBaselineMetadata(db, account, *expected);
                SyncStateRepository(db).upsertSyncState(account,
                                                        SyncBootstrapState::initialSyncInProgress);
            });
        });
    if (!uploadRequired) {
        return continueOn(this, reset, [this, run](QFuture<void> done) {
            done.waitForFinished();
            step("bookkeeping-reset");
            // With no upload, the generation handed back by the start response completes the run.
            return completeLocally(run, run->start.syncGenerationId);
        });
    }
    return continueOn(this, reset, [this, run](QFuture<void> done) {
        done.waitForFinished();
        step("bookkeeping-reset");
        // The marker records the upload phase before the library is read.
        writeMarker(*run, {.phase = RestoreResetMarker::baselineUploading});
        step("baseline-uploading");
        const QFuture<std::vector<RestoreBaselineEntity>> read =
            m_worker.run([](const StoreContext& db) { return restore_baseline::readEntities(db); });
        return continueOn(this, read,
                          [this, run](QFuture<std::vector<RestoreBaselineEntity>> entities) {
                              // Each mutation gets a new client id and an enqueue sequence of 1,
                              // 2, 3 and so on, in read order.
                              qint64 sequence = 0;
                              for (RestoreBaselineEntity& entity : entities.result()) {
                                  SyncPushMutationRequest mutation;
                                  mutation.clientMutationId = m_ids.newId();
                                  mutation.accountId = run->accountId;
                                  mutation.deviceId = run->deviceId;
                                  mutation.entityType = entity.entityType;
                                  mutation.entityId = entity.entityId;
                                  mutation.operation = PendingMutationOperation::create;
                                  mutation.changedFields = std::move(entity.changedFields);
                                  mutation.localEnqueueSeq = ++sequence;
                                  run->baseline.push_back(std::move(mutation));
                              }
                              // The upload begins at the first mutation; the baseline itself is
                              // not written to the marker.
                              return uploadFrom(run, 0);
                          });
    });
}

QFuture<RestoreResetRunResult> RestoreResetService::uploadFrom(std::shared_ptr<Run> run,
                                                               size_t first)
{
    // Past the last mutation, or with an empty baseline, the server completes the restore, and the
    // generation it returns is the one recorded locally.
    if (first >= run->baseline.size()) {
        const QFuture<RestoreResetCompleteResponse> completed = m_restores.completeRestore(
            run->deviceId, run->start.restoreId, run->start.syncGenerationId);
        return continueOn(this, completed, [this, run](QFuture<RestoreResetCompleteResponse> done) {
            const QString generation = done.result().syncGenerationId;
            step("restore-completed");
            return completeLocally(run, generation);
        });
    }
    // Chunks are at most `baselineChunkSize` long. For example, 250 mutations go as 0–100, 100–200
    // and 200–250, and the call with 250 then completes.
    const size_t end = std::min(run->baseline.size(), first + baselineChunkSize);
    std::vector<SyncPushMutationRequest> chunk(run->baseline.begin() + qsizetype(first),
                                               run->baseline.begin() + qsizetype(end));
    const QFuture<std::vector<SyncPushMutationResult>> uploaded = m_restores.uploadBaseline(
        run->deviceId, chunk, run->start.restoreId, run->start.syncGenerationId);
    return continueOn(
        this, uploaded, [this, run, chunk, end](QFuture<std::vector<SyncPushMutationResult>> done) {
            const QFuture<void> recorded = m_worker.run(
                [account = run->accountId, chunk, results = done.result()](const StoreContext& db) {
                    // Results are matched to mutations by client mutation id, not by position.
                    QHash<QString, SyncPushMutationResult> byId;
                    for (const SyncPushMutationResult& result : results)
                        byId.insert(result.clientMutationId, result);
                    // A failure is stored and the lambda returns normally, so metadata already
                    // written for earlier mutations of the chunk is committed before the error is
                    // rethrown after the transaction.
                    std::exception_ptr failure;
                    db.connection().transaction([&] {
                        for (const SyncPushMutationRequest& mutation : chunk) {
                            const auto found = byId.constFind(mutation.clientMutationId);
                            // A mutation the response left out fails the chunk.
                            if (found == byId.constEnd()) {
                                failure = std::make_exception_ptr(RestoreResetStateException(
                                    u"restore baseline response omitted "_s +
                                    mutation.clientMutationId + u"."_s));
                                return;
                            }
                            // A permanent failure raises `RestoreBaselineRefusedException`, and
                            // any other unsuccessful status raises the general state exception.
                            // The message uses the error code when there is one, otherwise the
                            // status name.
                            if (found->status != SyncPushMutationResultStatus::success) {
                                const QString message =
                                    u"restore baseline failed for "_s + mutation.clientMutationId +
                                    u": "_s + found->errorCode.value_or(statusName(found->status));
                                failure =
                                    found->status == SyncPushMutationResultStatus::permanentFailure
                                        ? std::make_exception_ptr(
                                              RestoreBaselineRefusedException(message))
                                        : std::make_exception_ptr(
                                              RestoreResetStateException(message));
                                return;
                            }
                            // The row version the server resolved becomes the entity's last known
                            // server version.
                            writeSyncedMetadata(db, account, mutation.entityType, mutation.entityId,
                                                found->resolvedRowVersion);
                        }
                    });
                    if (failure)
                        std::rethrow_exception(failure);
                });
            return continueOn(this, recorded, [this, run, end](QFuture<void> written) {
                written.waitForFinished();
                step("chunk-recorded");
                // The next chunk is sent only after this one's results have been recorded.
                return uploadFrom(run, end);
            });
        });
}

QFuture<RestoreResetRunResult> RestoreResetService::completeLocally(std::shared_ptr<Run> run,
                                                                    const QString& generationId)
{
    const QString generation = generationId.trimmed();
    // A blank generation fails before anything is written, which leaves the lock and the marker in
    // place.
    if (generation.isEmpty())
        return QtFuture::makeExceptionalFuture<RestoreResetRunResult>(
            std::make_exception_ptr(RestoreResetStateException(
                u"restore reset completed without a sync generation id."_s)));
    const QFuture<void> recorded =
        m_worker.run([account = run->accountId, owner = run->marker.clientRestoreId,
                      generation](const StoreContext& db) {
            // The ready state with its generation and the lock release are written in one
            // transaction.
            db.connection().transaction([&] {
                SyncStateRepository(db).upsertSyncState(account, SyncBootstrapState::ready,
                                                        std::optional<QString>(generation));
                releaseLock(db, account, owner);
            });
        });
    return continueOn(this, recorded, [this, run, generation](QFuture<void> done) {
        done.waitForFinished();
        step("locally-completed");
        // The marker is finished and cleared only after that commit. If the run is interrupted
        // before the clear, the next run's `claimed` finds the ready state with this generation
        // and only finishes the marker.
        writeMarker(*run, {.phase = RestoreResetMarker::completed,
                           .restoreResetRequired = false,
                           .syncGenerationId = generation});
        m_markers.clear();
        step("marker-cleared");
        return RestoreResetRunResult{true, generation};
    });
}

} // namespace vellora
