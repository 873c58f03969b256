#include "infrastructure/database/tables/sync_local_counters_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

VELLORA_DEFINE_TABLE(SyncLocalCounter, SyncLocalCountersCompanion, SyncLocalCountersTable,
                     VELLORA_SYNC_LOCAL_COUNTERS_COLUMNS, u"sync_local_counters"_s,
                     {.primaryKey = {u"counter_name"_s}, .uniqueKeys = {}})

} // namespace vellora
