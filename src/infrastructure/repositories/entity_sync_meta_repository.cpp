/*
 * Reads and writes the sync metadata row of one entity, keyed by entity type and id, on the store
 * context's connection. upsertMetadata copies every field of a write into a table row and stamps
 * the context's clock; clearConflictCode reads the row and writes it back whole through
 * upsertMetadata.
 */
#include "infrastructure/repositories/entity_sync_meta_repository.h"

#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/entity_sync_metas_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

EntitySyncMetaRepository::EntitySyncMetaRepository(StoreContext context)
    : m_context(context)
{}

std::optional<EntitySyncMeta> EntitySyncMetaRepository::getByEntity(SyncEntityType entityType,
                                                                    const QString& entityId) const
{
    // The entity type is compared by its storage name, so a row is found only when the stored text
    // equals that name.
    return EntitySyncMetasTable::selectFirst(m_context.connection(),
                                             u"entity_type = ? AND entity_id = ?"_s,
                                             toStorageName(entityType), entityId);
}

void EntitySyncMetaRepository::upsertMetadata(const EntitySyncMetaWrite& values) const
{
    EntitySyncMetasCompanion row;
    row.entityType = values.entityType;
    row.entityId = values.entityId;
    row.accountId = values.accountId;
    row.lastKnownServerRowVersion = values.lastKnownServerRowVersion;
    row.dirty = values.dirty;
    row.pendingDelete = values.pendingDelete;
    row.lastQueuedMutationId = values.lastQueuedMutationId;
    row.lastConflictCode = values.lastConflictCode;
    // updated_at comes from the context's clock, not from the caller, so every write moves it.
    row.updatedAt = m_context.nowMs();
    EntitySyncMetasTable::insertOnConflictUpdate(m_context.connection(), row);
}

void EntitySyncMetaRepository::clearConflictCode(SyncEntityType entityType,
                                                 const QString& entityId) const
{
    const auto existing = getByEntity(entityType, entityId);
    if (!existing)
        return;
    // Every column is passed back from the stored row because the upsert overwrites them all;
    // leaving one out would reset it to the write's default.
    upsertMetadata({.accountId = existing->accountId,
                    .entityId = existing->entityId,
                    .entityType = existing->entityType,
                    .lastKnownServerRowVersion = existing->lastKnownServerRowVersion,
                    .dirty = existing->dirty,
                    .lastConflictCode = std::nullopt,
                    .lastQueuedMutationId = existing->lastQueuedMutationId,
                    .pendingDelete = existing->pendingDelete});
}

} // namespace vellora
