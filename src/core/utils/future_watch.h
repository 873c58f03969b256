#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace vellora {

// Calls `onFinished(future)` on `context`'s thread once `future` has finished (with a result, a
// failure or cancelled), unless `context` is destroyed first: then nothing is called. Prefer it
// to `QFuture::then(context, …)` and `onFailed(context, …)`, which in Qt 6.4 assert when the
// context dies before the future finishes. Call it on `context`'s thread.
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

// The result of a finished future, or nothing when it was cancelled; rethrows what it failed
// with.
template<typename T>
std::optional<T> resultOf(QFuture<T> finished)
{
    finished.waitForFinished(); // finished: only rethrows
    if (finished.resultCount() == 0)
        return std::nullopt;
    return finished.result();
}

// Calls `start` and gives its future, or a future failed with what `start` threw at once, so
// that a caller handles both ways of failing in one place.
template<typename T, typename Start>
QFuture<T> startedFuture(Start start)
{
    try {
        return start();
    } catch (...) {
        return QtFuture::makeExceptionalFuture<T>(std::current_exception());
    }
}

namespace detail {

template<typename T>
struct Continued
{
    using Value = T;
    static constexpr bool isFuture = false;
};

template<typename T>
struct Continued<QFuture<T>>
{
    using Value = T;
    static constexpr bool isFuture = true;
};

// Settles `promise` as `finished` ended: with its result, its failure or cancelled.
template<typename T>
void settleFrom(QPromise<T>& promise, QFuture<T> finished)
{
    try {
        if constexpr (std::is_void_v<T>) {
            finished.waitForFinished();
            if (finished.isCanceled())
                promise.future().cancel();
        } else if (std::optional<T> value = resultOf(finished)) {
            promise.addResult(std::move(*value));
        } else {
            promise.future().cancel();
        }
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
}

} // namespace detail

// A continuation bound to a context: calls `next(future)` on `context`'s thread once `future` has
// finished, however it ended, and hands back a future of what `next` returns. When `next`
// returns a QFuture, the returned future follows that one (on the same context). What `next`
// throws fails the returned future. When `context` is destroyed first, `next` is not called and
// the returned future ends cancelled. Call it on `context`'s thread.
template<typename T, typename Next>
auto continueOn(QObject* context, const QFuture<T>& future, Next next)
    -> QFuture<typename detail::Continued<std::invoke_result_t<Next&, QFuture<T>>>::Value>
{
    using Continued = detail::Continued<std::invoke_result_t<Next&, QFuture<T>>>;
    using Value = typename Continued::Value;
    // Held by the callbacks only: when the context takes them down, the promise dies unfinished,
    // which cancels its future.
    auto promise = std::make_shared<QPromise<Value>>();
    promise->start();
    QFuture<Value> continued = promise->future();
    whenFinished(context, future,
                 [context, promise, next = std::move(next)](QFuture<T> finished) mutable {
                     try {
                         if constexpr (Continued::isFuture) {
                             whenFinished(context, next(std::move(finished)),
                                          [promise](QFuture<Value> inner) {
                                              detail::settleFrom(*promise, std::move(inner));
                                          });
                             return;
                         } else if constexpr (std::is_void_v<Value>) {
                             next(std::move(finished));
                         } else {
                             promise->addResult(next(std::move(finished)));
                         }
                     } catch (...) {
                         promise->setException(std::current_exception());
                     }
                     promise->finish();
                 });
    return continued;
}

} // namespace vellora
