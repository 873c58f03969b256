#include "infrastructure/database/tables/sync_states_table.h"

namespace vellora {

VELLORA_DEFINE_TABLE(SyncStatesTable)

} // namespace vellora
