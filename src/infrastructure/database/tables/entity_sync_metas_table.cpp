/*
 * Holds the VELLORA_DEFINE_TABLE expansion for EntitySyncMetasTable in this source file.
 */
#include "infrastructure/database/tables/entity_sync_metas_table.h"

namespace vellora {

VELLORA_DEFINE_TABLE(EntitySyncMetasTable)

} // namespace vellora
