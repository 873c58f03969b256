#include "infrastructure/database/sql/database.h"

#include "infrastructure/database/sql/sql_error.h"
#include "infrastructure/database/sql/write_stamps.h"

#include <QMetaObject>
#include <QThread>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace vellora::sql {

// Forwards writes from any thread to the database's thread. The database detaches it when it is
// destroyed, so a worker that outlives it publishes into nothing.
class Database::Sink final : public ChangeSink
{
public:
    Sink(Database* database, TableSet knownTables, QList<WritePropagation> propagation)
        : m_database(database)
        , m_knownTables(std::move(knownTables))
        , m_propagation(std::move(propagation))
    {}

    void check(const TableWrites& writes) const override
    {
        TableSet tables;
        for (const TableWrite& write : writes)
            tables.insert(write.table);
        checkKnown(m_knownTables, tables);
    }

    static void checkKnown(const TableSet& known, const TableSet& tables)
    {
        if (known.isEmpty())
            return;
        for (const TableId table : tables) {
            if (!known.contains(table)) {
                throw std::logic_error("no table named \"" + std::string(table.sqlName()) +
                                       "\" in this database");
            }
        }
    }

    std::uint64_t committing(const TableWrites& writes) override
    {
        return m_stamps.stampCommit(ChangeNotice(writes, m_propagation));
    }

    void commitEnded() override { m_stamps.commitEnded(); }

    void statementStarting() override { m_stamps.statementStarting(); }

    void statementEnded(const TableWrites& writes) override
    {
        m_stamps.statementEnded(ChangeNotice(writes, m_propagation));
    }

    std::optional<std::uint64_t> writeStampOf(TableId table, const QString& rowKey,
                                              const TableWrites& pending) const override
    {
        if (!pending.isEmpty()) {
            const ChangeNotice notice(pending, m_propagation);
            if (notice.touches(table)) {
                const std::optional<RowKeys> rows = notice.rowsOf(table);
                if (!rows || rows->contains(rowKey))
                    return std::nullopt;
            }
        }
        return m_stamps.stampOf(table, rowKey);
    }

    std::optional<std::uint64_t> latestSettledWriteStamp() const override
    {
        return m_stamps.latestSettled();
    }

    void publish(const TableWrites& writes) override
    {
        std::lock_guard lock(m_mutex);
        if (m_database == nullptr)
            return;
        Database* database = m_database;
        QMetaObject::invokeMethod(
            database, [database, writes] { database->deliver(writes); }, Qt::QueuedConnection);
    }

    void detach()
    {
        std::lock_guard lock(m_mutex);
        m_database = nullptr;
    }

private:
    std::mutex m_mutex;
    Database* m_database = nullptr;
    const TableSet m_knownTables;
    // A cascade writes the rows of the tables it reaches too.
    const QList<WritePropagation> m_propagation;
    WriteStamps m_stamps;
};

std::unique_ptr<Connection> WorkerConnectionSource::open()
{
    // Held while opening, so that the database cannot go away meanwhile.
    const std::lock_guard lock(m_mutex);
    if (m_database == nullptr)
        throw std::logic_error("the database is closed");
    return m_database->openWorkerConnection();
}

bool WorkerConnectionSource::isAvailable() const
{
    const std::lock_guard lock(m_mutex);
    return m_database != nullptr && !m_database->m_closed;
}

void WorkerConnectionSource::detach()
{
    const std::lock_guard lock(m_mutex);
    m_database = nullptr;
}

Database::Database(DatabaseOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_sink(std::make_shared<Sink>(this, m_options.tables, m_options.writePropagation))
    , m_source(new WorkerConnectionSource(this))
{}

Database::~Database()
{
    m_sink->detach();
    m_source->detach();
    // Queued worker jobs are of no use any more; the running one (perhaps the open, which
    // touches m_options) is waited for.
    if (m_worker)
        m_worker->cancelPending();
    close();
    m_worker.reset();
}

QFuture<void> Database::open()
{
    std::call_once(m_openStarted, [this] {
        m_worker = std::make_unique<WorkerThread>(QStringLiteral("vellora-database"));
        m_open = m_worker->submit([this] {
            try {
                runOpen();
            } catch (...) {
                m_openError = std::current_exception();
                throw;
            }
        });
    });
    return m_open;
}

bool Database::isOpen() const
{
    // A future that was never started reads as finished, so the open must have begun.
    return m_worker && !m_closed && m_open.isFinished() && !m_openError;
}

void Database::waitForOpen()
{
    open().waitForFinished();
    if (m_openError)
        std::rethrow_exception(m_openError);
}

void Database::runOpen()
{
    if (m_options.prepareFile)
        m_options.prepareFile(m_options.path);

    // The opening connection publishes nothing: bringing the schema up to date is no change
    // that a watcher could have seen before.
    Connection connection(m_options.path, m_options.connection);
    if (m_options.configureConnection)
        m_options.configureConnection(connection);

    const SchemaSteps& schema = m_options.schema;
    OpeningDetails details;
    details.versionBefore =
        connection.selectValue<int>(QStringLiteral("PRAGMA user_version")).value_or(0);
    details.versionNow = schema.version;

    if (details.versionBefore == 0) {
        if (schema.onCreate)
            schema.onCreate(connection);
    } else if (details.versionBefore != schema.version) {
        if (schema.onUpgrade)
            schema.onUpgrade(connection, details.versionBefore, schema.version);
    }
    if (schema.beforeOpen)
        schema.beforeOpen(connection, details);
    if (details.versionBefore != schema.version) {
        connection.executeScript(QStringLiteral("PRAGMA user_version = %1;").arg(schema.version));
    }
#ifndef NDEBUG
    // A declared table the file lacks is a misspelt declaration; say so before anything runs.
    for (const TableId table : std::as_const(m_options.tables)) {
        if (!connection
                 .selectValue<int>(QStringLiteral("SELECT count(*) FROM sqlite_master "
                                                  "WHERE type = 'table' AND name = ?1"),
                                   table.name())
                 .value_or(0)) {
            throw std::logic_error("the database declares the table \"" +
                                   std::string(table.sqlName()) + "\", which its file lacks");
        }
    }
#endif
}

void Database::checkTables(const TableSet& tables) const
{
#ifndef NDEBUG
    Sink::checkKnown(m_options.tables, tables);
#else
    Q_UNUSED(tables);
#endif
}

std::unique_ptr<Connection> Database::makeConnection()
{
    if (m_closed)
        throw std::logic_error("the database is closed");
    waitForOpen();
    auto connection = std::make_unique<Connection>(m_options.path, m_options.connection, m_sink);
    if (m_options.configureConnection)
        m_options.configureConnection(*connection);
    return connection;
}

Connection& Database::connection()
{
    if (QThread::currentThread() != thread())
        throw std::logic_error("Database::connection() belongs to the database's own thread; "
                               "workers use openWorkerConnection()");
    if (!m_connection) {
        m_connection = makeConnection();
        // Each save of a large prompt binds its whole text again, mostly the text of the save
        // before: this (the window's) thread converts only what changed.
        m_connection->reencodeLargeTexts();
        // Replaces SQLite's automatic checkpoint, which would copy the log into the file inside
        // the commit that crossed its threshold: megabytes read, written and synced in one
        // event of this (the window's) thread.
        sqlite3_wal_hook(m_connection->handle(), &Database::ownCommitLogged, this);
    }
    return *m_connection;
}

int Database::ownCommitLogged(void* database, sqlite3*, const char*, int pagesInLog)
{
    auto* self = static_cast<Database*>(database);
    if (pagesInLog >= checkpointPages && !self->m_checkpointQueued.exchange(true)) {
        // Passive, as SQLite's own: it neither waits for nor blocks this thread's writes.
        self->m_worker->submit([self] {
            self->m_checkpointQueued = false;
            if (!self->m_closed)
                self->workerConnection().executeScript(
                    QStringLiteral("PRAGMA wal_checkpoint(PASSIVE);"));
        });
    }
    return SQLITE_OK;
}

std::unique_ptr<Connection> Database::openWorkerConnection()
{
    return makeConnection();
}

Connection& Database::workerConnection()
{
    Q_ASSERT(m_worker->isCurrentThread());
    if (m_closed)
        throw std::logic_error("the database is closed");
    if (!m_workerConnection)
        m_workerConnection = makeConnection();
    return *m_workerConnection;
}

void Database::close()
{
    m_closed = true;
    m_connection.reset();
    // Closed by the thread that used it, after the jobs queued before (which fail now).
    if (m_worker)
        m_worker->submit([this] { m_workerConnection.reset(); }).waitForFinished();
}

void Database::deliver(const TableWrites& writes)
{
    const ChangeNotice notice(writes, m_options.writePropagation);
    if (notice.tables().isEmpty())
        return;
    emit changed(notice);
    emit tablesChanged(notice.tables());
}

} // namespace vellora::sql

#include "moc_database.cpp"
