#pragma once

#include "domain/models/rows/acknowledged_delete_barrier.h"
#include "domain/models/sync_vocabulary.h"
#include "infrastructure/repositories/store_context.h"

#include <QString>

#include <optional>
#include <vector>

namespace vellora {

// After the server acknowledged the delete of an entity (the deletion root), one barrier per
// entity under that delete, so that pulled changes cannot bring them back before the local
// purge has finished. An entity has at most one barrier per account.
class AcknowledgedDeleteBarrierRepository
{
public:
    explicit AcknowledgedDeleteBarrierRepository(StoreContext context);

    std::optional<AcknowledgedDeleteBarrier> getForEntity(const QString& accountId,
                                                          const QString& entityId,
                                                          SyncEntityType entityType) const;
    std::vector<AcknowledgedDeleteBarrier> listForDeletionRoot(const QString& accountId,
                                                               const QString& rootEntityId,
                                                               SyncEntityType rootEntityType) const;

    // Bars the root and each descendant (repeats dropped) together; a barrier an entity already
    // had, under any root, is replaced.
    void replaceForAcknowledgedDeleteInCurrentTransaction(
        const QString& accountId, qint64 acknowledgedAt, const QString& rootEntityId,
        SyncEntityType rootEntityType, const std::vector<SyncEntityReference>& descendants,
        std::optional<qint64> resolvedRootRowVersion) const;
    void deleteForDeletionRootInCurrentTransaction(const QString& accountId,
                                                   const QString& rootEntityId,
                                                   SyncEntityType rootEntityType) const;
    void deleteTargetInCurrentTransaction(const QString& accountId, const QString& rootEntityId,
                                          SyncEntityType rootEntityType, const QString& entityId,
                                          SyncEntityType entityType) const;

private:
    StoreContext m_context;
};

} // namespace vellora
