#include "application/services/conversation_summary_sync_service.h"

#include "core/utils/text_normalizer.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/tables/conversations_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// A prompt's attachment names joined by ", ", cut to the preview length; '' without any.
// Names in binary order, as the attachment lists show them.
QString attachmentNamesOf(const QString& dialogColumn)
{
    return u"COALESCE(substr((SELECT group_concat(name, ', ') FROM (SELECT a.original_filename"
           u" AS name FROM attachments a WHERE a.dialog_id = %1 ORDER BY a.original_filename"
           u" ASC, a.id ASC)), 1, 160), '')"_s.arg(dialogColumn);
}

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

struct TaskSummaryValues
{
    QString previewText;
    qint64 dialogCount = 0;
    qint64 openDialogCount = 0;

    bool operator==(const TaskSummaryValues& other) const = default;
};

} // namespace

ConversationSummarySyncService::ConversationSummarySyncService(AppDatabase& database)
    : m_database(database)
{}

ConversationSummarySyncService::ConversationSummarySyncService(AppDatabase& database,
                                                               sql::Connection& connection)
    : m_database(database)
    , m_connection(&connection)
{}

sql::Connection& ConversationSummarySyncService::connection() const
{
    return m_connection ? *m_connection : m_database.connection();
}

void ConversationSummarySyncService::syncForConversation(const QString& conversationId) const
{
    sql::Connection& db = connection();
    const auto values = db.selectFirst(
        summaryQuery(),
        [](const sql::Statement& row) {
            return std::pair{
                TaskSummaryValues{row.text(0), row.get<qint64>(1), row.get<qint64>(2)},
                TaskSummaryValues{row.text(3), row.get<qint64>(4), row.get<qint64>(5)}};
        },
        conversationId);
    if (!values || values->first == values->second)
        return;
    const TaskSummaryValues& next = values->second;
    ConversationsCompanion changes;
    changes.previewText = next.previewText;
    changes.dialogCount = next.dialogCount;
    changes.openDialogCount = next.openDialogCount;
    ConversationsTable::update(db, changes, u"id = ?"_s, conversationId);
}

void ConversationSummarySyncService::syncPreviewForAutosavedDialog(const QString& conversationId,
                                                                   std::optional<qint64> activityAt,
                                                                   const QString& dialogId,
                                                                   const QString& draftText) const
{
    sql::Connection& db = connection();
    QString preview = TextNormalizer::previewText(draftText, previewLength);
    if (preview.isEmpty()) {
        static const QString namesQuery = u"SELECT "_s + attachmentNamesOf(u"?1"_s);
        preview = db.selectValue<QString>(namesQuery, dialogId).value_or(QString());
    }
    const std::optional<QString> stored = db.selectValue<QString>(
        u"SELECT preview_text FROM conversations WHERE id = ?"_s, conversationId);
    if (!stored || (*stored == preview && !activityAt))
        return;
    ConversationsCompanion changes;
    if (*stored != preview)
        changes.previewText = preview;
    if (activityAt) {
        changes.updatedAt = *activityAt;
        changes.lastActivityAt = *activityAt;
    }
    ConversationsTable::update(db, changes, u"id = ?"_s, conversationId);
}

} // namespace vellora
