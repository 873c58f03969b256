#pragma once

#include "infrastructure/database/sql/table_id.h"

#include <QList>

namespace vellora::sql {

enum class UpdateKind
{
    Unknown, // the write did not say; propagation rules of every kind apply to it
    Insert,
    Update,
    Delete,
};

// A table that a statement wrote. Writes declare their tables themselves: SQLite's update hook
// misses truncating deletes, WITHOUT ROWID tables and names FTS5 shadow tables instead.
struct TableWrite
{
    TableId table;
    UpdateKind kind = UpdateKind::Unknown;

    friend bool operator==(const TableWrite&, const TableWrite&) = default;
};

inline TableWrite insertedInto(TableId table)
{
    return {table, UpdateKind::Insert};
}
inline TableWrite updatedIn(TableId table)
{
    return {table, UpdateKind::Update};
}
inline TableWrite deletedFrom(TableId table)
{
    return {table, UpdateKind::Delete};
}
inline TableWrite wroteTo(TableId table)
{
    return {table, UpdateKind::Unknown};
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

} // namespace vellora::sql
