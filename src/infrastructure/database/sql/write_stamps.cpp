/*
 * Keeps every stamp behind one mutex, shared by all the database's threads. Commits and
 * out-of-transaction statements both stamp through stampLocked, which hands out the next value of
 * m_latest; the two counters record work still in progress, and while either applies the readers
 * answer nothing. Callers must pair stampCommit with commitEnded, and statementStarting with
 * statementEnded.
 */
#include "infrastructure/database/sql/write_stamps.h"

#include <algorithm>

namespace vellora::sql {

std::optional<WriteStamps::Stamp> WriteStamps::stampOf(TableId table, const QString& rowKey) const
{
    const std::lock_guard lock(m_mutex);
    if (m_statementsRunning > 0)
        return std::nullopt;
    const auto found = m_tables.constFind(table);
    // A table never stamped since opening reads as 0, below every stamp given out, since m_latest
    // starts at 0 and is incremented before use.
    if (found == m_tables.cend())
        return Stamp{0};
    return std::max(found->wholeTable, found->rows[slotOf(rowKey)]);
}

std::optional<WriteStamps::Stamp> WriteStamps::latestSettled() const
{
    const std::lock_guard lock(m_mutex);
    if (m_statementsRunning > 0 || m_commitsUnderWay > 0)
        return std::nullopt;
    return m_latest;
}

WriteStamps::Stamp WriteStamps::stampCommit(const ChangeNotice& notice)
{
    const std::lock_guard lock(m_mutex);
    ++m_commitsUnderWay;
    return stampLocked(notice);
}

void WriteStamps::commitEnded()
{
    const std::lock_guard lock(m_mutex);
    --m_commitsUnderWay;
}

void WriteStamps::statementStarting()
{
    const std::lock_guard lock(m_mutex);
    ++m_statementsRunning;
}

void WriteStamps::statementEnded(const ChangeNotice& notice)
{
    const std::lock_guard lock(m_mutex);
    // Stamping before the counter drops, under the same lock, means no reader ever sees the
    // statement ended without its stamp.
    stampLocked(notice);
    --m_statementsRunning;
}

WriteStamps::Stamp WriteStamps::stampLocked(const ChangeNotice& notice)
{
    const Stamp stamp = ++m_latest;
    for (const TableId table : notice.tables()) {
        TableStamps& stamps = m_tables[table];
        const std::optional<RowKeys> rows = notice.rowsOf(table);
        if (!rows) {
            stamps.wholeTable = stamp;
            continue;
        }
        for (const QString& row : *rows)
            stamps.rows[slotOf(row)] = stamp;
    }
    return stamp;
}

} // namespace vellora::sql
