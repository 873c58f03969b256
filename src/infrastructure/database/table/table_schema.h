#pragma once

#include "infrastructure/database/table/column_codec.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace vellora::table {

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

    // "name TYPE NOT NULL DEFAULT x constraint", as CREATE TABLE and ADD COLUMN take it.
    QString definition() const;
};

struct TableKeys
{
    QStringList primaryKey{}; // SQL column names, in key order
    QList<QStringList> uniqueKeys{};
};

// One table's SQL shape and its class names.
struct TableSchema
{
    QString name;
    QString rowClass;
    QString companionClass;
    std::vector<ColumnInfo> columns; // declared order
    TableKeys keys;

    const ColumnInfo* column(const QString& sqlName) const;
    // The SQL column names, in declared order.
    QStringList columnNames() const;
    // "CREATE TABLE [IF NOT EXISTS] name (columns, PRIMARY KEY (...), UNIQUE (...))".
    QString createStatement(bool ifNotExists = true) const;
    // The same definition under another table name (for a rebuild beside the old table).
    QString createStatementAs(const QString& tableName, bool ifNotExists = true) const;
};

// SQL identifier quoting; names here are the program's own, never outside input.
QString quoteIdentifier(const QString& name);

} // namespace vellora::table
