#include "infrastructure/database/tables/full_text_tables.h"

namespace vellora {

// Column positions matter: the search asks for excerpts of column 2 and weighs columns by
// position.
QString DialogFtsTable::createStatement()
{
    return QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS dialog_fts USING fts5(dialog_id "
                          "UNINDEXED, conversation_id UNINDEXED, body, tags, conversation_title, "
                          "project_name);");
}

QString SnippetFtsTable::createStatement()
{
    return QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS snippet_fts USING fts5(snippet_id "
                          "UNINDEXED, title, content);");
}

} // namespace vellora
