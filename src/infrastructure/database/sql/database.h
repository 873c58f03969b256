#pragma once

#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/sql/table_write.h"

#include "core/utils/worker_thread.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

namespace vellora::sql {

class Database;

// Opens worker connections from any thread for as long as its database is open. Shared, so that
// a worker may hold it past the database: once the database is closed or destroyed, opening
// fails and isAvailable() turns false.
class WorkerConnectionSource
{
public:
    // Waits for the open; throws when it failed or the database is closed or gone.
    std::unique_ptr<Connection> open();
    bool isAvailable() const;

private:
    friend class Database;

    explicit WorkerConnectionSource(Database* database)
        : m_database(database)
    {}
    void detach();

    mutable std::mutex m_mutex;
    Database* m_database = nullptr;
};

// What the open found in the file, handed to the before-open step.
struct OpeningDetails
{
    int versionBefore = 0; // 0: a new, empty file
    int versionNow = 0;
};

// How a database brings its file to the current schema. Each step runs on the opening worker's
// connection, before any statement of the program; the schema version is stamped only after
// all of them succeeded, so a failed open runs them again next time.
struct SchemaSteps
{
    int version = 1;
    std::function<void(Connection&)> onCreate;
    std::function<void(Connection&, int from, int to)> onUpgrade;
    std::function<void(Connection&, const OpeningDetails&)> beforeOpen;
};

struct DatabaseOptions
{
    QString path;
    SchemaSteps schema;
    // Runs on the opening worker before the file is opened (directories, file conversion).
    std::function<void(const QString& path)> prepareFile;
    // Runs on every new connection after the built-in settings (per-connection pragmas).
    std::function<void(Connection&)> configureConnection;
    QList<WritePropagation> writePropagation;
    // Every table and full-text table of the file. When given, debug builds refuse a write or a
    // watched query naming any other table, and check after the open that the file has them all.
    TableSet tables;
    ConnectionOptions connection;
};

// One database file shared by the program: opens it on its worker thread, owns the connection of
// the thread it lives on, hands out connections to workers, and turns every committed write —
// from any of its connections — into one tablesChanged() on its own thread. The worker thread
// that opened the file then runs the queries that must not hold up the owning thread, on one
// connection of its own.
class Database : public QObject
{
    Q_OBJECT

public:
    explicit Database(DatabaseOptions options, QObject* parent = nullptr);
    ~Database() override;

    const QString& path() const { return m_options.path; }
    int schemaVersion() const { return m_options.schema.version; }

    // Starts the open on a worker the first time; every call returns the same future.
    QFuture<void> open();
    // True once the open has succeeded, until close().
    bool isOpen() const;
    // Blocks until the open has finished; rethrows the error that made it fail.
    void waitForOpen();

    // The connection of the thread this object lives on; waits for the open.
    Connection& connection();
    // A new connection for a worker thread, used and destroyed there; waits for the open.
    std::unique_ptr<Connection> openWorkerConnection();
    // The same for a worker that may outlive this object.
    std::shared_ptr<WorkerConnectionSource> workerConnectionSource() const { return m_source; }

    // Runs `job(Connection&)` on the database's worker thread, after the open and after every
    // job submitted earlier, on the one connection those jobs share. The future carries the
    // job's result or what it threw; jobs fail once the database is closed, and the queued ones
    // are dropped (cancelled) when it is destroyed.
    template<typename Job>
    auto runOnWorker(Job job) -> QFuture<std::invoke_result_t<Job&, Connection&>>
    {
        open();
        return m_worker->submit(
            [this, job = std::move(job)]() mutable { return job(workerConnection()); });
    }

    // Closes the owning thread's connection and the shared worker connection; later statements
    // fail. Connections from openWorkerConnection() must be gone already.
    void close();

    // In debug builds, throws std::logic_error when `tables` names a table outside the
    // database's list (see DatabaseOptions::tables); does nothing in release builds.
    void checkTables(const TableSet& tables) const;

    // Shorthands on connection().
    template<typename Body>
    auto transaction(Body&& body)
    {
        return connection().transaction(std::forward<Body>(body));
    }

signals:
    // The tables written by one commit (or one statement outside a transaction), widened by
    // the write-propagation rules. Delivered on this object's thread, never after a rollback.
    void tablesChanged(const vellora::sql::TableSet& tables);
    // The same commit with the rows its writes named, for streams that re-read only those;
    // emitted just before tablesChanged().
    void changed(const vellora::sql::ChangeNotice& notice);

private:
    class Sink;
    friend class WorkerConnectionSource;

    // SQLite's threshold for its automatic checkpoint, in pages of the log.
    static constexpr int checkpointPages = 1000;

    void runOpen();
    void deliver(const TableWrites& writes);
    // After each commit of the owning thread's connection: past the threshold, the log is
    // copied into the file on the worker.
    static int ownCommitLogged(void* database, sqlite3* handle, const char* name, int pagesInLog);
    std::unique_ptr<Connection> makeConnection();
    // On the worker thread: the connection the jobs of runOnWorker() share.
    Connection& workerConnection();

    DatabaseOptions m_options;
    std::shared_ptr<Sink> m_sink;
    std::shared_ptr<WorkerConnectionSource> m_source;
    std::once_flag m_openStarted;
    QFuture<void> m_open;
    std::exception_ptr m_openError;
    std::unique_ptr<Connection> m_connection;
    // Made, used and closed on m_worker's thread only.
    std::unique_ptr<Connection> m_workerConnection;
    // Set on the owning thread, read by workers asking for a connection.
    std::atomic<bool> m_closed = false;
    // A checkpoint waits on the worker; set on the owning thread, cleared by the worker.
    std::atomic<bool> m_checkpointQueued = false;
    // Started by the first open(). Its jobs use the members above, so it is stopped before they
    // go (and declared after them).
    std::unique_ptr<WorkerThread> m_worker;
};

} // namespace vellora::sql
