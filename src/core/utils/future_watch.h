#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <utility>

namespace vellora {

// Calls `onFinished(future)` on `context`'s thread once `future` has finished (with a result, a
// failure or cancelled), unless `context` is destroyed first: then nothing is called. Prefer it
// to `QFuture::then(context, …)` and `onFailed(context, …)`, which in Qt 6.4 assert when the
// context dies before the future finishes.
template<typename T, typename Callback>
void whenFinished(QObject* context, const QFuture<T>& future, Callback onFinished)
{
    // Owned by the context, so it dies with it, and with it the callback.
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, onFinished = std::move(onFinished)]() mutable {
                         watcher->deleteLater();
                         onFinished(watcher->future());
                     });
    watcher->setFuture(future);
}

} // namespace vellora
