/*
 * Derives a task's status and completion time from its visible prompts, or sets them directly, and
 * records each stored change for sync. Both public paths open a database transaction, read the
 * task, build a LifecycleState and hand it to persistConversationState. That step writes the row
 * and records the mutation only when the status or completion time differs from what is stored.
 */
#include "application/services/conversation_status_sync_service.h"

#include "core/dialog_status.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "infrastructure/repositories/local_sync_mutation_recorder.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora {

ConversationStatusSyncService::ConversationStatusSyncService(
    const ConversationRepository& conversations, AppDatabase& database,
    const DialogRepository& dialogs, LocalSyncMutationRecorder& recorder)
    : m_conversations(conversations)
    , m_database(database)
    , m_dialogs(dialogs)
    , m_recorder(recorder)
{}

std::optional<QString>
ConversationStatusSyncService::syncFromDialogs(const QString& conversationId) const
{
    // The transaction keeps the read, the derived write and the recorded mutation together.
    return m_database.transaction([&]() -> std::optional<QString> {
        const std::optional<Conversation> task = m_conversations.getById(conversationId);
        if (!task)
            return std::nullopt;
        const std::vector<Dialog> dialogs =
            m_dialogs.listVisibleDialogsForConversation(conversationId);
        // A task with no visible prompts returns its stored status and nothing is written.
        if (dialogs.empty())
            return task->status;

        QStringList statuses;
        // The update time is the latest of the prompts' update times, starting from 0.
        qint64 updatedAt = 0;
        std::optional<qint64> completedAt;
        for (const Dialog& dialog : dialogs) {
            statuses.append(dialog.status);
            updatedAt = std::max(updatedAt, dialog.updatedAt);
        }
        const QString status = DialogStatus::summarize(statuses);
        // A completion time exists only for DONE. It is the latest over the done prompts of each
        // one's completedAt, falling back to its updatedAt: done prompts with completedAt 500 and
        // with no completedAt but updatedAt 700 give 700.
        if (status == DialogStatus::done) {
            for (const Dialog& dialog : dialogs) {
                if (dialog.status != DialogStatus::done)
                    continue;
                const qint64 at = dialog.completedAt.value_or(dialog.updatedAt);
                completedAt = std::max(completedAt.value_or(at), at);
            }
        }
        // The derived status is returned whether or not this writes anything.
        persistConversationState(conversationId, task->status, task->completedAt,
                                 {status, updatedAt, completedAt});
        return status;
    });
}

std::optional<QString> ConversationStatusSyncService::setDirectStatus(const QString& conversationId,
                                                                      const QString& status,
                                                                      qint64 at) const
{
    // An unknown status is rejected before any transaction is opened.
    if (!DialogStatus::isKnown(status))
        return std::nullopt;
    return m_database.transaction([&]() -> std::optional<QString> {
        const std::optional<Conversation> task = m_conversations.getById(conversationId);
        if (!task)
            return std::nullopt;
        // DONE takes `at` as its completion time and other statuses clear it. Moving to the stored
        // status still writes when a completion time was stored.
        const LifecycleState state{status, at,
                                   status == DialogStatus::done ? std::optional(at) : std::nullopt};
        // Only an identical state skips the write, so the stored status returned then equals the
        // requested one.
        return persistConversationState(conversationId, task->status, task->completedAt, state)
                   ? status
                   : task->status;
    });
}

bool ConversationStatusSyncService::persistConversationState(
    const QString& conversationId, const QString& storedStatus,
    const std::optional<qint64>& storedCompletedAt, const LifecycleState& state) const
{
    if (!DialogStatus::isKnown(state.status))
        return false;
    // The update time is left out of the comparison: the same status and completion time write
    // nothing, even with a newer update time.
    if (storedStatus == state.status && storedCompletedAt == state.completedAt)
        return false;
    m_conversations.writeDerivedStatus(conversationId, state.status, state.updatedAt,
                                       state.completedAt);

    // ordered_json keeps the keys in insertion order (status, updatedAt, completedAt). The
    // completion time is JSON null when there is none.
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    fields["status"] = state.status.toStdString();
    fields["updatedAt"] = state.updatedAt;
    fields["completedAt"] =
        state.completedAt ? nlohmann::ordered_json(*state.completedAt) : nlohmann::ordered_json();
    // The mutation is recorded right after the row write, inside the same transaction.
    m_recorder.recordMutation(SyncEntityType::conversation, conversationId,
                              PendingMutationOperation::setDirectConversationStatus, fields);
    return true;
}

} // namespace vellora
