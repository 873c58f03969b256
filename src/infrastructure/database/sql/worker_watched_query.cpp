#include "infrastructure/database/sql/worker_watched_query.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace vellora::sql {

// Owns the worker's connection; runs on the worker thread only.
class WorkerWatchedQueryBase::Worker : public QObject
{
public:
    Worker(Database& database, Runner runner)
        : m_database(database)
        , m_runner(std::move(runner))
    {}

    void run(quint64 generation, const std::shared_ptr<std::atomic<quint64>>& latest,
             WorkerWatchedQueryBase* owner)
    {
        // A newer request waits behind this one: its run answers instead.
        if (generation != latest->load())
            return;
        std::shared_ptr<void> result;
        QString error;
        try {
            if (!m_connection)
                m_connection = m_database.openWorkerConnection();
            result = m_runner(*m_connection);
        } catch (const std::exception& failure) {
            error = QString::fromUtf8(failure.what());
        }
        // The owner joins this thread before it is destroyed, so it is alive here; the call is
        // dropped if it is destroyed before the call is delivered.
        QMetaObject::invokeMethod(
            owner,
            [owner, generation, result = std::move(result), error] {
                owner->deliver(generation, result, error);
            },
            Qt::QueuedConnection);
    }

private:
    Database& m_database;
    Runner m_runner;
    std::unique_ptr<Connection> m_connection;
};

WorkerWatchedQueryBase::WorkerWatchedQueryBase(Database& database, TableSet tables, Runner runner,
                                               QObject* parent)
    : QObject(parent)
    , m_tables(std::move(tables))
    , m_thread(std::make_unique<QThread>())
    , m_latest(std::make_shared<std::atomic<quint64>>(0))
{
    database.checkTables(m_tables);
    m_worker = new Worker(database, std::move(runner));
    m_worker->moveToThread(m_thread.get());
    // Deferred deletions still run once the worker's loop has stopped: the connection is
    // closed on the thread that used it.
    connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    connect(&database, &Database::tablesChanged, this, &WorkerWatchedQueryBase::onTablesChanged);
    m_thread->setObjectName(QStringLiteral("watched query"));
    m_thread->start();
}

WorkerWatchedQueryBase::~WorkerWatchedQueryBase()
{
    m_latest->store(0);
    m_thread->quit();
    m_thread->wait();
}

void WorkerWatchedQueryBase::refresh()
{
    const quint64 generation = ++m_generation;
    m_latest->store(generation);
    Worker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [worker, generation, latest = m_latest, owner = this] {
            worker->run(generation, latest, owner);
        },
        Qt::QueuedConnection);
}

void WorkerWatchedQueryBase::onTablesChanged(const TableSet& written)
{
    if (m_tables.intersects(written))
        refresh();
}

void WorkerWatchedQueryBase::deliver(quint64 generation, std::shared_ptr<void> result,
                                     const QString& error)
{
    if (generation != m_generation)
        return; // overtaken: a newer run is on its way
    if (!error.isEmpty()) {
        emit failed(error);
        return;
    }
    if (accept(std::move(result)))
        emit resultChanged();
}

} // namespace vellora::sql

#include "moc_worker_watched_query.cpp"
