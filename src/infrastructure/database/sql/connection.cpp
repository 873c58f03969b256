/*
 * Wraps one SQLite handle for the thread that created it: the constructor opens and configures it,
 * prepare hands out cached statements, and executeScript runs raw SQL. Open transactions are a
 * stack in m_levels, each level holding the writes declared inside it. The outermost level maps to
 * BEGIN IMMEDIATE, COMMIT and ROLLBACK, and inner levels map to numbered savepoints. Declared
 * writes reach the change sink only after the outermost commit, or at once outside a transaction;
 * StatementWriteScope and CommitEnd pair the sink's start and end calls even when SQLite fails.
 */
#include "infrastructure/database/sql/connection.h"

#include "core/utils/stored_text_encoding.h"
#include "infrastructure/database/sql/sql_error.h"
#include "infrastructure/database/sql/statement_cache.h"

#include <sqlite3.h>

#include <stdexcept>

namespace vellora::sql {
namespace {

// Reads the code and message SQLite keeps for the last call, so it must run before any other call
// on the connection replaces them.
[[noreturn]] void throwLastError(sqlite3* connection, const QString& statement = {})
{
    throw SqlError(sqlite3_extended_errcode(connection),
                   QString::fromUtf8(sqlite3_errmsg(connection)), statement);
}

// Level n uses savepoint n: begin names it after m_levels.size() before pushing, and commit and
// rollback use size() - 1. With two levels open, commit releases vellora_savepoint_1.
QString savepointName(std::size_t level)
{
    return QStringLiteral("vellora_savepoint_%1").arg(level);
}

} // namespace

void Connection::Closer::operator()(sqlite3* connection) const noexcept
{
    // v2 defers the close until every statement is finalised, so no order of destruction leaks.
    sqlite3_close_v2(connection);
}

Connection::Connection(const QString& path, const ConnectionOptions& options,
                       std::shared_ptr<ChangeSink> changeSink)
    : m_path(path)
    , m_changeSink(std::move(changeSink))
    , m_thread(QThread::currentThread())
{
    // NOMUTEX drops SQLite's own per-connection locking; requireOwningThread keeps each use on one
    // thread instead.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (options.createIfMissing)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* raw = nullptr;
    const int resultCode = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    // SQLite hands back a handle even when opening fails; own it before looking at the result.
    m_connection.reset(raw);
    if (resultCode != SQLITE_OK) {
        const QString message = raw != nullptr ? QString::fromUtf8(sqlite3_errmsg(raw))
                                               : QString::fromUtf8(sqlite3_errstr(resultCode));
        throw SqlError(resultCode, message);
    }
    // With extended codes, SqlError carries for example SQLITE_BUSY_SNAPSHOT rather than plain
    // SQLITE_BUSY.
    sqlite3_extended_result_codes(raw, 1);
    m_statements = std::make_unique<StatementCache>(raw);
    configure(options);
}

// A transaction still open here is rolled back, so its writes are neither committed nor published.
Connection::~Connection()
{
    if (inTransaction())
        rollback();
    // Statements go before the connection they were prepared on.
    m_statements.reset();
}

void Connection::configure(const ConnectionOptions& options)
{
    sqlite3* connection = m_connection.get();
    // Defensive mode stops ordinary SQL from using features that can corrupt the file on purpose,
    // such as writing the schema table directly.
    if (sqlite3_db_config(connection, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK)
        throwLastError(connection);
    if (sqlite3_busy_timeout(connection, options.busyTimeoutMs) != SQLITE_OK)
        throwLastError(connection);
    // With trusted_schema off, views and triggers in the file may only call functions marked
    // innocuous.
    executeScript(QStringLiteral("PRAGMA trusted_schema = OFF;"));
}

void Connection::requireOwningThread() const
{
    if (QThread::currentThread() != m_thread)
        throw std::logic_error("a database connection is used by a thread that does not own it");
}

Statement Connection::prepare(const QString& sql)
{
    requireOwningThread();
    return m_statements->take(sql);
}

Connection::StatementWriteScope::StatementWriteScope(Connection& connection,
                                                     const TableWrites& writes)
    : m_writes(writes)
{
    // Inside a transaction the stamping happens at commit through committing(). An autocommit
    // write is not stamped that way, so the stamp of the previous transaction no longer describes
    // the latest write.
    if (connection.m_changeSink && !writes.isEmpty() && !connection.inTransaction()) {
        m_sink = connection.m_changeSink.get();
        m_sink->statementStarting();
        connection.m_lastCommitStamp.reset();
    }
}

Connection::StatementWriteScope::~StatementWriteScope()
{
    // Also runs when the statement threw, so every statementStarting gets its statementEnded.
    if (m_sink)
        m_sink->statementEnded(m_writes);
}

Connection::CommitEnd::~CommitEnd()
{
    if (m_sink)
        m_sink->commitEnded();
}

void Connection::executeScript(const QString& sql, const TableWrites& writes)
{
    requireOwningThread();
    checkWrites(writes);
    // Declared before sqlite3_exec so that its destructor runs after the exec whether or not the
    // exec throws.
    const StatementWriteScope scope(*this, writes);
    char* error = nullptr;
    const int resultCode =
        sqlite3_exec(m_connection.get(), sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (resultCode != SQLITE_OK) {
        const QString message = error != nullptr ? QString::fromUtf8(error)
                                                 : QString::fromUtf8(sqlite3_errstr(resultCode));
        // The message is copied before the buffer is freed.
        sqlite3_free(error);
        throw SqlError(sqlite3_extended_errcode(m_connection.get()), message, sql);
    }
    // Only reached on success, so a failed script records nothing.
    recordWrites(writes);
}

void Connection::reencodeLargeTexts()
{
    // Created once; later calls reuse the same reencoder, and its count keeps growing.
    if (!m_largeTexts)
        m_largeTexts = std::make_unique<StoredTextReencoder>();
    m_statements->setLargeTexts(m_largeTexts.get());
}

qsizetype Connection::largeTextUnitsConverted() const
{
    return m_largeTexts ? m_largeTexts->convertedUnits() : 0;
}

std::int64_t Connection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_connection.get());
}

std::optional<std::uint64_t> Connection::writeStampOf(TableId table, const QString& rowKey) const
{
    if (!m_changeSink)
        return std::nullopt;
    // Passing the open transaction's writes lets the sink answer none for rows this connection may
    // have changed but not yet committed.
    return m_changeSink->writeStampOf(table, rowKey, pendingWrites());
}

std::optional<std::uint64_t> Connection::latestSettledWriteStamp() const
{
    if (!m_changeSink || !pendingWrites().isEmpty())
        return std::nullopt;
    return m_changeSink->latestSettledWriteStamp();
}

TableWrites Connection::pendingWrites() const
{
    TableWrites writes;
    // Flattens every level, outermost first, since each of them is still uncommitted.
    for (const TableWrites& level : m_levels)
        writes.append(level);
    return writes;
}

int Connection::changes() const
{
    return sqlite3_changes(m_connection.get());
}

void Connection::requireTransaction(const char* operation) const
{
    if (!inTransaction())
        throw std::logic_error(std::string(operation) + " must run inside a transaction");
}

void Connection::recordWrites(const TableWrites& writes)
{
    if (writes.isEmpty())
        return;
    // Outside a transaction with no sink, the writes are dropped.
    if (inTransaction()) {
        m_levels.back().append(writes);
    } else if (m_changeSink) {
        m_changeSink->publish(writes);
    }
}

void Connection::begin()
{
    requireOwningThread();
    if (m_levels.empty()) {
        // IMMEDIATE takes the write lock up front: a deferred transaction that reads first and
        // writes later can fail at once with SQLITE_BUSY_SNAPSHOT instead of waiting.
        executeScript(QStringLiteral("BEGIN IMMEDIATE;"));
        // Cleared so that a transaction without declared writes ends with no stamp.
        m_lastCommitStamp.reset();
    } else {
        executeScript(QStringLiteral("SAVEPOINT ") + savepointName(m_levels.size()) + u';');
    }
    m_levels.emplace_back();
}

void Connection::commit()
{
    if (m_levels.empty())
        throw std::logic_error("commit without an open transaction");
    if (m_levels.size() == 1) {
        // Stamped before the lock goes: a commit of another connection comes after it.
        std::optional<std::uint64_t> stamp;
        // Taken while BEGIN IMMEDIATE still holds the write lock.
        if (m_changeSink && !m_levels.back().isEmpty())
            stamp = m_changeSink->committing(m_levels.back());
        // Armed only when committing() was called, so commitEnded follows it even if COMMIT
        // throws.
        const CommitEnd ended(stamp ? m_changeSink.get() : nullptr);
        // If COMMIT throws, m_levels is left unchanged, and transaction() then calls rollback.
        executeScript(QStringLiteral("COMMIT;"));
        m_lastCommitStamp = stamp;
        const TableWrites writes = std::move(m_levels.back());
        m_levels.clear();
        if (m_changeSink && !writes.isEmpty())
            m_changeSink->publish(writes);
        return;
    }
    // Releasing folds the savepoint into its enclosing level. Its writes move up with it, so they
    // are published only at the outermost commit.
    executeScript(QStringLiteral("RELEASE ") + savepointName(m_levels.size() - 1) + u';');
    TableWrites inner = std::move(m_levels.back());
    m_levels.pop_back();
    m_levels.back().append(inner);
}

void Connection::rollback() noexcept
{
    if (m_levels.empty())
        return;
    sqlite3* connection = m_connection.get();
    // Some errors (a full disk, an I/O error) make SQLite roll the whole transaction back by
    // itself; then there is nothing left to undo at any level.
    if (sqlite3_get_autocommit(connection) != 0) {
        m_levels.clear();
        return;
    }
    if (m_levels.size() == 1) {
        // Errors are ignored because this is noexcept; the levels are cleared either way.
        sqlite3_exec(connection, "ROLLBACK;", nullptr, nullptr, nullptr);
        m_levels.clear();
        return;
    }
    const QByteArray name = savepointName(m_levels.size() - 1).toUtf8();
    // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then removes it so
    // that the next begin at this level can reuse the name. With three levels open this targets
    // vellora_savepoint_2.
    const QByteArray sql = "ROLLBACK TO " + name + "; RELEASE " + name + ';';
    sqlite3_exec(connection, sql.constData(), nullptr, nullptr, nullptr);
    m_levels.pop_back();
}

} // namespace vellora::sql
