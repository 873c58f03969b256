#pragma once

#include "domain/models/rows/entity_sync_meta.h"
#include "domain/models/rows/pending_mutation.h"
#include "infrastructure/repositories/conflict_staging_repository.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/pending_mutation_repository.h"
#include "infrastructure/repositories/store_context.h"

#include <QString>

#include <optional>
#include <vector>

namespace vellora {

class AcknowledgedDeleteRecorder;
struct StalePushConflict;

// The account of an entity's sync metadata: the one it has, else the entry's, else the push's.
QString syncMetadataAccountId(const std::optional<EntitySyncMeta>& kept,
                              const PendingMutation& entry, const QString& accountId);

// An entity's sync metadata once one of its outbox entries completed: known at `rowVersion`,
// dirty while other entries (`remaining`) wait, and then pending delete and last queued as kept,
// else as the last waiting entry says.
EntitySyncMetaWrite
metadataAfterCompletedEntry(const std::optional<EntitySyncMeta>& kept, const PendingMutation& entry,
                            const QString& accountId, std::optional<qint64> rowVersion,
                            const std::vector<PendingMutation>& remaining,
                            bool pendingDeleteWhenNoneRemain, std::optional<QString> conflictCode);

// Writes what became of a pushed outbox entry into the outbox and the entity's sync metadata.
// Each write is one transaction of its own, so a batch that stops half-way keeps the entries it
// finished; the metadata row is read before the outbox changes.
class SyncPushOutcomeWriter
{
public:
    SyncPushOutcomeWriter(const StoreContext& context, AcknowledgedDeleteRecorder& deletes);

    // True for a delete whose acknowledgement bars a whole subtree: projects, tasks, prompts.
    static bool isAcknowledgedRootDelete(const PendingMutation& entry);

    // The server accepted the entry.
    void markSuccess(const PendingMutation& entry, const QString& accountId,
                     std::optional<qint64> resolvedRowVersion) const;
    void scheduleRetry(const PendingMutation& entry, const QString& accountId, const QString& code,
                       const QString& message, qint64 retryAt) const;
    void markPermanentFailure(const PendingMutation& entry, const QString& accountId,
                              const QString& code, const QString& message) const;
    // The server refused the whole batch: the claimed entries go back to queued (while this
    // claim still holds them), their attempts counted; metadata stays.
    void releaseRejectedClaims(const std::vector<PendingMutation>& entries, const QString& code,
                               const QString& message, qint64 batchStart) const;
    // A stale push left for the user: the entry fails and the conflict is staged.
    void markStaleWriteConflict(const StalePushConflict& conflict) const;

private:
    // The metadata of an entry that stays in the outbox: dirty, the row version kept.
    void writeOutstandingMetadata(const std::optional<EntitySyncMeta>& kept,
                                  const PendingMutation& entry, const QString& accountId,
                                  const std::optional<QString>& conflictCode) const;

    StoreContext m_context;
    AcknowledgedDeleteRecorder& m_deletes;
    PendingMutationRepository m_outbox;
    EntitySyncMetaRepository m_metadata;
    ConflictStagingRepository m_staging;
};

} // namespace vellora
