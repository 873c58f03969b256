#pragma once

#include "domain/models/rows/sync_local_counter.h"
#include "infrastructure/database/table/table_macros.h"

namespace vellora {

VELLORA_TABLE(SyncLocalCountersTable, "sync_local_counters", SyncLocalCounter,
              SyncLocalCountersCompanion, VELLORA_SYNC_LOCAL_COUNTERS_COLUMNS,
              table::primaryKey(&SyncLocalCounter::counterName))

} // namespace vellora
