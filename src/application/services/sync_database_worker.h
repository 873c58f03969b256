#pragma once

#include "core/utils/worker_thread.h"
#include "infrastructure/repositories/store_context.h"

#include <QFuture>

#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace vellora {

class AppDatabase;
class Clock;

namespace sql {
class Connection;
class WorkerConnectionSource;
} // namespace sql

// The sync engine's database work, off the UI thread: one thread with a connection of its own,
// opened there at the first job, on which jobs run one at a time in the order they were given.
// A job receives the StoreContext of that connection and builds the stores it needs over it;
// each job is a few short transactions, so the UI thread's own writes never wait long.
class SyncDatabaseWorker
{
public:
    // Failure of a job given after stop(), or once the database is closed.
    class Stopped : public std::runtime_error
    {
    public:
        Stopped()
            : std::runtime_error("the sync database worker has stopped")
        {}
    };

    // `database` and `clock` must outlive the worker or, for the database, be closed only after
    // stop().
    SyncDatabaseWorker(AppDatabase& database, Clock& clock);
    ~SyncDatabaseWorker();
    SyncDatabaseWorker(const SyncDatabaseWorker&) = delete;
    SyncDatabaseWorker& operator=(const SyncDatabaseWorker&) = delete;

    // Runs `job(const StoreContext&)` on the worker after every job given before it. The future
    // carries its result or what it threw.
    template<typename Job>
    auto run(Job job) -> QFuture<std::invoke_result_t<Job&, const StoreContext&>>
    {
        return m_thread->submit(
            [state = m_state, job = std::move(job)]() mutable { return job(state->context()); });
    }

    // Drops the jobs not started (their futures end cancelled), waits for the running one and
    // closes the connection on the worker's thread. Later jobs fail with Stopped. Called before
    // the database closes; later calls do nothing.
    void stop();

private:
    // Lives on the worker's thread from the first job to stop().
    class State
    {
    public:
        State(AppDatabase& database, Clock& clock);
        ~State();
        const StoreContext& context();
        void close();

    private:
        AppDatabase& m_database;
        Clock& m_clock;
        std::shared_ptr<sql::WorkerConnectionSource> m_source;
        std::unique_ptr<sql::Connection> m_connection;
        std::unique_ptr<StoreContext> m_context;
        bool m_closed = false;
    };

    std::shared_ptr<State> m_state;
    bool m_stopped = false;
    // Declared last: joined before the state goes.
    std::unique_ptr<WorkerThread> m_thread;
};

} // namespace vellora
