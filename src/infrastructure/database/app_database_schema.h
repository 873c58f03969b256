#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vellora::table {
struct TableSchema;
}

// The SQL that builds the library database at the current schema. Every statement is written
// from the program's own table declarations and is safe to run again ("IF NOT EXISTS").
namespace vellora {

// The twenty tables of the library, in the order a new database creates them.
QStringList registryTableNames();

// The declaration of one registry table (columns, keys). Throws std::invalid_argument for a
// name that is not a registry table.
const table::TableSchema& registryTableSchema(const QString& table);

// "CREATE TABLE IF NOT EXISTS ..." with the current definition of one registry table. Throws
// std::invalid_argument for a name that is not a registry table.
QString createTableStatement(const QString& table);

// createTableStatement() of every registry table, in registry order.
QStringList createTableStatements();

// The definition of one column as CREATE TABLE and ALTER TABLE ... ADD COLUMN take it
// ("name TYPE NULL|NOT NULL [DEFAULT x] [constraint]"). Throws std::invalid_argument for an
// unknown table or column.
QString columnDefinition(const QString& table, const QString& column);

// The indexes on the content tables, the partial unique index of the default project included.
QStringList contentIndexStatements();

// One index on a sync bookkeeping table, with what an older file must have for it: the table,
// and for the conflict-pack index also the column conversations.conflict_group_id.
struct SyncIndex
{
    QString requiredTable;
    QString requiredColumn; // empty: the table suffices
    QString statement;
};

// The sync indexes in creation order, with their guards.
QList<SyncIndex> syncIndexes();

// The statements of syncIndexes(), for a new file where every guard holds.
QStringList syncIndexStatements();

// The two full-text tables, dialog_fts and snippet_fts.
QStringList fullTextTableStatements();

// The index that admits at most one default project.
QString projectsSingleDefaultIndexStatement();

} // namespace vellora
