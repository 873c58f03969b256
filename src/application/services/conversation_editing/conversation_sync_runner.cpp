/*
 * Runs an editing action and then re-derives its task's status, summary and activity, in the
 * action's transaction unless told otherwise. Status is synced from dialogs first, then the
 * summary, then either a move to the top on a status transition or a plain activity touch.
 */
#include "application/services/conversation_editing/conversation_sync_runner.h"

#include "core/dialog_status.h"
#include "core/utils/clock.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/repositories/conversation_repository.h"

namespace vellora {

ConversationSyncRunner::ConversationSyncRunner(AppDatabase& database,
                                               ConversationRepository& conversations,
                                               DialogRepository& dialogs,
                                               LocalSyncMutationRecorder& recorder, Clock& clock)
    : m_database(database)
    , m_conversations(conversations)
    , m_clock(clock)
    , m_summarySync(database)
    , m_statusSync(conversations, database, dialogs, recorder)
{}

void ConversationSyncRunner::run(const std::function<void()>& action, const QString& conversationId,
                                 const ConversationSyncOptions& options)
{
    // Action and follow-up share one transaction, so a failure in either rolls back both.
    if (options.runActionInTransaction) {
        m_database.transaction([&] {
            action();
            syncAfterAction(conversationId, options);
        });
        return;
    }
    action();
    // The action is already done here; a status sync or activity touch adds writes beyond the
    // summary, so those runs get a transaction of their own, while a summary-only sync runs
    // without one.
    if (options.syncStatusFromDialogs || options.activityTimestamp)
        m_database.transaction([&] { syncAfterAction(conversationId, options); });
    else
        syncAfterAction(conversationId, options);
}

void ConversationSyncRunner::syncAfterAction(const QString& conversationId,
                                             const ConversationSyncOptions& options)
{
    // Status goes first so the transition check below reads the freshly derived status.
    if (options.syncStatusFromDialogs)
        m_statusSync.syncFromDialogs(conversationId);
    m_summarySync.syncForConversation(conversationId);
    if (const auto& previous = options.moveConversationToTopOnStatusTransitionFrom) {
        const std::optional<Conversation> task = m_conversations.getById(conversationId);
        if (task && task->status != *previous &&
            (task->status == DialogStatus::open || task->status == DialogStatus::executing)) {
            moveConversationToTop(conversationId, options.syncActivityMutation);
            // The move already touched activity with its own time, so the requested
            // activityTimestamp is not applied.
            return;
        }
    }
    if (options.activityTimestamp)
        m_conversations.touchConversation(conversationId, options.syncActivityMutation,
                                          *options.activityTimestamp);
}

void ConversationSyncRunner::moveConversationToTop(const QString& conversationId,
                                                   bool syncActivityMutation)
{
    const std::optional<Conversation> latest = m_conversations.latestConversation(std::nullopt);
    const qint64 now = m_clock.nowMs();
    // With now 1000 and the newest activity at 1000 this gives 1001; with the newest at 900 it
    // gives 1000, so this task sorts first.
    const qint64 at = latest && latest->lastActivityAt >= now ? latest->lastActivityAt + 1 : now;
    m_conversations.touchConversation(conversationId, syncActivityMutation, at);
}

} // namespace vellora
