#pragma once

#include <QByteArrayView>
#include <QHashFunctions>
#include <QSet>
#include <QString>
#include <QStringList>

#include <string_view>

namespace vellora::sql {

// The identity of a table (or full-text table) of a database: what writes name, what watched
// queries listen for and what change notifications carry. Each table declares its one identity
// (`ProjectsTable::tableId`, `DialogFtsTable::tableId`); code everywhere else names tables through
// those, so a misspelt table is a compile error instead of a view that never refreshes. A
// database built with its list of tables also refuses, in debug builds, any identity outside it.
class TableId
{
public:
    constexpr TableId() = default;
    constexpr explicit TableId(std::string_view sqlName)
        : m_name(sqlName)
    {}

    constexpr std::string_view sqlName() const { return m_name; }
    QString name() const { return QString::fromLatin1(m_name.data(), qsizetype(m_name.size())); }

    friend constexpr bool operator==(TableId, TableId) = default;
    friend size_t qHash(TableId id, size_t seed = 0)
    {
        return qHash(QByteArrayView(id.m_name.data(), qsizetype(id.m_name.size())), seed);
    }

private:
    std::string_view m_name;
};

using TableSet = QSet<TableId>;

// The identities of table classes: `tablesOf<ConversationsTable, DialogsTable>()`.
template<typename... Tables>
TableSet tablesOf()
{
    return TableSet{Tables::tableId...};
}

// The names, sorted: for log details and messages.
inline QStringList tableNames(const TableSet& tables)
{
    QStringList names;
    names.reserve(tables.size());
    for (const TableId table : tables)
        names.append(table.name());
    names.sort();
    return names;
}

} // namespace vellora::sql
