#include "infrastructure/database/sql/worker_watched_query.h"

#include "core/utils/future_watch.h"

#include <atomic>
#include <mutex>

namespace vellora::sql {

// The query as its queued runs see it. A run holds `running` while it checks and runs, so the
// owner's destructor, which takes it too, waits for a run in progress and then stops the rest.
struct WorkerWatchedQueryBase::Shared
{
    explicit Shared(Runner query)
        : runner(std::move(query))
    {}

    std::mutex running;
    Runner runner;                   // emptied when the owner is destroyed
    std::atomic<quint64> latest = 0; // the generation asked for last
};

WorkerWatchedQueryBase::WorkerWatchedQueryBase(Database& database, TableSet tables, Runner runner,
                                               QObject* parent)
    : QObject(parent)
    , m_database(&database)
    , m_tables(std::move(tables))
    , m_shared(std::make_shared<Shared>(std::move(runner)))
{
    database.checkTables(m_tables);
    connect(&database, &Database::changed, this, &WorkerWatchedQueryBase::onChanged);
}

WorkerWatchedQueryBase::~WorkerWatchedQueryBase()
{
    const std::lock_guard lock(m_shared->running);
    m_shared->latest = 0;
    m_shared->runner = nullptr;
}

void WorkerWatchedQueryBase::refresh()
{
    if (!m_database)
        return;
    const quint64 generation = ++m_generation;
    m_shared->latest = generation;
    const QFuture<std::shared_ptr<void>> answer = m_database->runOnWorker(
        [shared = m_shared, generation, request = nextRequest()](Connection& connection) {
            const std::lock_guard lock(shared->running);
            // A newer request waits behind this one (or the owner is gone): skipped.
            if (generation != shared->latest)
                return std::shared_ptr<void>();
            return shared->runner(connection, request);
        });
    whenFinished(this, answer, [this, generation](const QFuture<std::shared_ptr<void>>& finished) {
        deliver(generation, finished);
    });
}

void WorkerWatchedQueryBase::onChanged(const ChangeNotice& notice)
{
    if (wants(notice))
        refresh();
}

void WorkerWatchedQueryBase::deliver(quint64 generation,
                                     const QFuture<std::shared_ptr<void>>& answer)
{
    // Gone database: whatever was on its way answers nothing. Overtaken: a newer run is coming.
    if (!m_database || generation != m_generation)
        return;
    std::shared_ptr<void> result;
    try {
        // Nothing: dropped unrun. Empty: skipped, overtaken on the worker.
        result = resultOf(answer).value_or(nullptr);
    } catch (const std::exception& error) {
        emit failed(QString::fromUtf8(error.what()));
        return;
    }
    if (result && accept(std::move(result)))
        emit resultChanged();
}

} // namespace vellora::sql

#include "moc_worker_watched_query.cpp"
