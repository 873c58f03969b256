/*
 * Declares EntitySyncMetasTable over "entity_sync_meta", keyed by entityType and entityId
 * together, so each entity has one metadata row.
 */
#pragma once

#include "domain/models/rows/entity_sync_meta.h"
#include "infrastructure/database/table/sync_enum_storage.h"
#include "infrastructure/database/table/table_macros.h"

namespace vellora {

VELLORA_TABLE(EntitySyncMetasTable, "entity_sync_meta", EntitySyncMeta, EntitySyncMetasCompanion,
              VELLORA_ENTITY_SYNC_META_COLUMNS,
              table::primaryKey(&EntitySyncMeta::entityType, &EntitySyncMeta::entityId))

} // namespace vellora
