/*
 * Places each id's FTS5 row at a rowid computed from the id, so that finding, deleting and
 * inserting it scans a 16-rowid range instead of the unindexed id column. Rows below keyedFrom,
 * which carry no computed rowid, are still handled by id through a scan while any remain. A
 * refresh calls remove first and then freeSlot, because freeSlot counts the id's own old row as
 * taken. The file also supplies the CREATE VIRTUAL TABLE text for both FTS5 tables.
 */
#include "infrastructure/database/tables/full_text_tables.h"

#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/sql/sql_error.h"
#include "infrastructure/database/sql/table_write.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {

// The mask with keyedFrom - 1 keeps the low 62 bits, and clearing the low 4 bits aligns each block
// to 16 slots. For example, masked bits ending in 0x5A give a first slot of 2^62 + ...0x50,
// covering slots ...0x50 to ...0x5F. Different ids can land on the same block.
qint64 FullTextRowSlots::firstSlot(QStringView id)
{
    // FNV-1a over the UTF-16 units.
    quint64 hash = 14695981039346656037ULL;
    for (const QChar unit : id) {
        hash ^= unit.unicode();
        hash *= 1099511628211ULL;
    }
    const auto spread = qint64(hash & quint64(keyedFrom - 1)) & ~qint64(slotCount - 1);
    return keyedFrom + spread;
}

// The first DELETE also matches on the id column, because other ids may share the block. The
// second DELETE, which scans rows below keyedFrom, runs only while such rows exist. The result is
// the sum of both counts.
int FullTextRowSlots::remove(sql::Connection& connection, const QString& id) const
{
    const QString table = m_table.name();
    const qint64 first = firstSlot(id);
    int removed = connection.execute(
        u"DELETE FROM "_s + table + u" WHERE rowid BETWEEN ? AND ? AND "_s + m_idColumn + u" = ?"_s,
        {sql::deletedFrom(m_table)}, first, first + slotCount - 1, id);
    if (hasUnkeyedRows(connection)) {
        removed += connection.execute(u"DELETE FROM "_s + table + u" WHERE rowid < ? AND "_s +
                                          m_idColumn + u" = ?"_s,
                                      {sql::deletedFrom(m_table)}, keyedFrom, id);
    }
    return removed;
}

// ORDER BY keeps taken sorted, as binary_search requires. The lowest free slot in the block wins.
// Rows of any id count as taken, and the throw uses SQLITE_FULL.
qint64 FullTextRowSlots::freeSlot(sql::Connection& connection, const QString& id) const
{
    const qint64 first = firstSlot(id);
    const std::vector<std::int64_t> taken = connection.select(
        u"SELECT rowid FROM "_s + m_table.name() + u" WHERE rowid BETWEEN ? AND ? ORDER BY rowid"_s,
        [](const sql::Statement& row) { return row.int64(0); }, first, first + slotCount - 1);
    for (qint64 slot = first; slot < first + slotCount; ++slot) {
        if (!std::ranges::binary_search(taken, slot))
            return slot;
    }
    throw sql::SqlError(SQLITE_FULL,
                        u"every full-text slot of a row is taken in "_s + m_table.name());
}

// Looks only inside the id's block, so a row stored below keyedFrom is not found here.
std::optional<qint64> FullTextRowSlots::keyedRowOf(sql::Connection& connection,
                                                   const QString& id) const
{
    const qint64 first = firstSlot(id);
    return connection.selectValue<qint64>(u"SELECT rowid FROM "_s + m_table.name() +
                                              u" WHERE rowid BETWEEN ? AND ? AND "_s + m_idColumn +
                                              u" = ?"_s,
                                          first, first + slotCount - 1, id);
}

// value_or(false) covers a query that returns no value.
bool FullTextRowSlots::hasUnkeyedRows(sql::Connection& connection) const
{
    // FTS5 answers a rowid range from its content table's key.
    return connection
        .selectValue<bool>(
            u"SELECT EXISTS (SELECT 1 FROM "_s + m_table.name() + u" WHERE rowid < ?)"_s, keyedFrom)
        .value_or(false);
}

// Column positions matter: the search asks for excerpts of column 2 and weighs columns by
// position.
QString DialogFtsTable::createStatement()
{
    // IF NOT EXISTS lets this statement run again on a database that already has the table.
    return QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS dialog_fts USING fts5(dialog_id "
                          "UNINDEXED, conversation_id UNINDEXED, body, tags, conversation_title, "
                          "project_name);");
}

QString SnippetFtsTable::createStatement()
{
    return QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS snippet_fts USING fts5(snippet_id "
                          "UNINDEXED, title, content);");
}

} // namespace vellora
