#pragma once

#include <QString>

#include <optional>

namespace vellora {

class AppDatabase;
class ConversationRepository;
class DialogRepository;
class LocalSyncMutationRecorder;

// A task's status: derived from its prompts (the best of EXECUTING, OPEN, DRAFT, DONE,
// REJECTED), or chosen by the user directly. Every stored change is recorded for sync as a
// setDirectConversationStatus entry through the scope's recorder. Runs inside the caller's
// transaction when there is one.
class ConversationStatusSyncService
{
public:
    ConversationStatusSyncService(const ConversationRepository& conversations,
                                  AppDatabase& database, const DialogRepository& dialogs,
                                  LocalSyncMutationRecorder& recorder);

    // The task's status after the derivation; none for an unknown task. A task without visible
    // prompts keeps what it has.
    std::optional<QString> syncFromDialogs(const QString& conversationId) const;
    // The status afterwards; none for an invalid status or an unknown task. "DONE" always takes
    // the new completion time; any other status equal to the stored one writes nothing.
    std::optional<QString> setDirectStatus(const QString& conversationId, const QString& status,
                                           qint64 at) const;

private:
    struct LifecycleState
    {
        QString status;
        qint64 updatedAt = 0;
        std::optional<qint64> completedAt;
    };

    bool persistConversationState(const QString& conversationId, const QString& storedStatus,
                                  const std::optional<qint64>& storedCompletedAt,
                                  const LifecycleState& state) const;

    const ConversationRepository& m_conversations;
    AppDatabase& m_database;
    const DialogRepository& m_dialogs;
    LocalSyncMutationRecorder& m_recorder;
};

} // namespace vellora
