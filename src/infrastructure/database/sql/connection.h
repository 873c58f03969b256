#pragma once

#include "infrastructure/database/sql/statement.h"
#include "infrastructure/database/sql/table_write.h"

#include <QString>
#include <QThread>

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

struct sqlite3;

namespace vellora {
class StoredTextReencoder;
}

namespace vellora::sql {

class StatementCache;

// Receives the tables each committed write touched. Shared by every connection of one database;
// implementations must accept calls from any thread.
class ChangeSink
{
public:
    virtual ~ChangeSink() = default;
    virtual void publish(const TableWrites& writes) = 0;
    // Called before a statement that declares `writes` runs (debug builds only); throws
    // std::logic_error for a table the database does not have.
    virtual void check(const TableWrites& writes) const = 0;
    // The outermost transaction is about to commit `writes`, SQLite's write lock still held;
    // returns the stamp they give the rows they name (see WriteStamps). commitEnded() follows
    // once its COMMIT ended, whether it succeeded or not.
    virtual std::uint64_t committing(const TableWrites& writes) = 0;
    virtual void commitEnded() = 0;
    // Around a statement with declared writes outside a transaction: before it runs, and once it
    // ended, whether it succeeded or not.
    virtual void statementStarting() = 0;
    virtual void statementEnded(const TableWrites& writes) = 0;
    // The stamp of the latest commit that may have written the row (WriteStamps::stampOf); none
    // when the asking transaction's own `pending` writes, not stamped before they commit, may
    // have written it.
    virtual std::optional<std::uint64_t> writeStampOf(TableId table, const QString& rowKey,
                                                      const TableWrites& pending) const = 0;
    // WriteStamps::latestSettled().
    virtual std::optional<std::uint64_t> latestSettledWriteStamp() const = 0;
};

struct ConnectionOptions
{
    // Milliseconds a statement waits for another connection's lock before it fails.
    int busyTimeoutMs = 5000;
    bool createIfMissing = true;
};

// One SQLite connection, used by one thread. Opened with defensive mode on and untrusted schema,
// because a library file can come from an imported backup.
class Connection
{
public:
    explicit Connection(const QString& path, const ConnectionOptions& options = {},
                        std::shared_ptr<ChangeSink> changeSink = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& path() const { return m_path; }

    // A prepared statement for one SQL statement, from this connection's cache.
    Statement prepare(const QString& sql);

    // Runs one statement with its arguments bound to ?1..?n and records the tables it writes.
    // Returns the number of rows it changed.
    template<typename... Args>
    int execute(const QString& sql, const TableWrites& writes, const Args&... args)
    {
        return executeBound(sql, writes, [&](Statement& statement) { statement.bindAll(args...); });
    }

    // The same with the values bound by `bind(Statement&)`, for statements whose values are
    // known only at run time. The writes are recorded only once the statement has succeeded.
    template<typename Bind>
    int executeBound(const QString& sql, const TableWrites& writes, Bind&& bind)
    {
        checkWrites(writes);
        const StatementWriteScope scope(*this, writes);
        {
            Statement statement = prepare(sql);
            bind(statement);
            statement.run();
        }
        recordWrites(writes);
        return changes();
    }

    // Runs several statements without arguments (schema scripts, pragmas that answer with a row).
    void executeScript(const QString& sql, const TableWrites& writes = {});

    // Maps every row of a query through `map(const Statement&)`.
    template<typename Map, typename... Args>
    auto select(const QString& sql, Map&& map, const Args&... args)
        -> std::vector<std::invoke_result_t<Map&, const Statement&>>
    {
        std::vector<std::invoke_result_t<Map&, const Statement&>> rows;
        Statement statement = prepare(sql);
        statement.bindAll(args...);
        while (statement.step())
            rows.push_back(map(std::as_const(statement)));
        return rows;
    }

    // The first row of a query, mapped, or nothing when it has none.
    template<typename Map, typename... Args>
    auto selectFirst(const QString& sql, Map&& map, const Args&... args)
        -> std::optional<std::invoke_result_t<Map&, const Statement&>>
    {
        Statement statement = prepare(sql);
        statement.bindAll(args...);
        if (!statement.step())
            return std::nullopt;
        return map(std::as_const(statement));
    }

    // The first column of the first row, or nothing when the query has no row.
    template<typename T, typename... Args>
    std::optional<T> selectValue(const QString& sql, const Args&... args)
    {
        return selectFirst(
            sql, [](const Statement& row) { return row.get<T>(0); }, args...);
    }

    std::int64_t lastInsertRowId() const;
    int changes() const;

    // Runs `body` in a transaction: the outermost call begins one, a nested call makes a
    // savepoint. An exception rolls back only the innermost level and propagates. After the
    // outermost commit the tables written inside are published once; after a rollback, never.
    template<typename Body>
    auto transaction(Body&& body) -> std::invoke_result_t<Body&>
    {
        begin();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
                body();
                commit();
            } else {
                auto result = body();
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

    bool inTransaction() const { return !m_levels.empty(); }

    // The stamp of the latest commit, from any connection of the database, that may have written
    // the row (`rowKey()` of its primary key); none without a database, while another
    // connection's statement outside a transaction runs, or when this connection's open
    // transaction may have written the row (its writes are stamped when it commits). Asked
    // inside a transaction it holds until that transaction ends: no other connection commits
    // meanwhile.
    std::optional<std::uint64_t> writeStampOf(TableId table, const QString& rowKey) const;
    // To take before a read of rows whose later changes matter: a row whose writeStampOf() stays
    // at or below it was written by no commit after the read began. None while that cannot be
    // told (a commit under way, this connection's own writes not yet committed).
    std::optional<std::uint64_t> latestSettledWriteStamp() const;
    // The stamp this connection's latest transaction gave the rows it wrote, when it committed
    // declared writes; none after a transaction without them and before the first.
    std::optional<std::uint64_t> lastCommitStamp() const { return m_lastCommitStamp; }

    // Keeps the bytes of the last large text a statement bound, so that binding the next version
    // of it (a prompt saved as it is typed) converts only what changed. Off by default: a
    // connection that binds many unrelated large texts would only hold one more for nothing.
    void reencodeLargeTexts();
    // Text units of large texts converted for binding since reencodeLargeTexts().
    qsizetype largeTextUnitsConverted() const;

    // For operations named …InCurrentTransaction: fails unless the caller opened a transaction.
    void requireTransaction(const char* operation) const;

    // Records tables written by the current statement: held until the transaction commits, or
    // published at once outside a transaction.
    void recordWrites(const TableWrites& writes);

    sqlite3* handle() const { return m_connection.get(); }

private:
    // The steps behind transaction(); private so that no caller can commit a level it did not
    // open.
    void begin();
    void commit();
    void rollback() noexcept;
    void checkWrites(const TableWrites& writes) const
    {
#ifndef NDEBUG
        if (m_changeSink && !writes.isEmpty())
            m_changeSink->check(writes);
#else
        Q_UNUSED(writes);
#endif
    }

    // Tells the change sink of a statement with declared writes outside a transaction, from
    // before it runs until it ended.
    class StatementWriteScope
    {
    public:
        StatementWriteScope(Connection& connection, const TableWrites& writes);
        ~StatementWriteScope();
        StatementWriteScope(const StatementWriteScope&) = delete;
        StatementWriteScope& operator=(const StatementWriteScope&) = delete;

    private:
        ChangeSink* m_sink = nullptr;
        const TableWrites& m_writes;
    };

    // Tells the change sink that a stamped COMMIT ended, however it ended.
    class CommitEnd
    {
    public:
        explicit CommitEnd(ChangeSink* sink)
            : m_sink(sink)
        {}
        ~CommitEnd();
        CommitEnd(const CommitEnd&) = delete;
        CommitEnd& operator=(const CommitEnd&) = delete;

    private:
        ChangeSink* m_sink = nullptr;
    };

    struct Closer
    {
        void operator()(sqlite3* connection) const noexcept;
    };

    void configure(const ConnectionOptions& options);
    // The writes of the open transaction, every level, not yet committed.
    TableWrites pendingWrites() const;
    void requireOwningThread() const;

    QString m_path;
    std::unique_ptr<sqlite3, Closer> m_connection;
    std::unique_ptr<StoredTextReencoder> m_largeTexts;
    std::unique_ptr<StatementCache> m_statements;
    std::shared_ptr<ChangeSink> m_changeSink;
    std::vector<TableWrites> m_levels; // writes per open transaction level
    std::optional<std::uint64_t> m_lastCommitStamp;
    QThread* m_thread = nullptr;
};

} // namespace vellora::sql
