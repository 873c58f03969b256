/*
 * Gathers the storage scope's services for a library wipe, counts the outbox entries not yet
 * accepted by the server, and releases a library from its account. releaseLibraryFromAccount
 * starts the wipe, then on the context's thread turns its outcome into the returned future: a
 * success becomes a ready future, while a failure first clears the local session and then fails
 * with the wipe's own error.
 */
#include "app/library_account_release.h"

#include "app/app_scope.h"
#include "app/storage_scope.h"
#include "application/services/auth_session_manager.h"
#include "core/logging/app_logger.h"
#include "core/utils/captured_failure.h"
#include "core/utils/future_watch.h"
#include "infrastructure/repositories/pending_mutation_repository.h"
#include "infrastructure/repositories/store_context.h"

#include <memory>

namespace vellora {

LocalLibraryWipeCollaborators libraryWipeCollaborators(StorageScope& storage)
{
    return {
        .worker = storage.syncDatabaseWorker(),
        .session = storage.authSessionManager(),
        .binding = storage.librarySyncBinding(),
        .deviceIds = storage.deviceIdProvider(),
        .operations = storage.libraryOperations(),
        .guard = storage.destructiveOperationGuard(),
    };
}

int unsyncedLocalChangeCount(StorageScope& storage)
{
    try {
        const PendingMutationRepository outbox(
            StoreContext(storage.database(), storage.app().clock()));
        // Waiting and refused entries are added: 3 waiting and 1 refused count 4.
        return outbox.countPendingMutations() + outbox.countFailedMutations();
    } catch (...) {
        storage.logger().warning(
            QStringLiteral("unsynced local changes could not be counted"), LogCategory::sync,
            {{QStringLiteral("error"), CapturedFailure(std::current_exception()).text()}});
        // Any failure, whether in building the repository or in either count, gives 0 after the
        // warning.
        return 0;
    }
}

QFuture<void> releaseLibraryFromAccount(StorageScope& storage, QObject* context)
{
    // Shared so that the service lives on in the continuation's capture until the wipe has ended.
    auto wipe =
        std::make_shared<LocalSyncAccountDataWipeService>(libraryWipeCollaborators(storage));
    const QFuture<LocalSyncAccountDataWipeResult> released =
        startedFuture<LocalSyncAccountDataWipeResult>([&] { return wipe->wipe(); });
    AuthSessionManager& session = storage.authSessionManager();
    return continueOn(
        context, released, [wipe, context, &session](QFuture<LocalSyncAccountDataWipeResult> done) {
            try {
                // On a finished future this rethrows the wipe's exception, which sends a refusal
                // into the catch.
                done.waitForFinished();
                return QtFuture::makeReadyFuture();
            } catch (...) {
                // The account is going whatever held the library: this device
                // must not stay signed in to it.
                const std::exception_ptr refused = std::current_exception();
                // The session is cleared first and the refusal is rethrown only afterwards,
                // whatever the clearing returns, so the returned future fails with the wipe's
                // error rather than the session's.
                return continueOn(context, session.clearLocalSession(),
                                  [refused](QFuture<void>) { std::rethrow_exception(refused); });
            }
        });
}

} // namespace vellora
