#pragma once

#include "application/services/conversation_status_sync_service.h"
#include "application/services/conversation_summary_sync_service.h"

#include <QString>

#include <functional>
#include <optional>

namespace vellora {

class AppDatabase;
class Clock;
class ConversationRepository;
class DialogRepository;
class LocalSyncMutationRecorder;

// How an editing operation keeps its task's derived values in step.
struct ConversationSyncOptions
{
    // Touch the task's activity with this time afterwards.
    std::optional<qint64> activityTimestamp = std::nullopt;
    // The task's status before the action: the task moves to the top when the action made it
    // "OPEN" or "EXECUTING" from another status.
    std::optional<QString> moveConversationToTopOnStatusTransitionFrom = std::nullopt;
    bool runActionInTransaction = true;
    bool syncActivityMutation = true;
    bool syncStatusFromDialogs = false;
};

// Runs an editing action and then brings its task's derived status, summary and activity up to
// date, in the action's transaction unless asked otherwise.
class ConversationSyncRunner
{
public:
    ConversationSyncRunner(AppDatabase& database, ConversationRepository& conversations,
                           DialogRepository& dialogs, LocalSyncMutationRecorder& recorder,
                           Clock& clock);

    void run(const std::function<void()>& action, const QString& conversationId,
             const ConversationSyncOptions& options = {});

    ConversationStatusSyncService& statusSync() { return m_statusSync; }
    ConversationSummarySyncService& summarySync() { return m_summarySync; }

private:
    void syncAfterAction(const QString& conversationId, const ConversationSyncOptions& options);
    void moveConversationToTop(const QString& conversationId, bool syncActivityMutation);

    AppDatabase& m_database;
    ConversationRepository& m_conversations;
    Clock& m_clock;
    ConversationSummarySyncService m_summarySync;
    ConversationStatusSyncService m_statusSync;
};

} // namespace vellora
