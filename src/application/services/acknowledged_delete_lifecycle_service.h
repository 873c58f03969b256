#pragma once

#include "domain/models/sync_vocabulary.h"
#include "infrastructure/repositories/acknowledged_delete_barrier_repository.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/pending_mutation_repository.h"
#include "infrastructure/repositories/store_context.h"

#include <QString>

#include <optional>
#include <vector>

namespace vellora {

class LocalDeletePurgeService;
struct LocalDeletePurgeResult;

// The two halves of a pushed delete of a project, task or prompt (the deletion root). When the
// server acknowledges it, the local work of the root and of what lies below it is dropped and
// a barrier bars the root, while its rows stay; when the pull brings the server's tombstone,
// everything barred under the root and the root's subtree are purged, and the barriers go.
// Every operation runs in the caller's transaction and refuses roots of other types.
class AcknowledgedDeleteLifecycleService
{
public:
    static inline const QString unsupportedRootMessage =
        QStringLiteral("Only project, conversation, and dialog deletes have hierarchy state.");

    AcknowledgedDeleteLifecycleService(StoreContext context, LocalDeletePurgeService& purge);

    // The root while its row exists, then its current descendants: a task's prompts; a
    // project's tasks, then their prompts. Found by parent id, also once the root row is gone.
    std::vector<SyncEntityReference>
    currentLineageInCurrentTransaction(const QString& rootId, SyncEntityType rootType) const;

    // Returns the lineage whose outbox work, staged conflicts and marks it dropped.
    std::vector<SyncEntityReference>
    acknowledgeRootInCurrentTransaction(const QString& accountId, qint64 acknowledgedAt,
                                        const QString& rootId, SyncEntityType rootType,
                                        std::optional<qint64> resolvedRootRowVersion) const;

    // Purges the barred prompts, then the barred tasks, then the root's subtree.
    LocalDeletePurgeResult finalizeRootInCurrentTransaction(const QString& accountId,
                                                            const QString& rootId,
                                                            SyncEntityType rootType) const;

private:
    void discardLocalWork(const SyncEntityReference& reference) const;

    StoreContext m_context;
    LocalDeletePurgeService& m_purge;
    AcknowledgedDeleteBarrierRepository m_barriers;
    EntitySyncMetaRepository m_metadata;
    PendingMutationRepository m_outbox;
};

} // namespace vellora
