#pragma once

#include <QList>
#include <QSet>
#include <QString>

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
    QString table;
    UpdateKind kind = UpdateKind::Unknown;

    friend bool operator==(const TableWrite&, const TableWrite&) = default;
};

inline TableWrite insertedInto(const QString& table)
{
    return {table, UpdateKind::Insert};
}
inline TableWrite updatedIn(const QString& table)
{
    return {table, UpdateKind::Update};
}
inline TableWrite deletedFrom(const QString& table)
{
    return {table, UpdateKind::Delete};
}
inline TableWrite wroteTo(const QString& table)
{
    return {table, UpdateKind::Unknown};
}

using TableWrites = QList<TableWrite>;

// "A write of `kind` on `source` is also reported as the same kind of write on `target`",
// mirroring ON DELETE CASCADE references so that watchers of dependent tables re-run.
struct WritePropagation
{
    QString source;
    QString target;
    UpdateKind kind = UpdateKind::Delete;
};

// The names of every table a set of writes touched, widened transitively by the rules. A rule
// applies to a write of its own kind and to a write that states no kind.
QSet<QString> propagatedTables(const TableWrites& writes, const QList<WritePropagation>& rules);

} // namespace vellora::sql
