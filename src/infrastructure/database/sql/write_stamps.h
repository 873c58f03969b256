#pragma once

#include "infrastructure/database/sql/table_write.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

namespace vellora::sql {

// Tells, without reading a row, whether a connection of one database may have written it since
// a moment: every commit of declared writes stamps the rows it names (the whole table when it
// names none) with a number above every earlier stamp. A transaction stamps while it still holds
// SQLite's write lock, so the next transaction of any connection sees the stamps of every commit
// before its own. A statement outside a transaction holds the lock only while it runs and stamps
// after it, so no stamp is given out while one runs. Rows share stamps by hash: a write of
// another row may read as a write of this one, never the other way round.
// A read outside a transaction sees a commit only once its COMMIT has ended, later than its
// stamp: the latest stamp is told for such a read only while no commit is under way.
// Used from every thread of the database.
class WriteStamps
{
public:
    using Stamp = std::uint64_t;

    // The stamp of the latest commit that may have written the row (0: none since the database
    // was opened); none while a statement outside a transaction runs.
    std::optional<Stamp> stampOf(TableId table, const QString& rowKey) const;

    // The stamp of the latest commit, while every stamped commit has ended and no statement
    // outside a transaction runs: a read that starts then sees every write stamped so far, and
    // a row whose stamp stays at or below it was not written after that read began.
    std::optional<Stamp> latestSettled() const;

    // A transaction's writes about to be committed, the write lock held; returns their stamp.
    // commitEnded() follows once its COMMIT ended, whether it succeeded or not.
    Stamp stampCommit(const ChangeNotice& notice);
    void commitEnded();
    // Around a statement with declared writes outside a transaction: before it runs, and once
    // it ended, whether it succeeded or not.
    void statementStarting();
    void statementEnded(const ChangeNotice& notice);

private:
    static constexpr std::size_t rowSlots = 64;

    struct TableStamps
    {
        Stamp wholeTable = 0;
        std::array<Stamp, rowSlots> rows{};
    };

    static std::size_t slotOf(const QString& rowKey) { return qHash(rowKey) % rowSlots; }
    Stamp stampLocked(const ChangeNotice& notice);

    mutable std::mutex m_mutex;
    QHash<TableId, TableStamps> m_tables;
    Stamp m_latest = 0;
    int m_statementsRunning = 0;
    int m_commitsUnderWay = 0;
};

} // namespace vellora::sql
