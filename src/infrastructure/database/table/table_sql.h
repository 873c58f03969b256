#pragma once

#include "infrastructure/database/sql/sql_value.h"
#include "infrastructure/database/table/table_schema.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

// The row-type-free half of the generic table statements: SQL text and the integrity check.
namespace vellora::table {

// "?, ?, ?": one placeholder per value of a VALUES or IN list.
QString placeholders(qsizetype count);

// A partial row that cannot be written: a required value is missing or a NOT NULL column is
// given a null. Thrown before anything is written.
class InvalidDataException : public std::runtime_error
{
public:
    explicit InvalidDataException(const QString& message);
};

// A result row that cannot become a row object (a column of the table is missing from it).
class RowMappingException : public std::runtime_error
{
public:
    explicit RowMappingException(const QString& message);
};

// Column name to value, in declared order.
using ColumnValues = std::vector<std::pair<QString, sql::SqlValue>>;

// One value per column in declared order: nothing for an absent member.
using PresentValues = std::vector<std::optional<sql::SqlValue>>;

enum class IntegrityCheck
{
    forUpdate, // only present values are checked
    forInsert, // a required column must also be present
};

enum class InsertMode
{
    Insert,
    InsertOrReplace,
    InsertOrIgnore,
};

// Throws InvalidDataException listing every failing field when `values` cannot be written.
// `describe` gives the partial row's text form for the message; it runs only on failure.
template<typename Describe>
void validateIntegrity(const TableSchema& schema, const PresentValues& values, IntegrityCheck check,
                       Describe&& describe);
QStringList integrityFailures(const TableSchema& schema, const PresentValues& values,
                              IntegrityCheck check);
[[noreturn]] void throwIntegrityFailures(const QString& text, const QStringList& failures);

template<typename Describe>
void validateIntegrity(const TableSchema& schema, const PresentValues& values, IntegrityCheck check,
                       Describe&& describe)
{
    const QStringList failures = integrityFailures(schema, values, check);
    if (!failures.isEmpty())
        throwIntegrityFailures(describe(), failures);
}

// The present values only, in declared order.
ColumnValues presentColumns(const TableSchema& schema, const PresentValues& values);
// The column names of `values`, in their order.
QStringList columnNames(const ColumnValues& values);

QString insertStatement(const TableSchema& schema, const ColumnValues& values, InsertMode mode);
// An insert that, when a row with the same `conflictTarget` exists, updates it instead: with the
// inserted values of every column in `excludedColumns` and then with bound values of the columns
// in `updateValues` (placed after the inserted values). Nothing to update: DO NOTHING.
QString upsertStatement(const TableSchema& schema, const ColumnValues& values,
                        const QStringList& conflictTarget, const QStringList& excludedColumns,
                        const ColumnValues& updateValues);
QString updateStatement(const TableSchema& schema, const ColumnValues& values,
                        const QString& where);
QString selectStatement(const TableSchema& schema, const QString& where);
QString deleteStatement(const TableSchema& schema, const QString& where);

// "Name(a: x, b: y)".
QString textForm(const QString& className, const QStringList& fields);

size_t hashSqlValue(const sql::SqlValue& value, size_t seed);

} // namespace vellora::table
