#pragma once

#include "infrastructure/database/sql/table_id.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <optional>

namespace vellora {

namespace sql {
class Connection;
}

// Where the row of an id lives in a full-text table. FTS5 finds a row quickly only by its rowid;
// the ids the program knows rows by are unindexed columns, which a lookup reads row by row over
// the whole table (for every saved prompt and every pulled change). So a row's rowid is one of
// `slotCount` slots from `firstSlot(id)` on, all at or above `keyedFrom`, and a refresh finds the
// old row through them. Rows that earlier versions wrote, below `keyedFrom`, are still found by
// their id while any of them is left.
class FullTextRowSlots
{
public:
    static constexpr qint64 keyedFrom = qint64(1) << 62;
    static constexpr int slotCount = 16;

    constexpr FullTextRowSlots(sql::TableId table, QLatin1StringView idColumn)
        : m_table(table)
        , m_idColumn(idColumn)
    {}

    // The first of the id's slots: a fixed hash of it (the same in every run and on every
    // platform, since the file keeps it).
    static qint64 firstSlot(QStringView id);

    // Deletes the row of `id`, wherever it is; records the write. Returns the rows deleted.
    int remove(sql::Connection& connection, const QString& id) const;
    // A free slot of `id` for its new row, once its old row is removed. Throws sql::SqlError when
    // rows of other ids hold all of them.
    qint64 freeSlot(sql::Connection& connection, const QString& id) const;
    // The row of `id` among its slots; none when it has none there.
    std::optional<qint64> keyedRowOf(sql::Connection& connection, const QString& id) const;
    // Whether rows of earlier versions, found only by reading the whole table, are left.
    bool hasUnkeyedRows(sql::Connection& connection) const;

private:
    sql::TableId m_table;
    QLatin1StringView m_idColumn;
};

// The FTS5 tables of the library. They have no row classes: the search repository writes and
// reads them with its own SQL, naming them in its writes and watched queries by these ids.

// One row per visible prompt: dialog_id, conversation_id (both stored, not searched), body, tags,
// conversation_title, project_name.
struct DialogFtsTable
{
    static constexpr sql::TableId tableId{"dialog_fts"};
    static constexpr FullTextRowSlots rows{tableId, QLatin1StringView("dialog_id")};
    static QString createStatement();
};

// One row per live snippet: snippet_id (stored, not searched), title, content.
struct SnippetFtsTable
{
    static constexpr sql::TableId tableId{"snippet_fts"};
    static constexpr FullTextRowSlots rows{tableId, QLatin1StringView("snippet_id")};
    static QString createStatement();
};

} // namespace vellora
