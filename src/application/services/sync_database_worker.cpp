/*
 * Runs sync database jobs on one dedicated thread. The first job lazily opens its connection and
 * store context, and stop() tears them down there. Each queued job holds the shared State, so the
 * State lives until its last job ends.
 */
#include "application/services/sync_database_worker.h"

#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql/connection.h"

using namespace Qt::StringLiterals;

namespace vellora {

SyncDatabaseWorker::State::State(AppDatabase& database, Clock& clock)
    : m_database(database)
    , m_clock(clock)
    , m_source(database.workerConnectionSource())
{}

SyncDatabaseWorker::State::~State() = default;

const StoreContext& SyncDatabaseWorker::State::context()
{
    // Once closed, or when the database no longer offers a worker connection, every later job
    // releases the connection and throws Stopped.
    if (m_closed || !m_source->isAvailable()) {
        close();
        throw Stopped();
    }
    // The connection is opened on the worker's thread, by whichever job runs first.
    if (!m_context) {
        m_connection = m_source->open();
        m_context = std::make_unique<StoreContext>(m_database, *m_connection, m_clock);
    }
    return *m_context;
}

void SyncDatabaseWorker::State::close()
{
    m_closed = true;
    m_context.reset();
    m_connection.reset();
}

SyncDatabaseWorker::SyncDatabaseWorker(AppDatabase& database, Clock& clock)
    : m_state(std::make_shared<State>(database, clock))
    , m_thread(std::make_unique<WorkerThread>(u"vellora-sync-db"_s))
{}

SyncDatabaseWorker::~SyncDatabaseWorker()
{
    stop();
}

void SyncDatabaseWorker::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    // Cancelling first keeps queued jobs from running ahead of the close job.
    m_thread->cancelPending();
    // Jobs run in order: once the close has run, so has the job that was running.
    m_thread->submit([state = m_state] { state->close(); }).waitForFinished();
}

} // namespace vellora
