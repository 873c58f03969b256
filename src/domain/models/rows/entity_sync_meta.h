#pragma once

#include "domain/models/rows/row_declaration.h"
#include "domain/models/sync_vocabulary.h"

namespace vellora {

// Sync bookkeeping of each synced entity: last known server version, unsynced and pending-delete
// marks, latest outbox entry and last conflict code.
// clang-format off
#define VELLORA_ENTITY_SYNC_META_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(SyncEntityType, entityType, "entity_type") \
    REQUIRED(QString, entityId, "entity_id") \
    OPTIONAL(std::optional<QString>, accountId, "account_id") \
    OPTIONAL(std::optional<qint64>, lastKnownServerRowVersion, "last_known_server_row_version") \
    OPTIONAL(bool, dirty, "dirty", .withDefault("0")) \
    OPTIONAL(bool, pendingDelete, "pending_delete", .withDefault("0")) \
    OPTIONAL(std::optional<QString>, lastQueuedMutationId, "last_queued_mutation_id") \
    OPTIONAL(std::optional<QString>, lastConflictCode, "last_conflict_code") \
    REQUIRED(qint64, updatedAt, "updated_at")
// clang-format on

VELLORA_DECLARE_ROW(EntitySyncMeta, EntitySyncMetasCompanion, VELLORA_ENTITY_SYNC_META_COLUMNS)

} // namespace vellora
