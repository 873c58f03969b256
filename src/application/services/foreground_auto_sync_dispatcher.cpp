/*
 * Completes at once: the returned future is already finished and starts nothing.
 */
#include "application/services/foreground_auto_sync_dispatcher.h"

#include <QPromise>

namespace vellora {

QFuture<void> DisabledForegroundAutoSyncDispatcher::flushNowIfNeeded()
{
    QPromise<void> done;
    done.start();
    done.finish();
    return done.future();
}

} // namespace vellora
