#pragma once

#include <QString>

#include <optional>

namespace vellora {

class AppDatabase;

namespace sql {
class Connection;
}

// Keeps a task's preview text and prompt counts in step with its prompts, so lists can show and
// sort tasks without reading every prompt. These columns are derived on every device: nothing is
// recorded for sync. Runs inside the caller's transaction when there is one.
class ConversationSummarySyncService
{
public:
    static constexpr int previewLength = 160;

    explicit ConversationSummarySyncService(AppDatabase& database);
    // For a worker (a sync run) that writes through its own connection.
    ConversationSummarySyncService(AppDatabase& database, sql::Connection& connection);

    // Recomputes preview and counts from the task's prompts (pending deletes left out); writes
    // only when a value changed, so watched queries do not re-run for nothing.
    void syncForConversation(const QString& conversationId) const;

    // After a composer save: the preview from the saved prompt alone and, with an activity time,
    // the task's update and activity times.
    void syncPreviewForAutosavedDialog(const QString& conversationId,
                                       std::optional<qint64> activityAt, const QString& dialogId,
                                       const QString& draftText) const;

private:
    sql::Connection& connection() const;

    AppDatabase& m_database;
    sql::Connection* m_connection = nullptr;
};

} // namespace vellora
