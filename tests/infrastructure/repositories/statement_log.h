#pragma once

#include "infrastructure/database/sql/database.h"

#include <QMutex>
#include <QStringList>

#include <sqlite3.h>

#include <utility>

namespace vellora::test {

// Every statement a connection runs, as prepared: the database's shared worker connection, or
// one given connection (traced from the thread the constructor runs on).
class StatementLog
{
public:
    explicit StatementLog(sql::Database& database)
    {
        database.runOnWorker([this](sql::Connection& connection) { trace(connection); })
            .waitForFinished();
    }

    explicit StatementLog(sql::Connection& connection)
        : m_connection(&connection)
    {
        trace(connection);
    }

    ~StatementLog()
    {
        if (m_connection)
            sqlite3_trace_v2(m_connection->handle(), 0, nullptr, nullptr);
    }

    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    QStringList take()
    {
        const QMutexLocker lock(&m_mutex);
        return std::exchange(m_statements, {});
    }

private:
    void trace(sql::Connection& connection)
    {
        sqlite3_trace_v2(connection.handle(), SQLITE_TRACE_STMT, &StatementLog::record, this);
    }

    static int record(unsigned, void* context, void*, void* text)
    {
        auto* log = static_cast<StatementLog*>(context);
        const QMutexLocker lock(&log->m_mutex);
        log->m_statements.append(QString::fromUtf8(static_cast<const char*>(text)));
        return 0;
    }

    // The given connection, untraced when the log goes; the worker's outlives no test.
    sql::Connection* m_connection = nullptr;
    QMutex m_mutex;
    QStringList m_statements;
};

} // namespace vellora::test
