#pragma once

#include <QFuture>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

template<typename T>
class QPromise;

namespace vellora {

// Runs tasks one at a time on its own thread, strictly in submission order. Unlike a
// single-thread QThreadPool, waiting on one of its futures never runs that task early on the
// waiting thread, so "finished" for a task means every earlier task has finished too.
class SerialExecutor
{
public:
    SerialExecutor();
    // Runs what is still queued, then stops the thread.
    ~SerialExecutor();
    SerialExecutor(const SerialExecutor&) = delete;
    SerialExecutor& operator=(const SerialExecutor&) = delete;

    // The future completes when the task has run and carries what it threw.
    QFuture<void> submit(std::function<void()> task);

private:
    struct Job;

    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::unique_ptr<Job>> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace vellora
