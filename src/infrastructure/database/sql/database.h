#pragma once

#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/sql/table_write.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace vellora::sql {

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

// One database file shared by the program: opens it on a worker thread, owns the connection of
// the thread it lives on, hands out connections to workers, and turns every committed write —
// from any of its connections — into one tablesChanged() on its own thread.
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

    // Closes the owning thread's connection; later statements fail. Worker connections must be
    // gone already.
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

private:
    class Sink;

    void runOpen();
    void deliver(const TableWrites& writes);
    std::unique_ptr<Connection> makeConnection();

    DatabaseOptions m_options;
    std::shared_ptr<Sink> m_sink;
    std::once_flag m_openStarted;
    std::unique_ptr<QThread> m_openThread;
    QFuture<void> m_open;
    std::exception_ptr m_openError;
    std::unique_ptr<Connection> m_connection;
    // Set on the owning thread, read by workers asking for a connection.
    std::atomic<bool> m_closed = false;
};

} // namespace vellora::sql
