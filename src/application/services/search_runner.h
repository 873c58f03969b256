#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class QObject;
class QThread;

namespace vellora {

class SearchTaskCache;

namespace sql {
class Connection;
class Database;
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
    virtual void start(QObject* receiver, Search search) = 0;
};

// One worker thread with its own connection to the library; searches queue up on it.
class WorkerSearchRunner final : public SearchRunner
{
public:
    explicit WorkerSearchRunner(sql::Database& database);
    // Waits for the search that is running; the queued ones are dropped.
    ~WorkerSearchRunner() override;

    void start(QObject* receiver, Search search) override;

private:
    class Worker;

    std::unique_ptr<QThread> m_thread;
    Worker* m_worker = nullptr; // lives on m_thread, deleted when it finishes
};

} // namespace vellora
