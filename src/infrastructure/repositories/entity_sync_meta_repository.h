#pragma once

#include "domain/models/rows/entity_sync_meta.h"
#include "infrastructure/repositories/store_context.h"

#include <QString>

#include <optional>

namespace vellora {

// The values of one metadata write. Every column is written every time: a caller that wants
// to keep a stored value reads the row and passes it back.
struct EntitySyncMetaWrite
{
    std::optional<QString> accountId{};
    QString entityId{};
    SyncEntityType entityType = SyncEntityType::project;
    std::optional<qint64> lastKnownServerRowVersion{};
    bool dirty = false;
    std::optional<QString> lastConflictCode{};
    std::optional<QString> lastQueuedMutationId{};
    bool pendingDelete = false;
};

// Per synced entity: the server row version last known here and the dirty, pending-delete,
// last-queued-mutation and conflict marks (entity_sync_meta).
class EntitySyncMetaRepository
{
public:
    explicit EntitySyncMetaRepository(StoreContext context);

    std::optional<EntitySyncMeta> getByEntity(SyncEntityType entityType,
                                              const QString& entityId) const;

    // Inserts the row, or overwrites every column of the existing one; stamps updated_at.
    void upsertMetadata(const EntitySyncMetaWrite& values) const;

    // Writes the row back with no conflict code; creates nothing when there is no row.
    void clearConflictCode(SyncEntityType entityType, const QString& entityId) const;

private:
    StoreContext m_context;
};

} // namespace vellora
