#pragma once

#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/sql/table_write.h"
#include "infrastructure/database/table/table_definition.h"
#include "infrastructure/database/table/table_sql.h"

#include <QHash>
#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

namespace vellora::table {

// The operations every table offers, over the definition that `Derived::definition()` returns.
// Statements run on the connection the caller passes (the owner thread's or a worker's) and
// declare the table they write, so watchers hear about every change.
//
// `where` texts are the program's own SQL after WHERE (an ORDER BY may follow); outside values
// are always bound through plain "?" placeholders, numbered after the values the statement
// writes itself.
template<typename Derived, typename Row, typename Companion>
class Table
{
public:
    using RowType = Row;
    using CompanionType = Companion;
    using Definition = TableDefinition<Row, Companion>;

    static const TableSchema& schema() { return Derived::definition().schema; }
    static const QString& tableName() { return schema().name; }

    // Builds a row from a result row whose columns are named like the table's (with `prefix`
    // and "." in front when given). Throws RowMappingException for a missing column, and the
    // column's read error for a NULL in a NOT NULL column or an unknown enumeration name.
    // The column positions are looked up once per statement and reused for its later rows.
    static Row map(const sql::Statement& result, const QString& prefix = {})
    {
        const auto& definition = Derived::definition();
        const std::vector<int>* indexes = result.cachedColumnIndexes(&definition, prefix);
        if (indexes == nullptr)
            indexes =
                &result.cacheColumnIndexes(&definition, prefix, resolveColumns(result, prefix));
        Row row;
        std::size_t i = 0;
        for (const auto& column : definition.columns)
            column.read(row, result, (*indexes)[i++]);
        return row;
    }

    static ColumnValues toColumns(const Row& row)
    {
        ColumnValues values;
        for (const auto& column : Derived::definition().columns) {
            sql::SqlValue value = column.rowValue(row);
            if (!sql::isNull(value))
                values.emplace_back(column.info.name, std::move(value));
        }
        return values;
    }

    static ColumnValues toColumns(const Companion& companion)
    {
        return presentColumns(schema(), presentValues(companion));
    }

    // A partial row holding every column of `row`, its nulls as present nulls: written with
    // insertOnConflictUpdate it stands for the whole row.
    static Companion companionOf(const Row& row)
    {
        Companion companion;
        for (const auto& column : Derived::definition().columns)
            column.copyToCompanion(companion, row);
        return companion;
    }

    static QString toString(const Row& row)
    {
        QStringList fields;
        for (const auto& column : Derived::definition().columns)
            fields.append(column.info.field + u": " + column.rowText(row));
        return textForm(schema().rowClass, fields);
    }

    static QString toString(const Companion& companion)
    {
        QStringList fields;
        for (const auto& column : Derived::definition().columns)
            fields.append(column.info.field + u": " + column.companionText(companion));
        fields.append(companion.rowid ? QStringLiteral("rowid: Value(%1)").arg(*companion.rowid)
                                      : QStringLiteral("rowid: Value.absent()"));
        return textForm(schema().companionClass, fields);
    }

    static size_t hash(const Row& row, size_t seed)
    {
        for (const auto& column : Derived::definition().columns)
            seed = hashSqlValue(column.rowValue(row), seed);
        return seed;
    }

    // Fails with InvalidDataException when `companion` cannot be inserted or written as an
    // update.
    static void validateIntegrity(const Companion& companion,
                                  IntegrityCheck check = IntegrityCheck::forUpdate)
    {
        table::validateIntegrity(schema(), presentValues(companion), check,
                                 [&companion] { return toString(companion); });
    }

    // Inserts the present members; absent ones take their SQL defaults. Returns the rowid.
    static std::int64_t insert(sql::Connection& connection, const Companion& companion,
                               InsertMode mode = InsertMode::Insert)
    {
        validateIntegrity(companion, IntegrityCheck::forInsert);
        const ColumnValues values = toColumns(companion);
        const std::optional<sql::RowKeys> rows = rowsOf(values);
        sql::TableWrites writes{sql::insertedInto(Derived::tableId, rows)};
        // A replaced row is deleted first, with its cascades. An ignored insert may have
        // written nothing, which a named row also covers.
        if (mode == InsertMode::InsertOrReplace)
            writes.append(sql::deletedFrom(Derived::tableId, rows));
        run(connection, insertStatement(schema(), values, mode), writes, values);
        return connection.lastInsertRowId();
    }

    // Inserts, or, when a row with the same primary key exists, overwrites that row's columns
    // that `companion` holds (the absent ones keep their stored values).
    static void insertOnConflictUpdate(sql::Connection& connection, const Companion& companion)
    {
        validateIntegrity(companion, IntegrityCheck::forInsert);
        const ColumnValues values = toColumns(companion);
        run(connection,
            upsertStatement(schema(), values, schema().keys.primaryKey, columnNames(values), {}),
            upsertWrites(rowsOf(values)), values);
    }

    // Inserts `companion`, or, when a row with the same `conflictTarget` (default: the primary
    // key) exists, writes the present members of `onConflict` into it.
    static void upsert(sql::Connection& connection, const Companion& companion,
                       const Companion& onConflict, const QStringList& conflictTarget = {})
    {
        validateIntegrity(companion, IntegrityCheck::forInsert);
        validateIntegrity(onConflict, IntegrityCheck::forUpdate);
        const ColumnValues values = toColumns(companion);
        const ColumnValues updates = toColumns(onConflict);
        const QStringList target =
            conflictTarget.isEmpty() ? schema().keys.primaryKey : conflictTarget;
        ColumnValues bound = values;
        bound.insert(bound.end(), updates.begin(), updates.end());
        // Only a conflict on the primary key that leaves the key alone writes the row the
        // values name.
        const bool keyedRow = target == schema().keys.primaryKey &&
                              std::none_of(updates.begin(), updates.end(), [](const auto& update) {
                                  return schema().keys.primaryKey.contains(update.first);
                              });
        run(connection, upsertStatement(schema(), values, target, {}, updates),
            upsertWrites(keyedRow ? rowsOf(values) : std::nullopt), bound);
    }

    // Writes the present members of `changes` into the rows matching `where`; returns the
    // number of rows changed (0 without running anything when no member is present).
    template<typename... Args>
    static int update(sql::Connection& connection, const Companion& changes, const QString& where,
                      const Args&... args)
    {
        validateIntegrity(changes, IntegrityCheck::forUpdate);
        const ColumnValues values = toColumns(changes);
        if (values.empty())
            return 0;
        return run(connection, updateStatement(schema(), values, where),
                   {sql::updatedIn(Derived::tableId, rowsMatching(where, args...))}, values,
                   args...);
    }

    // The rows matching `where` (every row when it is empty).
    template<typename... Args>
    static std::vector<Row> select(sql::Connection& connection, const QString& where = {},
                                   const Args&... args)
    {
        return connection.select(selectStatement(schema(), where), &mapInOrder, args...);
    }

    template<typename... Args>
    static std::optional<Row> selectFirst(sql::Connection& connection, const QString& where,
                                          const Args&... args)
    {
        return connection.selectFirst(selectStatement(schema(), where), &mapInOrder, args...);
    }

    // Deletes the rows matching `where`; returns how many went.
    template<typename... Args>
    static int deleteWhere(sql::Connection& connection, const QString& where, const Args&... args)
    {
        return connection.execute(
            deleteStatement(schema(), where),
            {sql::deletedFrom(Derived::tableId, rowsMatching(where, args...))}, args...);
    }

    static int deleteAll(sql::Connection& connection)
    {
        return connection.execute(deleteStatement(schema(), {}),
                                  {sql::deletedFrom(Derived::tableId)});
    }

private:
    static PresentValues presentValues(const Companion& companion)
    {
        PresentValues values;
        values.reserve(Derived::definition().columns.size());
        for (const auto& column : Derived::definition().columns)
            values.push_back(column.companionValue(companion));
        return values;
    }

    // Rows of selectStatement(): the columns in declared order.
    static Row mapInOrder(const sql::Statement& result)
    {
        Row row;
        int index = 0;
        for (const auto& column : Derived::definition().columns)
            column.read(row, result, index++);
        return row;
    }

    static std::vector<int> resolveColumns(const sql::Statement& result, const QString& prefix)
    {
        const QString keyPrefix = prefix.isEmpty() ? QString() : QString(prefix + u'.');
        const int count = result.columnCount();
        QHash<QString, int> positions;
        positions.reserve(count);
        for (int i = count - 1; i >= 0; --i) // the first of two equal names wins
            positions.insert(result.columnName(i), i);
        std::vector<int> indexes;
        indexes.reserve(Derived::definition().columns.size());
        for (const auto& column : Derived::definition().columns) {
            const QString key = keyPrefix + column.info.name;
            const auto found = positions.constFind(key);
            if (found == positions.cend()) {
                throw RowMappingException(
                    QStringLiteral("The column %1 is missing from a row of %2")
                        .arg(key, tableName()));
            }
            indexes.push_back(*found);
        }
        return indexes;
    }

    static sql::TableWrites upsertWrites(const std::optional<sql::RowKeys>& rows)
    {
        return {sql::insertedInto(Derived::tableId, rows), sql::updatedIn(Derived::tableId, rows)};
    }

    // The row whose whole primary key `values` hold; nothing when a key column is missing.
    static std::optional<sql::RowKeys> rowsOf(const ColumnValues& values)
    {
        QStringList key;
        for (const QString& column : schema().keys.primaryKey) {
            const auto found = std::find_if(values.begin(), values.end(), [&](const auto& value) {
                return value.first == column;
            });
            if (found == values.end())
                return std::nullopt;
            if (const auto* text = std::get_if<QString>(&found->second))
                key.append(*text);
            else if (const auto* number = std::get_if<std::int64_t>(&found->second))
                key.append(QString::number(*number));
            else
                return std::nullopt;
        }
        if (key.isEmpty())
            return std::nullopt;
        return sql::RowKeys{sql::rowKey(key)};
    }

    // "key = ? AND …" over the primary key, in its column order.
    static const QString& primaryKeyCondition()
    {
        static const QString condition = [] {
            QStringList parts;
            for (const QString& column : schema().keys.primaryKey)
                parts.append(column + QStringLiteral(" = ?"));
            return parts.join(QStringLiteral(" AND "));
        }();
        return condition;
    }

    // The one row a `where` by the whole primary key names; nothing for any other condition.
    template<typename... Args>
    static std::optional<sql::RowKeys> rowsMatching(const QString& where, const Args&... args)
    {
        if constexpr (sizeof...(Args) > 0 && (std::is_convertible_v<const Args&, QString> && ...)) {
            if (qsizetype(sizeof...(Args)) == schema().keys.primaryKey.size() &&
                where == primaryKeyCondition())
                return sql::RowKeys{sql::rowKey({QString(args)...})};
        }
        return std::nullopt;
    }

    template<typename... Args>
    static int run(sql::Connection& connection, const QString& sqlText,
                   const sql::TableWrites& writes, const ColumnValues& values, const Args&... args)
    {
        return connection.executeBound(sqlText, writes, [&](sql::Statement& statement) {
            int position = 0;
            for (const auto& [name, value] : values)
                statement.bind(++position, value);
            (statement.bind(++position, args), ...);
        });
    }
};

} // namespace vellora::table
