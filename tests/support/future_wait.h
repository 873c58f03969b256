#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QFutureWatcher>
#include <QTimer>

#include <chrono>
#include <stdexcept>
#include <string>

namespace vellora::test {

// Runs the event loop until the future has finished. The deadline only guards against a hung
// test; no assertion depends on how long the wait took. The loop sleeps until an event comes
// (the watcher's notice of the end is one, so no end is missed): polling would take a core from
// the threads doing the work.
template<typename T>
void waitForFinished(const QFuture<T>& future)
{
    if (future.isFinished())
        return;
    QFutureWatcher<T> watcher;
    watcher.setFuture(future);
    // Only wakes the loop to look at the guard.
    QTimer heartbeat;
    heartbeat.start(std::chrono::milliseconds(500));
    const QDeadlineTimer guard(std::chrono::seconds(30));
    while (!future.isFinished()) {
        if (guard.hasExpired())
            throw std::runtime_error("future did not finish");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

template<typename T>
T awaitResult(const QFuture<T>& future)
{
    waitForFinished(future);
    return future.result();
}

// Waits for the future and gives the text of what it failed with, or "no failure".
template<typename T>
std::string failureText(const QFuture<T>& future)
{
    waitForFinished(future);
    try {
        QFuture<T>(future).waitForFinished();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no failure";
}

// Runs the event loop until `condition` holds. False when it still does not hold after
// `guard`, which only keeps a hung test from hanging the run: callers assert on the result.
template<typename Condition>
[[nodiscard]] bool waitUntil(Condition condition,
                             std::chrono::milliseconds guard = std::chrono::seconds(30))
{
    const QDeadlineTimer deadline(guard);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs queued calls, continuations and deferred deletions that are already due.
inline void drainEvents()
{
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace vellora::test
