#pragma once

#include "core/utils/worker_thread.h"

#include <QPointer>

#include <functional>
#include <memory>

class QObject;

namespace vellora {

class SearchTaskCache;

namespace sql {
class Connection;
class Database;
class WorkerConnectionSource;
} // namespace sql

// What a search sees of the place it runs in.
class SearchWorkerContext
{
public:
    virtual ~SearchWorkerContext() = default;
    // The connection searches read through, opened at first use; throws when the library
    // cannot be opened.
    virtual sql::Connection& connection() = 0;
    // What searches on that connection keep between runs.
    virtual SearchTaskCache& taskCache() = 0;
};

// Runs searches away from the thread that asks for them, so that typing never waits for a
// query.
class SearchRunner
{
public:
    // What a finished search hands back, run on the receiver's thread.
    using Apply = std::function<void()>;
    using Search = std::function<Apply(SearchWorkerContext&)>;

    virtual ~SearchRunner() = default;

    // Runs `search`, then what it returned (when anything) on `receiver`'s thread, unless the
    // receiver is gone by then. Searches run one at a time, in the order they were started.
    // Called on the receiver's thread.
    virtual void start(QObject* receiver, Search search) = 0;

    // Lets `owned` go where searches run: an answer to a common word holds tens of thousands of
    // hits, and freeing them on the receiver's thread stalls it as long as a frame or more. A
    // runner without a thread of its own lets it go at once. Called on the receiver's thread.
    virtual void release(std::shared_ptr<const void> owned) { owned.reset(); }
};

// One worker thread with its own connection to the library; searches queue up on it. Once the
// database is destroyed it runs and applies nothing more.
class WorkerSearchRunner final : public SearchRunner
{
public:
    explicit WorkerSearchRunner(sql::Database& database);
    // Waits for the search that is running; the queued ones are dropped.
    ~WorkerSearchRunner() override;

    void start(QObject* receiver, Search search) override;
    // In turn after the searches started before it.
    void release(std::shared_ptr<const void> owned) override;

private:
    class Context;

    QPointer<sql::Database> m_database;
    // Used on the worker thread only.
    std::unique_ptr<Context> m_context;
    // Declared last: stopped before the context goes.
    WorkerThread m_worker;
};

} // namespace vellora
