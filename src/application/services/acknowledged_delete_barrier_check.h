#pragma once

#include "domain/models/rows/acknowledged_delete_barrier.h"
#include "domain/models/rows/entity_sync_meta.h"
#include "domain/models/rows/pending_mutation.h"
#include "infrastructure/repositories/acknowledged_delete_barrier_repository.h"
#include "infrastructure/repositories/store_context.h"

#include <QString>

#include <optional>
#include <vector>

namespace vellora {

struct SyncPullChange;

// Whether a pulled snapshot comes from before a delete the server already acknowledged, so that
// it must not bring the deleted entity, or one below it, back. On the way it bars descendants
// whose parent is gone under an acknowledged delete, and lifts the barrier of one that the
// snapshot shows outside the deleted root. Runs in the caller's transaction.
class AcknowledgedDeleteBarrierCheck
{
public:
    explicit AcknowledgedDeleteBarrierCheck(StoreContext context);

    // The barrier that supersedes the change, or none; tombstones are never superseded.
    std::optional<AcknowledgedDeleteBarrier>
    supersedingBarrierInCurrentTransaction(const QString& accountId, const SyncPullChange& change,
                                           SyncEntityType entityType,
                                           const std::optional<EntitySyncMeta>& metadata,
                                           const std::vector<PendingMutation>& pending) const;

private:
    std::optional<AcknowledgedDeleteBarrier> ancestorBarrier(const QString& accountId,
                                                             const SyncPullChange& change,
                                                             SyncEntityType entityType) const;
    bool escapes(const SyncPullChange& change, SyncEntityType entityType,
                 const AcknowledgedDeleteBarrier& barrier) const;

    StoreContext m_context;
    AcknowledgedDeleteBarrierRepository m_barriers;
};

} // namespace vellora
