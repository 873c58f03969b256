#pragma once

#include "infrastructure/database/sql/table_id.h"
#include "infrastructure/database/table/column_codec.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

namespace vellora::table {

// A REFERENCES clause, kept as data so that the rules which report a delete on the referenced
// table as a delete on this one come from the same declaration as the DDL.
struct ForeignKey
{
    sql::TableId table;
    QString column;
    bool cascadeOnDelete = false;

    // "REFERENCES table (column)[ ON DELETE CASCADE]".
    QString clause() const;
};

// What a column declaration says about its column, without the row type: enough to write the
// schema and the SQL of the generic statements.
struct ColumnInfo
{
    QString field; // the row's field name, used by text forms and the integrity check
    QString name;  // the SQL column name
    SqlType type = SqlType::Text;
    bool nullable = false;
    bool requiredOnInsert = false;
    bool isBoolean = false;
    bool isEnum = false;
    QString defaultValue; // SQL constant; empty: none
    QString constraint;   // appended verbatim; empty: none
    std::optional<ForeignKey> reference;
    std::size_t fieldOffset = 0; // where the field sits in the row, to find a column by field

    // "name TYPE NOT NULL DEFAULT x constraint references", as CREATE TABLE and ADD COLUMN take
    // it.
    QString definition() const;
};

struct TableKeys
{
    QStringList primaryKey{}; // SQL column names, in key order
    QList<QStringList> uniqueKeys{};
};

enum class CreateMode
{
    ifNotExists, // "CREATE TABLE IF NOT EXISTS": a table already there is left as it is
    mustNotExist,
};

// One table's SQL shape and its class names.
struct TableSchema
{
    sql::TableId id;
    QString name;
    QString rowClass;
    QString companionClass;
    std::vector<ColumnInfo> columns; // declared order
    TableKeys keys;

    const ColumnInfo* column(const QString& sqlName) const;
    // The column of the row field at `offset`; throws std::logic_error when there is none.
    const ColumnInfo& columnAtField(std::size_t offset) const;
    // The SQL column names, in declared order.
    QStringList columnNames() const;
    // "CREATE TABLE [IF NOT EXISTS] name (columns, PRIMARY KEY (...), UNIQUE (...))".
    QString createStatement(CreateMode mode = CreateMode::ifNotExists) const;
    // The same definition under another table name (for a rebuild beside the old table).
    QString createStatementAs(const QString& tableName,
                              CreateMode mode = CreateMode::ifNotExists) const;
};

// SQL identifier quoting; names here are the program's own, never outside input.
QString quoteIdentifier(const QString& name);

} // namespace vellora::table
