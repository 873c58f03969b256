/*
 * Runs the two library wipes as jobs on the library operation queue, each checking the
 * destructive-operation guard first. The account data wipe clears the session, then the device id
 * and the bookkeeping rows, then rechecks the binding. The whole-library wipe either deletes the
 * rows and the bookkeeping in one transaction and rechecks, or runs the account data wipe first
 * and then deletes the rows alone. `thenInOperation` runs each continuation through the same
 * operation context rather than as a new job.
 */
#include "application/services/local_library_wipe_services.h"

#include "application/services/auth_session_manager.h"
#include "application/services/library_operation_coordinator.h"
#include "application/services/library_sync_binding_controller.h"
#include "application/services/local_library_destructive_operation_guard.h"
#include "application/services/sync_database_worker.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/preferences/sync_device_id_provider.h"
#include "infrastructure/repositories/store_context.h"
#include "infrastructure/storage/local_delete_purge_service.h"

#include "core/utils/future_watch.h"

namespace vellora {
namespace {

const QString accountDataWipeLabel = QStringLiteral("Local sync account data wipe");

// Runs `next(value)` inside the queued operation once `future` succeeded; its failure goes on.
template<typename T, typename Next>
auto thenInOperation(LibraryOperationCoordinator& operations,
                     const LibraryOperationContext& operation, const QFuture<T>& future, Next next)
{
    // `operation` is copied and `next` moved into the continuation, since both must live until the
    // future finishes. In the void case, the wait makes a failure rethrow before `next` runs.
    return continueOn(&operations, future, [operation, next = std::move(next)](QFuture<T> done) {
        return operation.run([&] {
            if constexpr (std::is_void_v<T>) {
                done.waitForFinished();
                return next();
            } else {
                return next(done.result());
            }
        });
    });
}

// Deletes the content, schedules every stored file for deletion and seeds the default project
// in one transaction; with `withBookkeeping` the sync bookkeeping goes in it too. The files are
// deleted after the commit.
QFuture<void> wipeLibraryRows(SyncDatabaseWorker& worker,
                              const AttachmentStorageService& attachments, bool withBookkeeping,
                              const LocalWholeDatabaseWipeService::StepObserver& observe)
{
    // A null observer becomes a no-op here, so the worker code calls `step` unconditionally.
    const auto step = [observe](std::string_view name) {
        if (observe)
            observe(name);
    };
    return worker.run([&attachments, withBookkeeping, step](const StoreContext& context) {
        LocalDeletePurgeService purge(context, attachments, [](const QString&) {});
        context.connection().transaction([&] {
            // Scheduled inside the transaction, so a failed transaction schedules no clean-up and
            // removes no file.
            purge.scheduleAllAttachmentCleanupInCurrentTransaction();
            if (withBookkeeping)
                library_wipe::deleteSyncBookkeepingInCurrentTransaction(context);
            library_wipe::deleteContentInCurrentTransaction(context);
            // Seeding after the delete, in the same commit, leaves the default project as the only
            // row.
            library_wipe::seedDefaultProjectInCurrentTransaction(context);
            step("rows-deleted");
        });
        step("committed");
        // Files are removed only after the commit, so an interruption before it leaves every file
        // in place.
        purge.cleanupAttachmentFiles();
    });
}

} // namespace

LocalSyncAccountDataWipeService::LocalSyncAccountDataWipeService(
    const LocalLibraryWipeCollaborators& collaborators)
    : m_collaborators(collaborators)
{}

QFuture<LocalSyncAccountDataWipeResult> LocalSyncAccountDataWipeService::wipe()
{
    // The struct holds references, so copying it into the job shares the same services rather than
    // copying them.
    const LocalLibraryWipeCollaborators c = m_collaborators;
    return c.operations.enqueue([c](const LibraryOperationContext& operation) {
        // The guard runs inside the queued job before anything is cleared, so a refused wipe
        // throws and changes nothing.
        c.guard.assertCanReplaceLocalLibrary(accountDataWipeLabel);
        const QFuture<void> signedOut = c.session.clearLocalSession();
        const QFuture<LocalSyncAccountDataWipeResult> deleted =
            thenInOperation(c.operations, operation, signedOut, [c] {
                // Runs only after the session clear succeeded. The bookkeeping delete's return
                // value becomes the wipe's result.
                c.deviceIds.clearStoredDeviceId();
                return c.worker.run([](const StoreContext& context) {
                    return context.connection().transaction([&] {
                        return library_wipe::deleteSyncBookkeepingInCurrentTransaction(context);
                    });
                });
            });
        return thenInOperation(c.operations, operation, deleted,
                               [c](LocalSyncAccountDataWipeResult result) {
                                   // The recheck reloads from the emptied bookkeeping. If it
                                   // fails, `waitForFinished` rethrows and the failure replaces
                                   // the result.
                                   return continueOn(&c.operations, c.binding.recheck(),
                                                     [result](QFuture<void> checked) {
                                                         checked.waitForFinished();
                                                         return result;
                                                     });
                               });
    });
}

LocalWholeDatabaseWipeService::LocalWholeDatabaseWipeService(
    const LocalLibraryWipeCollaborators& collaborators, const AttachmentStorageService& attachments,
    StepObserver observe)
    : m_collaborators(collaborators)
    , m_attachments(attachments)
    , m_observe(std::move(observe))
{}

QFuture<void> LocalWholeDatabaseWipeService::wipe(bool preserveAuthenticatedSession)
{
    const LocalLibraryWipeCollaborators c = m_collaborators;
    const AttachmentStorageService& attachments = m_attachments;
    return c.operations.enqueue([c, &attachments, preserveAuthenticatedSession,
                                 observe = m_observe](const LibraryOperationContext& operation) {
        c.guard.assertCanReplaceLocalLibrary(operationLabel);
        // With the session kept, the bookkeeping is deleted in the same transaction as the
        // content.
        if (preserveAuthenticatedSession) {
            const QFuture<void> wiped = wipeLibraryRows(c.worker, attachments, true, observe);
            return thenInOperation(c.operations, operation, wiped,
                                   [c] { return c.binding.recheck(); });
        }
        // Queued from inside this operation, the account data wipe runs at once.
        const QFuture<LocalSyncAccountDataWipeResult> forgotten =
            LocalSyncAccountDataWipeService(c).wipe();
        // The account data wipe already deleted the bookkeeping and rechecked the binding, so the
        // rows go without it and its result is ignored.
        return thenInOperation(c.operations, operation, forgotten,
                               [c, &attachments, observe](const LocalSyncAccountDataWipeResult&) {
                                   return wipeLibraryRows(c.worker, attachments, false, observe);
                               });
    });
}

} // namespace vellora
