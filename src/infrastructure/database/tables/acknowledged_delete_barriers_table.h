/*
 * Declares AcknowledgedDeleteBarriersTable over "acknowledged_delete_barriers" through
 * VELLORA_TABLE. Account id, entity type and entity id form one composite primary key, so there is
 * one row per such triple.
 */
#pragma once

#include "domain/models/rows/acknowledged_delete_barrier.h"
#include "infrastructure/database/table/sync_enum_storage.h"
#include "infrastructure/database/table/table_macros.h"

namespace vellora {

VELLORA_TABLE(AcknowledgedDeleteBarriersTable, "acknowledged_delete_barriers",
              AcknowledgedDeleteBarrier, AcknowledgedDeleteBarriersCompanion,
              VELLORA_ACKNOWLEDGED_DELETE_BARRIERS_COLUMNS,
              table::primaryKey(&AcknowledgedDeleteBarrier::accountId,
                                &AcknowledgedDeleteBarrier::entityType,
                                &AcknowledgedDeleteBarrier::entityId))

} // namespace vellora
