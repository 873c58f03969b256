#include "infrastructure/database/tables/sync_states_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

VELLORA_DEFINE_TABLE(SyncState, SyncStatesCompanion, SyncStatesTable, VELLORA_SYNC_STATE_COLUMNS,
                     u"sync_state"_s, {.primaryKey = {u"account_id"_s}, .uniqueKeys = {}})

} // namespace vellora
