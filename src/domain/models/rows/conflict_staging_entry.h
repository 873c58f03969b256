#pragma once

#include "domain/models/rows/row_declaration.h"
#include "domain/models/sync_vocabulary.h"

namespace vellora {

// Sync conflicts kept for the user until acknowledged: the remote and the local snapshot.
// clang-format off
#define VELLORA_CONFLICT_STAGING_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, id, "id") \
    REQUIRED(SyncEntityType, entityType, "entity_type") \
    REQUIRED(QString, entityId, "entity_id") \
    OPTIONAL(std::optional<QString>, accountId, "account_id") \
    REQUIRED(ConflictKind, conflictKind, "conflict_kind") \
    OPTIONAL(std::optional<qint64>, remoteRowVersion, "remote_row_version") \
    REQUIRED(QString, remoteSnapshotJson, "remote_snapshot_json") \
    OPTIONAL(std::optional<QString>, localSnapshotJson, "local_snapshot_json") \
    REQUIRED(qint64, detectedAt, "detected_at") \
    OPTIONAL(std::optional<qint64>, resolvedAt, "resolved_at")
// clang-format on

VELLORA_DECLARE_ROW(ConflictStagingEntry, ConflictStagingEntriesCompanion,
                    VELLORA_CONFLICT_STAGING_COLUMNS)

} // namespace vellora
