/*
 * Refreshes a task's derived summary columns through a ConversationSummaryRepository built for
 * each call on the injected connection or the database's own. syncForConversation compares the
 * stored values with freshly derived ones and writes the derived ones only when they differ.
 * syncPreviewForAutosavedDialog rebuilds the preview from one saved prompt and writes the preview
 * and activity time only where something changed.
 */
#include "application/services/conversation_summary_sync_service.h"

#include "core/utils/text_normalizer.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/repositories/conversation_summary_repository.h"

namespace vellora {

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
    // An injected connection wins, so a worker's reads and writes stay on its own connection.
    return m_connection ? *m_connection : m_database.connection();
}

void ConversationSummarySyncService::syncForConversation(const QString& conversationId) const
{
    const ConversationSummaryRepository summaries(connection());
    const auto values = summaries.readStoredAndDerived(conversationId);
    // Nothing read, or stored equal to derived, means no write, so watchers are not woken.
    if (!values || values->first == values->second)
        return;
    summaries.writeSummary(conversationId, values->second);
}

void ConversationSummarySyncService::syncPreviewForAutosavedDialog(const QString& conversationId,
                                                                   std::optional<qint64> activityAt,
                                                                   const QString& dialogId,
                                                                   const QString& draftText) const
{
    const ConversationSummaryRepository summaries(connection());
    QString preview = TextNormalizer::previewText(draftText, previewLength);
    // A prompt whose text gives no preview falls back to the names of its attachments.
    if (preview.isEmpty())
        preview = summaries.attachmentNamesPreview(dialogId);
    const std::optional<QString> stored = summaries.storedPreview(conversationId);
    // Without a stored preview nothing is written. With the same preview and no activity time
    // there is nothing to write.
    if (!stored || (*stored == preview && !activityAt))
        return;
    // An unchanged preview is passed as none, so only the activity time is written.
    summaries.writePreviewAndActivity(
        conversationId, *stored != preview ? std::optional<QString>(preview) : std::nullopt,
        activityAt);
}

} // namespace vellora
