#pragma once

#include <QFuture>
#include <QPromise>
#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

class QThread;

namespace vellora {

// The one way to run work on a thread of its own: jobs run one at a time on the worker's thread,
// strictly in submission order, and each submission hands back a QFuture for the job's result or
// what it threw. Unlike a QThreadPool task, a job that has not started yet is never run early on
// a thread that waits for its future, so "finished" for a job means every earlier job has
// finished too, and the work stays off the waiting (often the UI) thread.
class WorkerThread
{
public:
    // `name` names the thread for debuggers and crash reports.
    explicit WorkerThread(const QString& name);
    // Runs what is still queued, then joins the thread.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    template<typename Job>
    auto submit(Job job) -> QFuture<std::invoke_result_t<Job&>>
    {
        using Result = std::invoke_result_t<Job&>;
        auto task = std::make_unique<TypedTask<Job, Result>>(std::move(job));
        QFuture<Result> future = task->promise.future();
        enqueue(std::move(task));
        return future;
    }

    // Drops the jobs that have not started; their futures finish cancelled, without a result.
    // The job that is running goes on.
    void cancelPending();

    // True on the worker's own thread.
    bool isCurrentThread() const;

private:
    // A task destroyed without running cancels its future (QPromise does so when it dies
    // unfinished).
    struct Task
    {
        virtual ~Task() = default;
        virtual void run() = 0;
    };

    template<typename Job, typename Result>
    struct TypedTask final : Task
    {
        explicit TypedTask(Job&& body)
            : job(std::move(body))
        {
            promise.start();
        }

        void run() override
        {
            try {
                if constexpr (std::is_void_v<Result>)
                    job();
                else
                    promise.addResult(job());
            } catch (...) {
                promise.setException(std::current_exception());
            }
            promise.finish();
        }

        Job job;
        QPromise<Result> promise;
    };

    void enqueue(std::unique_ptr<Task> task);
    void runQueue();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::unique_ptr<Task>> m_queue;
    bool m_stopping = false;
    std::unique_ptr<QThread> m_thread;
};

} // namespace vellora
