#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <exception>
#include <memory>
#include <type_traits>

namespace vellora {

namespace sync_activity_detail {
template<typename Future>
struct FutureValue;
template<typename T>
struct FutureValue<QFuture<T>>
{
    using type = T;
};
} // namespace sync_activity_detail

// Counts the sync operations in progress, so that views can show activity while any sync is
// queued or running. Listeners hear `changed()` only when the controller turns busy or idle;
// operations that start or end inside a busy period notify nobody.
class SyncActivityController final : public QObject
{
    Q_OBJECT

public:
    explicit SyncActivityController(QObject* parent = nullptr);

    int activeCount() const { return m_activeCount; }
    bool isSyncing() const { return m_activeCount > 0; }
    bool isDisposed() const { return m_disposed; }

    // Calls `operation` and counts it as running until the future it returned has finished. The
    // returned future follows the operation's (its value, failure or cancellation) and finishes
    // only after the count was lowered, so its listeners already see the lower count. An
    // operation that throws before returning a future is uncounted at once and its failure is
    // handed back as a failed future. Once disposed, the operation runs uncounted and its
    // future comes back unchanged.
    template<typename Operation>
    auto track(Operation operation) -> std::invoke_result_t<Operation&>;

    // From now on operations are neither counted nor reported, and listeners hear nothing more.
    void dispose();

signals:
    void changed();

private:
    void increment();
    void decrement();

    int m_activeCount = 0;
    bool m_disposed = false;
};

template<typename Operation>
auto SyncActivityController::track(Operation operation) -> std::invoke_result_t<Operation&>
{
    using Future = std::invoke_result_t<Operation&>;
    using Value = typename sync_activity_detail::FutureValue<Future>::type;
    if (m_disposed)
        return operation();

    increment();
    Future started;
    try {
        started = operation();
    } catch (...) {
        decrement();
        QPromise<Value> failed;
        failed.start();
        failed.setException(std::current_exception());
        failed.finish();
        return failed.future();
    }

    auto promise = std::make_shared<QPromise<Value>>();
    promise->start();
    Future tracked = promise->future();
    // The watcher belongs to nobody: the count must come down and the caller must hear the
    // outcome even when the controller is gone first.
    auto* watcher = new QFutureWatcher<Value>();
    QPointer<SyncActivityController> self(this);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, self, promise] {
        watcher->deleteLater();
        if (self)
            self->decrement();
        QFuture<Value> finished = watcher->future();
        try {
            finished.waitForFinished(); // finished: only rethrows
            if constexpr (std::is_void_v<Value>) {
                if (finished.isCanceled())
                    promise->future().cancel();
            } else if (finished.resultCount() > 0) {
                promise->addResult(finished.result());
            } else {
                promise->future().cancel();
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    watcher->setFuture(started);
    return tracked;
}

} // namespace vellora
