/*
 * Builds the SQL text that the generic table code runs from a TableSchema, checks partial rows
 * before they are written, and hashes SqlValue variants. presentColumns turns a PresentValues row
 * into ColumnValues. insertStatement, upsertStatement and updateStatement then emit one ? per
 * entry in that same order, so the caller binds the values in ColumnValues order. Identifiers pass
 * through quoteIdentifier. WHERE conditions, DEFAULT values and constraints are inserted as the
 * caller gives them. integrityFailures runs before any write, and throwIntegrityFailures turns its
 * list into an InvalidDataException.
 */
#include "infrastructure/database/table/table_sql.h"

#include <QHash>

#include <stdexcept>

namespace vellora::table {

using namespace Qt::StringLiterals;

// The QString message is converted to std::string so that what() returns it as UTF-8.
InvalidDataException::InvalidDataException(const QString& message)
    : std::runtime_error(message.toStdString())
{}

RowMappingException::RowMappingException(const QString& message)
    : std::runtime_error(message.toStdString())
{}

// Doubles every embedded double quote and wraps the result in double quotes. For example, a"b
// becomes "a""b" and an empty name becomes "".
QString quoteIdentifier(const QString& name)
{
    QString escaped = name;
    escaped.replace(u'"', u"\"\""_s);
    return u'"' + escaped + u'"';
}

// The table name and column are inserted as given, not through quoteIdentifier. For column id of a
// table named projects with cascade set, this gives REFERENCES projects (id) ON DELETE CASCADE.
QString ForeignKey::clause() const
{
    return u"REFERENCES "_s + table.name() + u" (" + column + u')' +
           (cascadeOnDelete ? u" ON DELETE CASCADE"_s : QString());
}

// The parts go in a fixed order: name, type, nullability, DEFAULT, constraint, reference. For
// example, a non-nullable Text column title with default '' gives "title" TEXT NOT NULL DEFAULT
// ''. Any type other than Text is written as INTEGER.
QString ColumnInfo::definition() const
{
    QString result = quoteIdentifier(name) + u' ' +
                     (type == SqlType::Text ? u"TEXT"_s : u"INTEGER"_s) +
                     (nullable ? u" NULL"_s : u" NOT NULL"_s);
    if (!defaultValue.isEmpty())
        result += u" DEFAULT "_s + defaultValue;
    if (!constraint.isEmpty())
        result += u' ' + constraint;
    if (reference)
        result += u' ' + reference->clause();
    return result;
}

// A linear search that returns the first column with this SQL name, or nullptr if there is none.
// The pointer refers into columns, so it stays valid only while columns is unchanged.
const ColumnInfo* TableSchema::column(const QString& sqlName) const
{
    for (const ColumnInfo& info : columns) {
        if (info.name == sqlName)
            return &info;
    }
    return nullptr;
}

// Matches by member offset, which is how keys and references name their fields. A miss throws
// logic_error, because it means the table declaration is inconsistent, not that the data is bad.
const ColumnInfo& TableSchema::columnAtField(std::size_t offset) const
{
    for (const ColumnInfo& info : columns) {
        if (info.fieldOffset == offset)
            return info;
    }
    throw std::logic_error("a key or reference of " + name.toStdString() +
                           " names a field that is no column");
}

QStringList TableSchema::columnNames() const
{
    QStringList names;
    names.reserve(static_cast<qsizetype>(columns.size()));
    for (const ColumnInfo& info : columns)
        names.append(info.name);
    return names;
}

namespace {

// For example, {a, b} gives "a", "b", and an empty list gives an empty string.
QString quotedList(const QStringList& names)
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString& name : names)
        quoted.append(quoteIdentifier(name));
    return quoted.join(u", "_s);
}

// An empty condition means no WHERE clause at all. Any ? marks in the condition come after the
// statement's own marks in binding order.
QString whereClause(const QString& where)
{
    return where.isEmpty() ? QString() : QString(u" WHERE "_s + where);
}

} // namespace

// A count of 3 gives "?, ?, ?" and a count of 0 gives an empty string.
QString placeholders(qsizetype count)
{
    QStringList marks;
    marks.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        marks.append(u"?"_s);
    return marks.join(u", "_s);
}

QString TableSchema::createStatement(CreateMode mode) const
{
    return createStatementAs(name, mode);
}

// Uses this schema's columns and keys under any table name. The primary key and each unique key
// become separate table constraints after the columns. For example, columns id and title with
// primary key {id} give CREATE TABLE "t" ("id" ..., "title" ..., PRIMARY KEY ("id"));.
QString TableSchema::createStatementAs(const QString& tableName, CreateMode mode) const
{
    QStringList parts;
    for (const ColumnInfo& info : columns)
        parts.append(info.definition());
    if (!keys.primaryKey.isEmpty())
        parts.append(u"PRIMARY KEY ("_s + quotedList(keys.primaryKey) + u')');
    for (const QStringList& unique : keys.uniqueKeys)
        parts.append(u"UNIQUE ("_s + quotedList(unique) + u')');
    return u"CREATE TABLE "_s +
           (mode == CreateMode::ifNotExists ? u"IF NOT EXISTS "_s : QString()) +
           quoteIdentifier(tableName) + u" (" + parts.join(u", "_s) + u");";
}

// values is read by column position, so it needs one entry per schema column. An absent value
// fails only for forInsert on a requiredOnInsert column, and a present null fails only on a
// non-nullable column. Messages use the member name (field), not the SQL name.
QStringList integrityFailures(const TableSchema& schema, const PresentValues& values,
                              IntegrityCheck check)
{
    QStringList failures;
    for (std::size_t i = 0; i < schema.columns.size(); ++i) {
        const ColumnInfo& info = schema.columns[i];
        // Enumerations are left to SQLite's NOT NULL: their converter owns the value.
        if (info.isEnum)
            continue;
        // at() throws std::out_of_range when values is shorter than the column list.
        const std::optional<sql::SqlValue>& value = values.at(i);
        if (value) {
            if (sql::isNull(*value) && !info.nullable) {
                failures.append(info.field +
                                u": This column is not nullable and doesn't have a default "
                                u"value. Null fields thus can't be inserted.");
            }
        } else if (check == IntegrityCheck::forInsert && info.requiredOnInsert) {
            failures.append(info.field + u": This value was required, but isn't present");
        }
    }
    return failures;
}

// Puts one bullet line per failure under a heading naming the row's text form, then always throws.
void throwIntegrityFailures(const QString& text, const QStringList& failures)
{
    QString message = u"Sorry, "_s + text + u" cannot be used for that because: \n";
    for (const QString& failure : failures)
        message += u"• "_s + failure + u'\n';
    throw InvalidDataException(message);
}

QStringList columnNames(const ColumnValues& values)
{
    QStringList result;
    result.reserve(static_cast<qsizetype>(values.size()));
    for (const auto& [name, value] : values)
        result.append(name);
    return result;
}

// at(i) checks the length, and values[i] then reads that same entry. Absent entries are dropped,
// so the result can be shorter than the column list.
ColumnValues presentColumns(const TableSchema& schema, const PresentValues& values)
{
    ColumnValues result;
    for (std::size_t i = 0; i < schema.columns.size(); ++i) {
        if (values.at(i))
            result.emplace_back(schema.columns[i].name, *values[i]);
    }
    return result;
}

// With no values the statement uses DEFAULT VALUES. Otherwise, for example, {title, body} gives
// INSERT INTO "t" ("title", "body") VALUES (?, ?);.
QString insertStatement(const TableSchema& schema, const ColumnValues& values, InsertMode mode)
{
    QString verb = u"INSERT"_s;
    if (mode == InsertMode::InsertOrReplace)
        verb = u"INSERT OR REPLACE"_s;
    else if (mode == InsertMode::InsertOrIgnore)
        verb = u"INSERT OR IGNORE"_s;
    const QString target = verb + u" INTO " + quoteIdentifier(schema.name);
    if (values.empty())
        return target + u" DEFAULT VALUES;";
    return target + u" (" + quotedList(columnNames(values)) + u") VALUES (" +
           placeholders(static_cast<qsizetype>(values.size())) + u");";
}

QString upsertStatement(const TableSchema& schema, const ColumnValues& values,
                        const QStringList& conflictTarget, const QStringList& excludedColumns,
                        const ColumnValues& updateValues)
{
    QString insert = insertStatement(schema, values, InsertMode::Insert);
    // This relies on insertStatement always ending in ';' so that the ON CONFLICT clause can
    // follow.
    insert.chop(1); // the ';'
    QStringList assignments;
    // excluded."col" is the value this INSERT tried to write, so the existing row takes the new
    // one.
    for (const QString& name : excludedColumns)
        assignments.append(quoteIdentifier(name) + u" = excluded." + quoteIdentifier(name));
    for (const auto& [name, value] : updateValues)
        assignments.append(quoteIdentifier(name) + u" = ?");
    // For example, conflict target {id}, excluded {title} and update {n} give ON CONFLICT ("id")
    // DO UPDATE SET "title" = excluded."title", "n" = ?. The n value is bound after all inserted
    // values.
    const QString action = assignments.isEmpty()
                               ? u"DO NOTHING"_s
                               : QString(u"DO UPDATE SET "_s + assignments.join(u", "_s));
    return insert + u" ON CONFLICT (" + quotedList(conflictTarget) + u") " + action + u';';
}

// The SET marks come before any marks in where, so the caller binds the values first and then the
// condition's parameters.
QString updateStatement(const TableSchema& schema, const ColumnValues& values, const QString& where)
{
    QStringList assignments;
    for (const auto& [name, value] : values)
        assignments.append(quoteIdentifier(name) + u" = ?");
    return u"UPDATE "_s + quoteIdentifier(schema.name) + u" SET " + assignments.join(u", "_s) +
           whereClause(where) + u';';
}

// Columns are listed in declared order, so result column i maps to columns[i].
QString selectStatement(const TableSchema& schema, const QString& where)
{
    return u"SELECT "_s + quotedList(schema.columnNames()) + u" FROM " +
           quoteIdentifier(schema.name) + whereClause(where) + u';';
}

// An empty where deletes every row of the table.
QString deleteStatement(const TableSchema& schema, const QString& where)
{
    return u"DELETE FROM "_s + quoteIdentifier(schema.name) + whereClause(where) + u';';
}

// For example, Dialog with {"id: 1", "title: x"} gives Dialog(id: 1, title: x).
QString textForm(const QString& className, const QStringList& fields)
{
    return className + u'(' + fields.join(u", "_s) + u')';
}

// qHashMulti folds the seed, the index and the held value together. monostate carries no value, so
// only its index is hashed. Every other alternative type needs a qHash overload.
size_t hashSqlValue(const sql::SqlValue& value, size_t seed)
{
    // The alternative's index takes part, so that NULL, 0 and an empty text differ.
    return std::visit(
        [seed, &value](const auto& alternative) -> size_t {
            using T = std::decay_t<decltype(alternative)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return qHashMulti(seed, value.index());
            else
                return qHashMulti(seed, value.index(), alternative);
        },
        value);
}

} // namespace vellora::table
