#include "infrastructure/database/sql/table_write.h"

namespace vellora::sql {

TableSet propagatedTables(const TableWrites& writes, const QList<WritePropagation>& rules)
{
    TableWrites closure;
    const auto add = [&closure](const TableWrite& write) {
        if (!closure.contains(write))
            closure.append(write);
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
                               current.kind == UpdateKind::Unknown ? rule.kind : current.kind});
        }
    }

    TableSet tables;
    for (const TableWrite& write : closure)
        tables.insert(write.table);
    return tables;
}

} // namespace vellora::sql
