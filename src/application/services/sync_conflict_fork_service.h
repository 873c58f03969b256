#pragma once

#include "application/services/conversation_summary_sync_service.h"
#include "domain/models/sync_vocabulary.h"
#include "infrastructure/repositories/conflict_fork_job_repository.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/local_sync_mutation_recorder.h"
#include "infrastructure/repositories/pending_mutation_repository.h"
#include "infrastructure/repositories/store_context.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vellora {

class IdGenerator;
class SearchRepository;
struct Conversation;
struct Dialog;

// Whose pending local work goes once the local side is copied.
enum class SyncConflictForkCleanupScope
{
    conversationOnly,
    conversationSubtree,
    dialogOnly,
};

// One conflict between a remote change and unsynced local work on a task or one of its prompts.
struct SyncConflictForkRequest
{
    QString accountId;
    SyncConflictForkCleanupScope cleanupScope = SyncConflictForkCleanupScope::conversationOnly;
    QString conflictKind;
    QString conflictReason;
    QString entityId;
    SyncEntityType entityType = SyncEntityType::conversation;
    // The task a remote prompt change names, for a prompt that is not here.
    std::optional<QString> remoteConversationId{};
    std::optional<qint64> remoteCommitId{};
    qint64 remoteRowVersion = 0;
    QString sourceDeviceId;
    std::optional<QString> sourceDeviceName{};
    // The original's project goes with a remote delete: the copy cannot stay in it.
    bool originalProjectDeleted = false;
};

// Keeps unsynced local work that meets a remote change: the local task, with its live prompts,
// their versions, tag links and attachments, is copied into a new task of the same conflict
// pack, the copy is recorded for sync as new entities, and the original's pending work is
// dropped so that it can take the remote state. One copy per conflict (its dedupe key): meeting
// the same conflict again returns the first copy. Runs in the caller's transaction.
class SyncConflictForkService
{
public:
    static inline const QString dialogOnlyWithoutDialogMessage =
        QStringLiteral("dialogOnly cleanup requires a conflicted dialog id.");

    SyncConflictForkService(StoreContext context, const IdGenerator& idGenerator);
    ~SyncConflictForkService();

    // The copy's task id; none when the entity names no task or the task is not here.
    std::optional<QString>
    forkConflictedEntityInCurrentTransaction(const SyncConflictForkRequest& request) const;

    void cleanupOriginalPendingWorkInCurrentTransaction(const QString& accountId,
                                                        SyncConflictForkCleanupScope scope,
                                                        const std::optional<QString>& dialogId,
                                                        const QString& conversationId,
                                                        const QStringList& dialogIds) const;

    QStringList localDialogIdsForConversation(const QString& conversationId) const;

private:
    std::optional<QString> conversationIdForEntity(const SyncConflictForkRequest& request) const;
    QStringList pendingDeleteDialogIds(const QString& conversationId) const;
    bool packHasPinnedMember(const QString& groupId) const;
    QString safeForkProjectId(const Conversation& original,
                              const SyncConflictForkRequest& request) const;
    // Inserts the copy of the task and records its creation; returns the recorded entry's id.
    QString copyConversation(const Conversation& original, const QString& copyId,
                             const SyncConflictForkRequest& request) const;
    void copyDialog(const Dialog& original, const QString& copyId,
                    const QString& copyCreateMutationId,
                    const SyncConflictForkRequest& request) const;
    void cleanDialog(const QString& accountId, const QString& dialogId) const;
    void markEntityClean(const QString& accountId, SyncEntityType type, const QString& id) const;

    StoreContext m_context;
    const IdGenerator& m_ids;
    ConflictForkJobRepository m_jobs;
    PendingMutationRepository m_outbox;
    EntitySyncMetaRepository m_metadata;
    LocalSyncMutationRecorder m_recorder;
    std::unique_ptr<SearchRepository> m_search;
    ConversationSummarySyncService m_summary;
};

} // namespace vellora
