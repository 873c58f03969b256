#pragma once

#include "infrastructure/database/sql/table_id.h"
#include "infrastructure/database/sql/table_write.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace vellora::table {
struct TableSchema;
}

// The SQL that builds the library database at the current schema. Every statement is written
// from the program's own table declarations and is safe to run again ("IF NOT EXISTS").
namespace vellora {

// The twenty tables of the library, in the order a new database creates them.
const std::vector<const table::TableSchema*>& registryTables();

// The registry tables and the two full-text tables: every table a write or a watched query of
// the library may name.
sql::TableSet libraryTables();

// A delete on a table that others reference with ON DELETE CASCADE is also reported as a delete
// on those: one rule per cascading reference of the registry tables, in registry order.
QList<sql::WritePropagation> cascadeWritePropagation();

// "CREATE TABLE IF NOT EXISTS ..." of every registry table, in registry order.
QStringList createTableStatements();

// The id of the default project, the project of tasks that belong to none of the user's.
QString defaultProjectRowId();

struct IndexDeclaration
{
    QString name;
    QString target; // "ON table (columns)", with a WHERE clause for a partial index
    bool unique = false;
    // For a unique index: the statement that makes an older file's rows satisfy it, run before
    // the index is made, so that no upgrade fails for good on data it can repair.
    QString repair{};

    // "CREATE [UNIQUE] INDEX IF NOT EXISTS name target;"
    QString statement() const;
};

// The indexes on the content tables, the partial unique index of the default project last.
QList<IndexDeclaration> contentIndexes();

// One index on a sync bookkeeping table, with what an older file must have for it: the table,
// and for the conflict-pack index also the column conversations.conflict_group_id.
struct SyncIndex
{
    sql::TableId requiredTable;
    QString requiredColumn; // empty: the table suffices
    IndexDeclaration index;
};

// The sync indexes in creation order, with their guards.
QList<SyncIndex> syncIndexes();

// The names of all seventeen indexes: the content indexes, then the sync indexes.
QStringList indexNames();

// The index that admits at most one default project.
IndexDeclaration projectsSingleDefaultIndex();

} // namespace vellora
