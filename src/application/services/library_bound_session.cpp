/*
 * Chains the session restore, the binding restore and the binding of an unbound library, strictly
 * in that order, so the binding step sees the restored session. Each step waits on the one before
 * it, and a failure anywhere ends the chain with that failure.
 */
#include "application/services/library_bound_session.h"

#include "application/services/auth_session_manager.h"
#include "application/services/library_sync_binding_controller.h"
#include "core/utils/future_watch.h"

namespace vellora {

QFuture<void> loadLibraryBoundSession(AuthSessionManager& session,
                                      LibrarySyncBindingController& binding)
{
    LibrarySyncBindingController* const controller = &binding;
    return continueOn(controller, session.restore(), [controller](QFuture<void> restored) {
        restored.waitForFinished(); // finished: only rethrows
        return continueOn(controller, controller->restore(), [controller](QFuture<void> loaded) {
            loaded.waitForFinished();
            // Its future becomes the result of the whole chain.
            return controller->ensureBoundToCurrentSessionIfNeeded();
        });
    });
}

} // namespace vellora
