#include "application/services/search_runner.h"

#include "core/logging/app_logger.h"
#include "core/utils/future_watch.h"
#include "infrastructure/database/sql/database.h"
#include "infrastructure/repositories/search_repository.h"

#include <QObject>

using namespace Qt::StringLiterals;

namespace vellora {

// What searches see on the worker thread: the connection, opened there at first use and closed
// there, and the task cache that goes with it (made and destroyed on the database's thread,
// with the runner).
class WorkerSearchRunner::Context final : public SearchWorkerContext
{
public:
    explicit Context(sql::Database& database)
        : m_source(database.workerConnectionSource())
        , m_taskCache(database)
    {}

    sql::Connection& connection() override
    {
        if (!m_connection)
            m_connection = m_source->open();
        return *m_connection;
    }

    SearchTaskCache& taskCache() override { return m_taskCache; }

    // False once the database is closed or gone; the connection is let go then.
    bool stillUsable()
    {
        if (m_source->isAvailable())
            return true;
        closeConnection();
        return false;
    }

    void closeConnection() { m_connection.reset(); }

private:
    std::shared_ptr<sql::WorkerConnectionSource> m_source;
    std::unique_ptr<sql::Connection> m_connection;
    SearchTaskCache m_taskCache;
};

WorkerSearchRunner::WorkerSearchRunner(sql::Database& database)
    : m_database(&database)
    , m_context(std::make_unique<Context>(database))
    , m_worker(u"vellora-search"_s)
{}

WorkerSearchRunner::~WorkerSearchRunner()
{
    m_worker.cancelPending();
    m_worker.submit([context = m_context.get()] { context->closeConnection(); });
}

void WorkerSearchRunner::start(QObject* receiver, Search search)
{
    if (!m_database)
        return;
    const QFuture<Apply> answer =
        m_worker.submit([context = m_context.get(), search = std::move(search)]() -> Apply {
            if (!context->stillUsable())
                return {};
            try {
                return search(*context);
            } catch (const std::exception& error) {
                AppLogger::instance().warning(u"search worker task failed"_s, LogCategory::app, {},
                                              QString::fromUtf8(error.what()));
                return {};
            }
        });
    whenFinished(receiver, answer, [database = m_database](QFuture<Apply> finished) {
        // A search that finished just before the database went answers nothing.
        if (!database)
            return;
        finished.waitForFinished(); // finished: only rethrows
        if (finished.resultCount() == 0)
            return;
        // Taken out of the future, not copied: a copy left there would hold the answer's hits
        // until the future goes, and free them here after the answer has passed them on.
        if (const Apply apply = finished.takeResult())
            apply();
    });
}

void WorkerSearchRunner::release(std::shared_ptr<const void> owned)
{
    m_worker.submit([owned = std::move(owned)]() mutable { owned.reset(); });
}

} // namespace vellora
