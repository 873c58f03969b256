/*
 * Runs queued tasks one at a time on a single QThread. enqueue and cancelPending change the deque
 * under m_mutex, and runQueue takes tasks from its front. The destructor sets m_stopping under the
 * same lock, wakes the worker and joins it.
 */
#include "core/utils/worker_thread.h"

#include <QThread>

namespace vellora {

WorkerThread::WorkerThread(const QString& name)
    : m_thread(QThread::create([this] { runQueue(); }))
{
    m_thread->setObjectName(name);
    m_thread->start();
}

WorkerThread::~WorkerThread()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread->wait();
}

void WorkerThread::enqueue(std::unique_ptr<Task> task)
{
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void WorkerThread::cancelPending()
{
    std::deque<std::unique_ptr<Task>> dropped;
    {
        const std::lock_guard lock(m_mutex);
        dropped.swap(m_queue);
    }
    // Destroyed outside the lock: a dropped job's captures may take their time to go.
}

bool WorkerThread::isCurrentThread() const
{
    return QThread::currentThread() == m_thread.get();
}

void WorkerThread::runQueue()
{
    for (;;) {
        std::unique_ptr<Task> task;
        {
            std::unique_lock lock(m_mutex);
            // The wait ends on a stop or on work, but the thread returns only when the queue is
            // empty. So after stopping is set, the tasks still queued run before the thread exits.
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // The task runs outside the lock, so enqueue and cancelPending on other threads are not
        // held up by a long job.
        task->run();
    }
}

} // namespace vellora
