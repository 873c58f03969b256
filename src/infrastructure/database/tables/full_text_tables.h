#pragma once

#include "infrastructure/database/sql/table_id.h"

#include <QString>

namespace vellora {

// The FTS5 tables of the library. They have no row classes: the search repository writes and
// reads them with its own SQL, naming them in its writes and watched queries by these ids.

// One row per visible prompt: dialog_id, conversation_id (both stored, not searched), body, tags,
// conversation_title, project_name.
struct DialogFtsTable
{
    static constexpr sql::TableId tableId{"dialog_fts"};
    static QString createStatement();
};

// One row per live snippet: snippet_id (stored, not searched), title, content.
struct SnippetFtsTable
{
    static constexpr sql::TableId tableId{"snippet_fts"};
    static QString createStatement();
};

} // namespace vellora
