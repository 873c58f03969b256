#pragma once

#include "infrastructure/database/sql/table_id.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellora::sql {

enum class UpdateKind
{
    Unknown, // the write did not say; propagation rules of every kind apply to it
    Insert,
    Update,
    Delete,
};

// The primary keys of the rows a write touched, each as rowKey() of its key columns.
using RowKeys = QSet<QString>;

// One key text for the values of a primary key, in the key's column order.
inline QString rowKey(const QStringList& keyValues)
{
    return keyValues.join(QChar(0x1f));
}

// A table that a statement wrote. Writes declare their tables themselves: SQLite's update hook
// misses truncating deletes, WITHOUT ROWID tables and names FTS5 shadow tables instead. A write
// that knows which rows it touched names them, so that a stream can re-read those rows alone;
// one that does not (a bulk statement) leaves `rows` empty and its watchers read everything.
struct TableWrite
{
    TableId table;
    UpdateKind kind = UpdateKind::Unknown;
    std::optional<RowKeys> rows;

    friend bool operator==(const TableWrite&, const TableWrite&) = default;
};

inline TableWrite insertedInto(TableId table, std::optional<RowKeys> rows = std::nullopt)
{
    return {table, UpdateKind::Insert, std::move(rows)};
}
inline TableWrite updatedIn(TableId table, std::optional<RowKeys> rows = std::nullopt)
{
    return {table, UpdateKind::Update, std::move(rows)};
}
inline TableWrite deletedFrom(TableId table, std::optional<RowKeys> rows = std::nullopt)
{
    return {table, UpdateKind::Delete, std::move(rows)};
}
inline TableWrite wroteTo(TableId table)
{
    return {table, UpdateKind::Unknown, std::nullopt};
}

using TableWrites = QList<TableWrite>;

// "A write of `kind` on `source` is also reported as the same kind of write on `target`",
// mirroring ON DELETE CASCADE references so that watchers of dependent tables re-run.
struct WritePropagation
{
    TableId source;
    TableId target;
    UpdateKind kind = UpdateKind::Delete;

    friend bool operator==(const WritePropagation&, const WritePropagation&) = default;
};

// Every table a set of writes touched, widened transitively by the rules. A rule applies to a
// write of its own kind and to a write that states no kind.
TableSet propagatedTables(const TableWrites& writes, const QList<WritePropagation>& rules);

// What one commit changed: the tables, and for each table the rows, when every write of it
// named them. A table reached only through a propagation rule (a cascade) has unnamed rows.
class ChangeNotice
{
public:
    ChangeNotice() = default;
    ChangeNotice(const TableWrites& writes, const QList<WritePropagation>& rules);

    const TableSet& tables() const { return m_tables; }
    bool touches(TableId table) const { return m_tables.contains(table); }
    // The rows of `table` the commit wrote; empty when it wrote the table without naming them
    // (or did not write it: ask touches() first).
    std::optional<RowKeys> rowsOf(TableId table) const;

private:
    TableSet m_tables;
    QHash<TableId, RowKeys> m_namedRows; // tables whose every write named its rows
};

} // namespace vellora::sql
