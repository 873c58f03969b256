#include "application/services/search_runner.h"

#include "core/logging/app_logger.h"
#include "infrastructure/database/sql/database.h"
#include "infrastructure/repositories/search_repository.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

using namespace Qt::StringLiterals;

namespace vellora {

// Lives on the runner's thread; owns the connection, which is opened, used and closed there.
class WorkerSearchRunner::Worker final : public QObject, public SearchWorkerContext
{
public:
    explicit Worker(sql::Database& database)
        : m_database(database)
    {}

    sql::Connection& connection() override
    {
        if (!m_connection)
            m_connection = m_database.openWorkerConnection();
        return *m_connection;
    }

    SearchTaskCache& taskCache() override { return m_taskCache; }

    void closeConnection() { m_connection.reset(); }

private:
    sql::Database& m_database;
    std::unique_ptr<sql::Connection> m_connection;
    SearchTaskCache m_taskCache;
};

WorkerSearchRunner::WorkerSearchRunner(sql::Database& database)
    : m_thread(std::make_unique<QThread>())
    , m_worker(new Worker(database))
{
    m_thread->setObjectName(u"vellora-search"_s);
    m_worker->moveToThread(m_thread.get());
    // Emitted on the worker thread itself: the connection is closed by the thread that used it.
    QObject::connect(
        m_thread.get(), &QThread::finished, m_worker,
        [worker = m_worker] {
            worker->closeConnection();
            delete worker;
        },
        Qt::DirectConnection);
    m_thread->start();
}

WorkerSearchRunner::~WorkerSearchRunner()
{
    m_thread->quit();
    m_thread->wait();
}

void WorkerSearchRunner::start(QObject* receiver, Search search)
{
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, receiver, search = std::move(search)] {
            Apply apply;
            try {
                apply = search(*worker);
            } catch (const std::exception& error) {
                AppLogger::instance().warning(u"search worker task failed"_s, LogCategory::app, {},
                                              QString::fromUtf8(error.what()));
            }
            if (!apply)
                return;
            // The receiver's owner destroys this runner before the receiver, and that waits
            // for the running search: the receiver outlives this call.
            QMetaObject::invokeMethod(receiver, std::move(apply), Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

} // namespace vellora
