/*
 * Runs submitted tasks one by one on a single worker thread, in submission order. submit pairs
 * each task with a started QPromise in a heap Job, queues it under the mutex and wakes the worker.
 * run takes jobs under the lock but runs them outside it. The destructor sets m_stopping and
 * joins.
 */
#include "core/logging/serial_executor.h"

#include <QPromise>

#include <exception>
#include <utility>

namespace vellora {

struct SerialExecutor::Job
{
    std::function<void()> task;
    QPromise<void> promise;
};

SerialExecutor::SerialExecutor()
    : m_thread([this] { run(); })
{}

SerialExecutor::~SerialExecutor()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

QFuture<void> SerialExecutor::submit(std::function<void()> task)
{
    auto job = std::make_unique<Job>();
    job->task = std::move(task);
    job->promise.start();
    QFuture<void> future = job->promise.future();
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
    return future;
}

void SerialExecutor::run()
{
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // The wait predicate makes an empty queue here mean stopping was set, so jobs queued
            // before destruction still run first.
            if (m_queue.empty())
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        try {
            job->task();
        } catch (...) {
            job->promise.setException(std::current_exception());
        }
        job->promise.finish();
    }
}

} // namespace vellora
