#pragma once

#include "infrastructure/database/table/column_codec.h"
#include "infrastructure/database/table/table_schema.h"

#include <QString>

#include <cstddef>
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

// Where a field sits in its struct, found through a default-made instance: how a key or a
// reference named by a member pointer finds its column.
template<typename Class, typename T>
std::size_t fieldOffset(T Class::*field)
{
    static const Class probe{};
    return static_cast<std::size_t>(reinterpret_cast<const char*>(&(probe.*field)) -
                                    reinterpret_cast<const char*>(&probe));
}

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
    // Sets the partial row's member to the row's value (present, a null included).
    void (*copyToCompanion)(Companion&, const Row&) = nullptr;
    QString (*rowText)(const Row&) = nullptr;
    QString (*companionText)(const Companion&) = nullptr;

    ColumnDefinition withDefault(const char* sqlConstant) const
    {
        ColumnDefinition copy = *this;
        copy.info.defaultValue = QString::fromUtf8(sqlConstant);
        return copy;
    }
    ColumnDefinition withConstraint(const char* constraint) const
    {
        ColumnDefinition copy = *this;
        copy.info.constraint = QString::fromUtf8(constraint);
        return copy;
    }
    // A foreign key to the column of another table's row field; that table's class must be
    // declared (its header included) where this table is defined.
    template<typename TargetRow, typename T>
    ColumnDefinition references(T TargetRow::*field) const
    {
        using TargetTable = decltype(tableOfRow(static_cast<const TargetRow*>(nullptr)));
        ColumnDefinition copy = *this;
        copy.info.reference = ForeignKey{
            TargetTable::tableId,
            TargetTable::definition().schema.columnAtField(detail::fieldOffset(field)).name, false};
        return copy;
    }
    ColumnDefinition onDeleteCascade() const
    {
        ColumnDefinition copy = *this;
        copy.info.reference.value().cascadeOnDelete = true;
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

template<auto RowField, auto CompanionField>
void copyToCompanion(FieldClass<CompanionField>& companion, const FieldClass<RowField>& row)
{
    companion.*CompanionField = row.*RowField;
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
makeColumn(const char* field, const char* name, bool requiredOnInsert)
{
    using T = detail::FieldType<RowField>;
    using Codec = ColumnCodec<T>;
    static_assert(std::is_same_v<detail::FieldType<CompanionField>, std::optional<T>>,
                  "a partial row holds std::optional of the row's field type");

    ColumnDefinition<detail::FieldClass<RowField>, detail::FieldClass<CompanionField>> column;
    column.info.field = QString::fromUtf8(field);
    column.info.name = QString::fromUtf8(name);
    column.info.fieldOffset = detail::fieldOffset(RowField);
    column.info.type = Codec::sqlType;
    column.info.nullable = Codec::nullable;
    column.info.requiredOnInsert = requiredOnInsert;
    column.info.isBoolean = Codec::isBoolean;
    column.info.isEnum = Codec::isEnum;
    if (Codec::isBoolean)
        column.info.constraint =
            QStringLiteral("CHECK (%1 IN (0, 1))").arg(quoteIdentifier(column.info.name));
    column.rowValue = &detail::rowValue<RowField>;
    column.companionValue = &detail::companionValue<RowField, CompanionField>;
    column.read = &detail::readField<RowField>;
    column.copyToCompanion = &detail::copyToCompanion<RowField, CompanionField>;
    column.rowText = &detail::rowText<RowField>;
    column.companionText = &detail::companionText<RowField, CompanionField>;
    return column;
}

// A primary or unique key, named by the row's fields: `primaryKey(&DialogTag::dialogId,
// &DialogTag::tagId)`. A misspelt field does not compile.
template<typename Row>
struct KeyDeclaration
{
    bool primary = true;
    std::vector<std::size_t> fieldOffsets;
};

template<typename Row, typename... T>
KeyDeclaration<Row> primaryKey(T Row::*... fields)
{
    return {true, {detail::fieldOffset(fields)...}};
}

template<typename Row, typename... T>
KeyDeclaration<Row> uniqueKey(T Row::*... fields)
{
    return {false, {detail::fieldOffset(fields)...}};
}

// A whole table: its schema and its typed columns, in declared order.
template<typename Row, typename Companion>
struct TableDefinition
{
    using Column = ColumnDefinition<Row, Companion>;

    TableDefinition(sql::TableId id, const char* rowClass, const char* companionClass,
                    std::vector<Column> typedColumns, std::vector<KeyDeclaration<Row>> keys)
        : columns(std::move(typedColumns))
    {
        schema.id = id;
        schema.name = id.name();
        schema.rowClass = QString::fromUtf8(rowClass);
        schema.companionClass = QString::fromUtf8(companionClass);
        schema.columns.reserve(columns.size());
        for (const Column& column : columns)
            schema.columns.push_back(column.info);
        for (const KeyDeclaration<Row>& key : keys) {
            QStringList names;
            for (const std::size_t offset : key.fieldOffsets)
                names.append(schema.columnAtField(offset).name);
            if (key.primary)
                schema.keys.primaryKey = names;
            else
                schema.keys.uniqueKeys.append(names);
        }
    }

    TableSchema schema;
    std::vector<Column> columns;
};

} // namespace vellora::table
