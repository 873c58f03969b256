#pragma once

#include "domain/models/rows/sync_state.h"
#include "infrastructure/database/table/sync_enum_storage.h"
#include "infrastructure/database/table/table_macros.h"

namespace vellora {

VELLORA_TABLE(SyncStatesTable, "sync_state", SyncState, SyncStatesCompanion,
              VELLORA_SYNC_STATE_COLUMNS, table::primaryKey(&SyncState::accountId))

} // namespace vellora
