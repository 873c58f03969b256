/*
 * Reads and writes a task's derived summary columns (preview text, prompt count, open prompt
 * count) through one connection. readStoredAndDerived returns the stored columns beside the ones
 * the task's prompts give now, so a caller can compare the two with operator== and call
 * writeSummary only when they differ. attachmentNamesPreview, storedPreview and
 * writePreviewAndActivity work on the preview and the activity times alone. The derived values are
 * built in SQL from the shared fragments below, so the whole computation runs inside SQLite.
 */
#include "infrastructure/repositories/conversation_summary_repository.h"

#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/conversations_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// A prompt's attachment names joined by ", ", cut to the preview length; '' without any.
// Names in binary order, as the attachment lists show them.
QString attachmentNamesOf(const QString& dialogColumn)
{
    // %1 is spliced in as text, so the caller passes a column or parameter name, not a value.
    // group_concat over no rows gives NULL, which COALESCE turns into ''. substr counts from 1 and
    // keeps at most 160 characters.
    return u"COALESCE(substr((SELECT group_concat(name, ', ') FROM (SELECT a.original_filename"
           u" AS name FROM attachments a WHERE a.dialog_id = %1 ORDER BY a.original_filename"
           u" ASC, a.id ASC)), 1, 160), '')"_s.arg(dialogColumn);
}

// A FROM/WHERE fragment tied to the outer c.id, so it only works inside a query over
// `conversations c`. A prompt is counted unless its sync metadata marks it pending_delete = 1; a
// prompt with no metadata row is counted. Callers append " ORDER BY ..." or " AND ..." to it.
const QString& countedDialogsOfTask()
{
    static const QString sql =
        u"FROM dialogs d WHERE d.conversation_id = c.id AND NOT EXISTS (SELECT 1 FROM"
        u" entity_sync_meta m WHERE m.entity_type = 'dialog' AND m.entity_id = d.id AND"
        u" m.pending_delete = 1)"_s;
    return sql;
}

// trim() without a second argument removes spaces only: a prompt of line breaks keeps them.
const QString& summaryQuery()
{
    // Six columns: the three stored ones, then the derived preview, count and open count. The
    // preview comes from the counted prompt with the latest updated_at. A draft "  hi  " gives
    // "hi". A draft of spaces only, or a NULL draft (trim(NULL) <> '' is not true), gives that
    // prompt's attachment names. Without counted prompts the preview is ''.
    static const QString sql =
        u"SELECT c.preview_text, c.dialog_count, c.open_dialog_count,"
        u" COALESCE((SELECT CASE WHEN trim(d.draft_text) <> '' THEN substr(trim(d.draft_text),"
        u" 1, 160) ELSE "_s +
        attachmentNamesOf(u"d.id"_s) + u" END "_s + countedDialogsOfTask() +
        u" ORDER BY d.updated_at DESC LIMIT 1), ''),"
        u" (SELECT COUNT(*) "_s +
        countedDialogsOfTask() + u"), (SELECT COUNT(*) "_s + countedDialogsOfTask() +
        u" AND d.status = 'OPEN') FROM conversations c WHERE c.id = ?"_s;
    return sql;
}

} // namespace

ConversationSummaryRepository::ConversationSummaryRepository(sql::Connection& connection)
    : m_connection(connection)
{}

std::optional<std::pair<ConversationSummaryColumns, ConversationSummaryColumns>>
ConversationSummaryRepository::readStoredAndDerived(const QString& conversationId) const
{
    // The single ? is the task id; selectFirst gives none when no conversations row has it.
    // Columns 0–2 are read as stored, 3–5 as derived.
    return m_connection.selectFirst(
        summaryQuery(),
        [](const sql::Statement& row) {
            return std::pair{
                ConversationSummaryColumns{row.text(0), row.get<qint64>(1), row.get<qint64>(2)},
                ConversationSummaryColumns{row.text(3), row.get<qint64>(4), row.get<qint64>(5)}};
        },
        conversationId);
}

void ConversationSummaryRepository::writeSummary(const QString& conversationId,
                                                 const ConversationSummaryColumns& columns) const
{
    ConversationsCompanion changes;
    changes.previewText = columns.previewText;
    changes.dialogCount = columns.dialogCount;
    changes.openDialogCount = columns.openDialogCount;
    // All three summary columns are set, so the stored summary is replaced as a whole.
    ConversationsTable::update(m_connection, changes, u"id = ?"_s, conversationId);
}

QString ConversationSummaryRepository::attachmentNamesPreview(const QString& dialogId) const
{
    // Built once; ?1 takes dialogId. A SELECT without FROM yields one row, and COALESCE keeps its
    // value non-NULL.
    static const QString namesQuery = u"SELECT "_s + attachmentNamesOf(u"?1"_s);
    return m_connection.selectValue<QString>(namesQuery, dialogId).value_or(QString());
}

std::optional<QString>
ConversationSummaryRepository::storedPreview(const QString& conversationId) const
{
    return m_connection.selectValue<QString>(
        u"SELECT preview_text FROM conversations WHERE id = ?"_s, conversationId);
}

void ConversationSummaryRepository::writePreviewAndActivity(const QString& conversationId,
                                                            const std::optional<QString>& preview,
                                                            std::optional<qint64> activityAt) const
{
    ConversationsCompanion changes;
    // Only the values given are set on the companion.
    if (preview)
        changes.previewText = *preview;
    if (activityAt) {
        // Both activity columns take the same time.
        changes.updatedAt = *activityAt;
        changes.lastActivityAt = *activityAt;
    }
    ConversationsTable::update(m_connection, changes, u"id = ?"_s, conversationId);
}

} // namespace vellora
