#include "infrastructure/database/tables/sync_local_counters_table.h"

namespace vellora {

VELLORA_DEFINE_TABLE(SyncLocalCountersTable)

} // namespace vellora
