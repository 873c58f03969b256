#include "infrastructure/repositories/search_repository.h"

#include "core/utils/text_normalizer.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/tables/full_text_tables.h"
#include "infrastructure/repositories/visibility_rule.h"

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

struct DialogIndexRow
{
    QString dialogId;
    QString conversationId;
    QString body;
    QString tags;
    QString conversationTitle;
    QString projectName;
};

} // namespace

SearchRepository::SearchRepository(AppDatabase& database)
    : m_database(database)
{}

void SearchRepository::syncDialogIndex(const QString& dialogId) const
{
    sql::Connection& connection = m_database.connection();
    connection.execute(u"DELETE FROM dialog_fts WHERE dialog_id = ?"_s,
                       {sql::deletedFrom(DialogFtsTable::tableId)}, dialogId);
    const auto row = connection.selectFirst(
        u"SELECT d.id, d.conversation_id, d.draft_text, COALESCE((SELECT GROUP_CONCAT(t.name, ' ')"
        u" FROM dialog_tags dt JOIN tags t ON t.id = dt.tag_id WHERE dt.dialog_id = d.id), ''),"
        u" COALESCE(c.title, ''), p.name"
        u" FROM dialogs d JOIN conversations c ON c.id = d.conversation_id"
        u" JOIN projects p ON p.id = c.project_id WHERE d.id = ? AND "_s +
            visibility::visibleDialog(),
        [](const sql::Statement& result) {
            return DialogIndexRow{result.text(0), result.text(1), result.text(2),
                                  result.text(3), result.text(4), result.text(5)};
        },
        dialogId);
    if (!row)
        return;
    connection.execute(u"INSERT INTO dialog_fts (dialog_id, conversation_id, body, tags,"
                       u" conversation_title, project_name) VALUES (?, ?, ?, ?, ?, ?)"_s,
                       {sql::insertedInto(DialogFtsTable::tableId)}, row->dialogId,
                       row->conversationId, TextNormalizer::normalizeSearchText(row->body),
                       row->tags, row->conversationTitle, row->projectName);
}

void SearchRepository::removeConversationDialogsFromIndex(const QString& conversationId) const
{
    m_database.connection().execute(u"DELETE FROM dialog_fts WHERE conversation_id = ?"_s,
                                    {sql::deletedFrom(DialogFtsTable::tableId)}, conversationId);
}

void SearchRepository::syncSnippetIndex(const QString& snippetId) const
{
    sql::Connection& connection = m_database.connection();
    connection.execute(u"DELETE FROM snippet_fts WHERE snippet_id = ?"_s,
                       {sql::deletedFrom(SnippetFtsTable::tableId)}, snippetId);
    const auto row = connection.selectFirst(
        u"SELECT title, content FROM snippets WHERE id = ? AND archived_at IS NULL LIMIT 1"_s,
        [](const sql::Statement& result) {
            return std::pair<QString, QString>{result.text(0), result.text(1)};
        },
        snippetId);
    if (!row)
        return;
    connection.execute(u"INSERT INTO snippet_fts (snippet_id, title, content) VALUES (?, ?, ?)"_s,
                       {sql::insertedInto(SnippetFtsTable::tableId)}, snippetId, row->first,
                       TextNormalizer::normalizeSearchText(row->second));
}

} // namespace vellora
