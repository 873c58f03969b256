#include "infrastructure/database/sql/table_write.h"

namespace vellora::sql {

TableSet propagatedTables(const TableWrites& writes, const QList<WritePropagation>& rules)
{
    // Rows play no part in which rules apply: the closure is over tables and kinds.
    TableWrites closure;
    const auto add = [&closure](const TableWrite& write) {
        const TableWrite bare{write.table, write.kind, std::nullopt};
        if (!closure.contains(bare))
            closure.append(bare);
    };
    for (const TableWrite& write : writes)
        add(write);

    // Grows while a rule matches a write already in the set; bounded by tables × kinds.
    for (qsizetype i = 0; i < closure.size(); ++i) {
        const TableWrite current = closure.at(i);
        for (const WritePropagation& rule : rules) {
            const bool kindMatches =
                current.kind == UpdateKind::Unknown || current.kind == rule.kind;
            if (rule.source == current.table && kindMatches)
                add(TableWrite{rule.target,
                               current.kind == UpdateKind::Unknown ? rule.kind : current.kind,
                               std::nullopt});
        }
    }

    TableSet tables;
    for (const TableWrite& write : closure)
        tables.insert(write.table);
    return tables;
}

ChangeNotice::ChangeNotice(const TableWrites& writes, const QList<WritePropagation>& rules)
    : m_tables(propagatedTables(writes, rules))
{
    // A table a rule reached (a cascade) lost rows nobody named.
    TableSet unnamed;
    for (const TableWrite& write : writes) {
        TableSet reached = propagatedTables({write}, rules);
        reached.remove(write.table);
        unnamed.unite(reached);
    }
    for (const TableWrite& write : writes) {
        if (unnamed.contains(write.table))
            continue;
        if (!write.rows) {
            unnamed.insert(write.table);
            m_namedRows.remove(write.table);
            continue;
        }
        m_namedRows[write.table].unite(*write.rows);
    }
}

std::optional<RowKeys> ChangeNotice::rowsOf(TableId table) const
{
    const auto found = m_namedRows.constFind(table);
    if (found == m_namedRows.cend())
        return std::nullopt;
    return *found;
}

} // namespace vellora::sql
