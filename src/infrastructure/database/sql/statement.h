#pragma once

#include "infrastructure/database/sql/sql_value.h"

#include <QByteArray>
#include <QString>

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

struct sqlite3_stmt;

namespace vellora::sql {

class StatementCache;

namespace detail {

struct StatementFinalizer
{
    void operator()(sqlite3_stmt* statement) const noexcept;
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

template<typename T>
struct IsOptional : std::false_type
{};
template<typename T>
struct IsOptional<std::optional<T>> : std::true_type
{};

} // namespace detail

template<typename T>
concept SqlInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>;

// One prepared statement, move-only. Values are always bound (1-based positions), never spliced
// into the SQL text. A statement taken from a connection's cache goes back to it, reset and
// with its bindings cleared, when this object is destroyed; it must not outlive its connection.
class Statement
{
public:
    Statement(detail::StatementHandle handle, StatementCache* cache, QString sql);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Binding. Binding after a step resets the statement first, so a statement can be re-run.
    Statement& bind(int position, std::nullopt_t);
    Statement& bind(int position, std::nullptr_t);
    Statement& bind(int position, bool value);
    template<SqlInteger T>
    Statement& bind(int position, T value)
    {
        return bindInt64(position, static_cast<std::int64_t>(value));
    }
    Statement& bind(int position, double value);
    Statement& bind(int position, const QString& text);
    Statement& bind(int position, QStringView text);
    Statement& bind(int position, const char16_t* text)
    {
        return bind(position, QStringView(text));
    }
    Statement& bind(int position, const QByteArray& blob);
    Statement& bind(int position, const SqlValue& value);
    template<typename T>
    Statement& bind(int position, const std::optional<T>& value)
    {
        return value ? bind(position, *value) : bind(position, std::nullopt);
    }

    // Binds the arguments to positions 1..n.
    template<typename... Args>
    Statement& bindAll(const Args&... args)
    {
        int position = 0;
        (bind(++position, args), ...);
        return *this;
    }

    // Advances to the next row; false once the statement is done. Debug builds throw
    // std::logic_error, naming the SQL, when a parameter of the statement was left unbound.
    bool step();
    // Runs the statement to completion and resets it. Refuses a statement that returns rows:
    // reading rows is what step() is for.
    void run();
    void reset();

    // Reading the current row. A NULL read into a non-optional type is an error, so a schema
    // mistake surfaces at once instead of turning into 0 or an empty text.
    bool isNull(int column) const;
    int columnCount() const;
    QString columnName(int column) const;
    std::int64_t int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;
    SqlValue value(int column) const;

    template<typename T>
    T get(int column) const
    {
        if constexpr (detail::IsOptional<T>::value) {
            if (isNull(column))
                return std::nullopt;
            return get<typename T::value_type>(column);
        } else if constexpr (std::same_as<T, bool>) {
            return int64(column) != 0;
        } else if constexpr (SqlInteger<T>) {
            return static_cast<T>(int64(column));
        } else if constexpr (std::floating_point<T>) {
            return static_cast<T>(real(column));
        } else if constexpr (std::same_as<T, QString>) {
            return text(column);
        } else if constexpr (std::same_as<T, QByteArray>) {
            return blob(column);
        } else if constexpr (std::same_as<T, SqlValue>) {
            return value(column);
        } else {
            static_assert(sizeof(T) == 0, "no column reader for this type");
        }
    }

    QString sql() const;

    // Positions of named result columns, kept for as long as this object lives, so that a
    // mapping of many rows resolves its columns once. `owner` and `prefix` tell the mappings
    // apart (a join maps two tables under two prefixes).
    const std::vector<int>* cachedColumnIndexes(const void* owner, const QString& prefix) const;
    const std::vector<int>& cacheColumnIndexes(const void* owner, const QString& prefix,
                                               std::vector<int> indexes) const;

private:
    struct ColumnIndexes
    {
        const void* owner = nullptr;
        QString prefix;
        std::vector<int> indexes;
    };

    Statement& bindInt64(int position, std::int64_t value);
    // Binds the stored form of a text (encodeStoredText's), kept until the next binding or reset.
    Statement& bindStoredText(int position, QByteArray bytes);
    void prepareForBinding();
    // Throws unless the bind succeeded; notes the position as bound.
    void checkBind(int resultCode, int position);
    void requireEveryParameterBound() const;
    void requireNotNull(int column) const;
    [[noreturn]] void fail(int resultCode) const;

    detail::StatementHandle m_handle;
    StatementCache* m_cache = nullptr;
    QString m_sql;
    // UTF-8 copies of bound texts, alive until the next binding or reset: SQLite reads them in
    // place instead of copying them a second time.
    std::vector<QByteArray> m_boundTexts;
    mutable std::vector<ColumnIndexes> m_columnIndexes;
    // Positions bound since the statement was taken from its cache (debug builds only).
    std::vector<bool> m_bound;
    bool m_stepped = false;
};

} // namespace vellora::sql
