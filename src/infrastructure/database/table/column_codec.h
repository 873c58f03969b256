#pragma once

#include "infrastructure/database/sql/sql_value.h"
#include "infrastructure/database/sql/statement.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <type_traits>

namespace vellora::table {

enum class SqlType
{
    Text,
    Integer,
};

// How an enumeration stored by name reaches its column. Specialised next to the enumeration's
// storage names (sync_enum_storage.h); `parse` throws, naming the text, for a name that is no
// value, so a row holding one is never produced.
template<typename E>
struct EnumStorage;

// How one field type is written to and read from its column. A nullable column is a field of
// std::optional<T>; everything else about it comes from T.
template<typename T>
struct ColumnCodec;

template<>
struct ColumnCodec<QString>
{
    static constexpr SqlType sqlType = SqlType::Text;
    static constexpr bool nullable = false;
    static constexpr bool isBoolean = false;
    static constexpr bool isEnum = false;

    static sql::SqlValue toSql(const QString& value) { return value; }
    static QString read(const sql::Statement& row, int column) { return row.get<QString>(column); }
    static QString text(const QString& value) { return value; }
};

template<>
struct ColumnCodec<qint64>
{
    static constexpr SqlType sqlType = SqlType::Integer;
    static constexpr bool nullable = false;
    static constexpr bool isBoolean = false;
    static constexpr bool isEnum = false;

    static sql::SqlValue toSql(qint64 value) { return static_cast<std::int64_t>(value); }
    static qint64 read(const sql::Statement& row, int column) { return row.get<qint64>(column); }
    static QString text(qint64 value) { return QString::number(value); }
};

// Booleans are INTEGER 0 or 1; any other stored integer reads as true.
template<>
struct ColumnCodec<bool>
{
    static constexpr SqlType sqlType = SqlType::Integer;
    static constexpr bool nullable = false;
    static constexpr bool isBoolean = true;
    static constexpr bool isEnum = false;

    static sql::SqlValue toSql(bool value) { return std::int64_t{value ? 1 : 0}; }
    static bool read(const sql::Statement& row, int column) { return row.get<bool>(column); }
    static QString text(bool value)
    {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    }
};

template<typename E>
requires std::is_enum_v<E>
struct ColumnCodec<E>
{
    static constexpr SqlType sqlType = SqlType::Text;
    static constexpr bool nullable = false;
    static constexpr bool isBoolean = false;
    static constexpr bool isEnum = true;

    static sql::SqlValue toSql(E value) { return EnumStorage<E>::name(value); }
    static E read(const sql::Statement& row, int column)
    {
        return EnumStorage<E>::parse(row.get<QString>(column));
    }
    static QString text(E value) { return EnumStorage<E>::text(value); }
};

template<typename T>
struct ColumnCodec<std::optional<T>>
{
    using Inner = ColumnCodec<T>;
    static constexpr SqlType sqlType = Inner::sqlType;
    static constexpr bool nullable = true;
    static constexpr bool isBoolean = Inner::isBoolean;
    static constexpr bool isEnum = Inner::isEnum;

    static sql::SqlValue toSql(const std::optional<T>& value)
    {
        return value ? Inner::toSql(*value) : sql::SqlValue{};
    }
    static std::optional<T> read(const sql::Statement& row, int column)
    {
        if (row.isNull(column))
            return std::nullopt;
        return Inner::read(row, column);
    }
    static QString text(const std::optional<T>& value)
    {
        return value ? Inner::text(*value) : QStringLiteral("null");
    }
};

} // namespace vellora::table
