#pragma once

#include "infrastructure/database/table/column_codec.h"
#include "infrastructure/database/table/table_schema.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace vellora::table {

namespace detail {

template<typename Member>
struct MemberPointer;
template<typename Class, typename T>
struct MemberPointer<T Class::*>
{
    using ClassType = Class;
    using ValueType = T;
};

template<auto Field>
using FieldType = typename MemberPointer<decltype(Field)>::ValueType;
template<auto Field>
using FieldClass = typename MemberPointer<decltype(Field)>::ClassType;

} // namespace detail

// One column of a table with its row type `Row` and partial-row type `Companion`: the column's
// facts plus how to get its value out of a row or a partial row and into a row.
template<typename Row, typename Companion>
struct ColumnDefinition
{
    ColumnInfo info;
    sql::SqlValue (*rowValue)(const Row&) = nullptr;
    // Absent member: nothing; present member: its value (a present null is an empty SqlValue).
    std::optional<sql::SqlValue> (*companionValue)(const Companion&) = nullptr;
    void (*read)(Row&, const sql::Statement&, int column) = nullptr;
    QString (*rowText)(const Row&) = nullptr;
    QString (*companionText)(const Companion&) = nullptr;

    ColumnDefinition withDefault(const QString& sqlConstant) const
    {
        ColumnDefinition copy = *this;
        copy.info.defaultValue = sqlConstant;
        return copy;
    }
    ColumnDefinition withConstraint(const QString& constraint) const
    {
        ColumnDefinition copy = *this;
        copy.info.constraint = constraint;
        return copy;
    }
};

namespace detail {

template<auto RowField>
sql::SqlValue rowValue(const FieldClass<RowField>& row)
{
    return ColumnCodec<FieldType<RowField>>::toSql(row.*RowField);
}

template<auto RowField, auto CompanionField>
std::optional<sql::SqlValue> companionValue(const FieldClass<CompanionField>& companion)
{
    const auto& member = companion.*CompanionField;
    if (!member)
        return std::nullopt;
    return ColumnCodec<FieldType<RowField>>::toSql(*member);
}

template<auto RowField>
void readField(FieldClass<RowField>& row, const sql::Statement& statement, int column)
{
    row.*RowField = ColumnCodec<FieldType<RowField>>::read(statement, column);
}

template<auto RowField>
QString rowText(const FieldClass<RowField>& row)
{
    return ColumnCodec<FieldType<RowField>>::text(row.*RowField);
}

template<auto RowField, auto CompanionField>
QString companionText(const FieldClass<CompanionField>& companion)
{
    const auto& member = companion.*CompanionField;
    if (!member)
        return QStringLiteral("Value.absent()");
    return QStringLiteral("Value(") + ColumnCodec<FieldType<RowField>>::text(*member) + u')';
}

} // namespace detail

// The column declaration of `RowField` (a T member of the row) and `CompanionField` (its
// std::optional<T> member of the partial row). Booleans get their 0/1 CHECK here.
template<auto RowField, auto CompanionField>
ColumnDefinition<detail::FieldClass<RowField>, detail::FieldClass<CompanionField>>
makeColumn(const QString& field, const QString& name, bool requiredOnInsert)
{
    using T = detail::FieldType<RowField>;
    using Codec = ColumnCodec<T>;
    static_assert(std::is_same_v<detail::FieldType<CompanionField>, std::optional<T>>,
                  "a partial row holds std::optional of the row's field type");

    ColumnDefinition<detail::FieldClass<RowField>, detail::FieldClass<CompanionField>> column;
    column.info.field = field;
    column.info.name = name;
    column.info.type = Codec::sqlType;
    column.info.nullable = Codec::nullable;
    column.info.requiredOnInsert = requiredOnInsert;
    column.info.isBoolean = Codec::isBoolean;
    column.info.isEnum = Codec::isEnum;
    if (Codec::isBoolean)
        column.info.constraint = QStringLiteral("CHECK (%1 IN (0, 1))").arg(quoteIdentifier(name));
    column.rowValue = &detail::rowValue<RowField>;
    column.companionValue = &detail::companionValue<RowField, CompanionField>;
    column.read = &detail::readField<RowField>;
    column.rowText = &detail::rowText<RowField>;
    column.companionText = &detail::companionText<RowField, CompanionField>;
    return column;
}

// A whole table: its schema and its typed columns, in declared order.
template<typename Row, typename Companion>
struct TableDefinition
{
    using Column = ColumnDefinition<Row, Companion>;

    TableDefinition(QString name, QString rowClass, QString companionClass,
                    std::vector<Column> typedColumns, TableKeys keys)
        : columns(std::move(typedColumns))
    {
        schema.name = std::move(name);
        schema.rowClass = std::move(rowClass);
        schema.companionClass = std::move(companionClass);
        schema.keys = std::move(keys);
        schema.columns.reserve(columns.size());
        for (const Column& column : columns)
            schema.columns.push_back(column.info);
    }

    TableSchema schema;
    std::vector<Column> columns;
};

} // namespace vellora::table
