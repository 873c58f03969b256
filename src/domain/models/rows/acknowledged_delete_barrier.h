#pragma once

#include "domain/models/rows/row_declaration.h"
#include "domain/models/sync_vocabulary.h"

namespace vellora {

// Entities under a delete the server acknowledged, so that a pulled change cannot bring them back
// before the local purge of that delete is done.
// clang-format off
#define VELLORA_ACKNOWLEDGED_DELETE_BARRIERS_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, accountId, "account_id") \
    REQUIRED(SyncEntityType, entityType, "entity_type") \
    REQUIRED(QString, entityId, "entity_id") \
    REQUIRED(SyncEntityType, deletionRootEntityType, "deletion_root_entity_type") \
    REQUIRED(QString, deletionRootEntityId, "deletion_root_entity_id") \
    OPTIONAL(std::optional<qint64>, resolvedRootRowVersion, "resolved_root_row_version") \
    REQUIRED(qint64, acknowledgedAt, "acknowledged_at")
// clang-format on

VELLORA_DECLARE_ROW(AcknowledgedDeleteBarrier, AcknowledgedDeleteBarriersCompanion,
                    VELLORA_ACKNOWLEDGED_DELETE_BARRIERS_COLUMNS)

} // namespace vellora
