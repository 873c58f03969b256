/*
 * Checks, upgrades, resets and counts a backup's database file before it becomes the library. Most
 * of this work goes through DirectConnection, a raw SQLite handle opened with symbolic links
 * refused, defensive mode on, the schema untrusted and extension loading off. check refuses bad
 * files with user-facing AppStorageException messages and only reads. openOnceAsLibrary instead
 * hands the file to AppDatabase. clearSyncState and readExpectedCounts each open their own direct
 * connection, run their SQL through Statement, and raise SQLite failures as SqliteError.
 */
#include "infrastructure/storage/imported_database.h"

#include "infrastructure/database/app_database.h"
#include "infrastructure/storage/app_storage_exception.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace vellora::imported_database {
namespace {

// These names are joined into DELETE statements, because a table name cannot be bound as a
// parameter. Only names from this list ever reach that SQL.
const QStringList syncBookkeepingTables{
    u"pending_mutations"_s,
    u"sync_state"_s,
    u"entity_sync_meta"_s,
    u"acknowledged_delete_barriers"_s,
    u"library_sync_binding"_s,
    u"attachment_local_cache"_s,
    u"attachment_transfer_jobs"_s,
    u"conflict_staging"_s,
    u"conflict_fork_jobs"_s,
    u"sync_local_counters"_s,
    u"local_library_operation_locks"_s,
};

// A failure of SQLite, with its message.
class SqliteError : public std::runtime_error
{
public:
    explicit SqliteError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// One direct connection to an untrusted file.
class DirectConnection
{
public:
    // NOMUTEX turns off SQLite's own locking for this handle, so a connection must not be shared
    // between threads.
    DirectConnection(const QString& path, bool writable)
    {
        const int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) |
                          SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
        sqlite3* raw = nullptr;
        const int result =
            sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
        // SQLite can hand back a handle even when the open fails. Taking ownership before checking
        // the result means that handle is closed, and fail can still read its error message.
        m_connection.reset(raw);
        if (result != SQLITE_OK)
            fail();
        sqlite3_extended_result_codes(raw, 1);
        if (sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK ||
            sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) != SQLITE_OK ||
            sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr) != SQLITE_OK)
            fail();
        execute("PRAGMA trusted_schema = OFF;");
    }

    sqlite3* get() const { return m_connection.get(); }

    void execute(const char* sql)
    {
        if (sqlite3_exec(get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }

    [[noreturn]] void fail() const
    {
        // A null handle means sqlite3_open_v2 could not allocate one, which is why the fixed
        // message is used.
        throw SqliteError(m_connection ? QString::fromUtf8(sqlite3_errmsg(get()))
                                       : u"out of memory"_s);
    }

private:
    struct Closer
    {
        void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
    };
    std::unique_ptr<sqlite3, Closer> m_connection;
};

class Statement
{
public:
    Statement(DirectConnection& connection, const QString& sql)
        : m_connection(connection)
    {
        sqlite3_stmt* raw = nullptr;
        // The SQL is passed with length -1, so it is read up to its terminating zero.
        if (sqlite3_prepare_v2(connection.get(), sql.toUtf8().constData(), -1, &raw, nullptr) !=
            SQLITE_OK)
            connection.fail();
        m_statement.reset(raw);
    }

    Statement& bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, since utf8 is destroyed when this method
        // returns. Indexes start at 1.
        if (sqlite3_bind_text(m_statement.get(), index, utf8.constData(),
                              static_cast<int>(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
            m_connection.fail();
        return *this;
    }
    Statement& bind(int index, qint64 value)
    {
        if (sqlite3_bind_int64(m_statement.get(), index, value) != SQLITE_OK)
            m_connection.fail();
        return *this;
    }

    // True while there is a row.
    bool step()
    {
        const int result = sqlite3_step(m_statement.get());
        if (result == SQLITE_ROW)
            return true;
        // Any result other than a row or the end, such as a constraint failure or a busy file, is
        // thrown through the connection.
        if (result != SQLITE_DONE)
            m_connection.fail();
        return false;
    }

    QString text(int column) const
    {
        // A NULL column gives a null pointer here, which yields an empty string.
        return QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(m_statement.get(), column)));
    }
    // Each storage class is turned into a count. For example, the float 3.9 becomes 3, the text "
    // 42 " becomes 42, and text that is not a number (or NULL) becomes 0.
    qint64 count(int column) const
    {
        switch (sqlite3_column_type(m_statement.get(), column)) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(m_statement.get(), column);
        case SQLITE_FLOAT:
            return static_cast<qint64>(sqlite3_column_double(m_statement.get(), column));
        default:
            return text(column).trimmed().toLongLong();
        }
    }

private:
    struct Finalizer
    {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };
    // Only a reference is held, so a Statement must not outlive the connection it was prepared on.
    DirectConnection& m_connection;
    std::unique_ptr<sqlite3_stmt, Finalizer> m_statement;
};

bool hasTable(DirectConnection& connection, const QString& name)
{
    Statement statement(connection,
                        u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?;"_s);
    statement.bind(1, name);
    return statement.step();
}

[[noreturn]] void refuse(const QString& message)
{
    throw AppStorageException(message);
}

void checkSchemaObjects(DirectConnection& connection)
{
    Statement tables(connection, u"SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                 u"name IN ('conversations', 'dialogs', 'projects');"_s);
    int found = 0;
    while (tables.step())
        ++found;
    // The IN list names three tables, so a count other than 3 means at least one of them is
    // missing.
    if (found != 3)
        refuse(u"The selected backup ZIP does not look like a Vellora backup."_s);

    // A trigger or view runs inside every later statement on the file, the program's own
    // included: only the ones an older version of the program made are let through (the first
    // open drops them).
    Statement objects(connection,
                      u"SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view');"_s);
    const QStringList& legacy = AppDatabase::legacyTriggerNames();
    while (objects.step()) {
        if (objects.text(0) == u"view"_s || !legacy.contains(objects.text(1)))
            refuse(u"The selected backup ZIP contains a data.sqlite file with triggers or views "
                   u"that Vellora does not create."_s);
    }

    Statement version(connection, u"PRAGMA user_version;"_s);
    // An equal or older version passes, and so does a file that gives no row here.
    if (version.step() && version.count(0) > AppDatabase::currentSchemaVersion)
        refuse(u"The selected backup ZIP was made by a newer version of Vellora and cannot be "
               u"imported."_s);
}

} // namespace

void check(const QString& path)
{
    // A missing file also reports size 0, so it gets the same refusal. An empty file would
    // otherwise open as a new, empty database.
    if (QFileInfo(path).size() == 0)
        refuse(u"The selected backup ZIP contains an empty data.sqlite file."_s);
    std::unique_ptr<DirectConnection> connection;
    try {
        connection = std::make_unique<DirectConnection>(path, false);
        // SQLite reads the header only at the first statement.
        connection->execute("SELECT count(*) FROM sqlite_master;");
    } catch (const SqliteError& error) {
        // The first try covers only opening and reading the header. The refusals below throw
        // AppStorageException, which these catches do not take, so they pass through unchanged.
        refuse(u"The selected backup ZIP contains a data.sqlite file that cannot be opened: "_s +
               error.message());
    }
    try {
        Statement quickCheck(*connection, u"PRAGMA quick_check;"_s);
        // A sound file gives exactly one row, "ok". Otherwise the rows describe the problems
        // found.
        if (!quickCheck.step() || quickCheck.text(0) != u"ok"_s)
            refuse(u"The selected backup ZIP contains a data.sqlite file that failed SQLite "
                   u"integrity checks."_s);
        checkSchemaObjects(*connection);
    } catch (const SqliteError& error) {
        refuse(u"The selected backup ZIP contains a data.sqlite file that cannot be validated: "_s +
               error.message());
    }
}

void openOnceAsLibrary(const QString& path, const Clock& clock)
{
    AppDatabase database(path, clock);
    // The database is closed on failure as well as on success, so the file is not left open when
    // the error propagates.
    try {
        database.waitForOpen();
        // This trivial statement shows the opened connection actually runs SQL before the
        // checkpoint.
        database.connection().executeScript(u"SELECT 1;"_s);
        database.checkpoint();
    } catch (...) {
        database.close();
        throw;
    }
    database.close();
}

void clearSyncState(const QString& path, const std::optional<QString>& accountId,
                    const QString& clientRestoreId, qint64 nowMs)
{
    DirectConnection connection(path, true);
    // IMMEDIATE takes the write lock at BEGIN, so another writer makes the transaction fail at the
    // start rather than partway through the deletes.
    connection.execute("BEGIN IMMEDIATE;");
    try {
        for (const QString& table : syncBookkeepingTables) {
            // The names are the fixed list above, never read from the file.
            if (hasTable(connection, table))
                Statement(connection, u"DELETE FROM "_s + table + u';').step();
        }
        if (accountId) {
            // The lock table may be missing from the file, so it is created first. If it existed,
            // the loop above has already emptied it, so this insert cannot collide with an old row
            // on the lock_key primary key.
            connection.execute("CREATE TABLE IF NOT EXISTS local_library_operation_locks ("
                               "lock_key TEXT NOT NULL PRIMARY KEY, operation TEXT NOT NULL, "
                               "account_id TEXT NOT NULL, owner_id TEXT NOT NULL, "
                               "acquired_at INTEGER NOT NULL);");
            Statement lock(connection,
                           u"INSERT INTO local_library_operation_locks (lock_key, operation, "
                           u"account_id, owner_id, acquired_at) VALUES (?, ?, ?, ?, ?);"_s);
            lock.bind(1, u"exclusive_library_mutation"_s)
                .bind(2, u"restore_reset"_s)
                .bind(3, *accountId)
                .bind(4, clientRestoreId)
                .bind(5, nowMs);
            lock.step();
        }
        connection.execute("COMMIT;");
    } catch (...) {
        // The rollback's own result is ignored, so the original failure is the one rethrown.
        sqlite3_exec(connection.get(), "ROLLBACK;", nullptr, nullptr, nullptr);
        throw;
    }
}

RestoreResetExpectedCounts readExpectedCounts(const QString& path)
{
    DirectConnection connection(path, true);
    // Writes are refused on this connection even though it was opened read-write.
    connection.execute("PRAGMA query_only = ON;");
    const auto countOf = [&connection](const QString& sql) -> qint64 {
        Statement statement(connection, sql);
        // A statement that yields no row counts as 0.
        return statement.step() ? statement.count(0) : 0;
    };
    RestoreResetExpectedCounts counts;
    counts.set(u"projects"_s, countOf(u"SELECT COUNT(*) FROM projects WHERE archived_at IS NULL "
                                      u"AND is_default_no_project = 0;"_s));
    counts.set(u"conversations"_s,
               countOf(u"SELECT COUNT(*) FROM conversations WHERE archived_at IS NULL;"_s));
    // Only dialogs whose conversation is not archived are counted, which matches the conversations
    // count above.
    counts.set(u"dialogs"_s, countOf(u"SELECT COUNT(*) FROM dialogs JOIN conversations ON "
                                     u"conversations.id = dialogs.conversation_id WHERE "
                                     u"conversations.archived_at IS NULL;"_s));
    // A file without a snippets table expects 0 snippets.
    counts.set(u"snippets"_s,
               hasTable(connection, u"snippets"_s)
                   ? countOf(u"SELECT COUNT(*) FROM snippets WHERE archived_at IS NULL;"_s)
                   : 0);
    return counts;
}

} // namespace vellora::imported_database
