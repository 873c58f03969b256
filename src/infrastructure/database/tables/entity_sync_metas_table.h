#pragma once

#include "infrastructure/database/table/sync_enum_storage.h"
#include "infrastructure/database/table/table_macros.h"

namespace vellora {

// Sync bookkeeping of each synced entity: last known server version, unsynced and pending-delete
// marks, latest outbox entry and last conflict code.
// clang-format off
#define VELLORA_ENTITY_SYNC_META_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(SyncEntityType, entityType, "entity_type") \
    REQUIRED(QString, entityId, "entity_id") \
    OPTIONAL(std::optional<QString>, accountId, "account_id") \
    OPTIONAL(std::optional<qint64>, lastKnownServerRowVersion, "last_known_server_row_version") \
    OPTIONAL(bool, dirty, "dirty", .withDefault(u"0"_s)) \
    OPTIONAL(bool, pendingDelete, "pending_delete", .withDefault(u"0"_s)) \
    OPTIONAL(std::optional<QString>, lastQueuedMutationId, "last_queued_mutation_id") \
    OPTIONAL(std::optional<QString>, lastConflictCode, "last_conflict_code") \
    REQUIRED(qint64, updatedAt, "updated_at")
// clang-format on

VELLORA_DECLARE_TABLE(EntitySyncMeta, EntitySyncMetasCompanion, EntitySyncMetasTable,
                      VELLORA_ENTITY_SYNC_META_COLUMNS)

} // namespace vellora
