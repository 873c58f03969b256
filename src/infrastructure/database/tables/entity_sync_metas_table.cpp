#include "infrastructure/database/tables/entity_sync_metas_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

VELLORA_DEFINE_TABLE(EntitySyncMeta, EntitySyncMetasCompanion, EntitySyncMetasTable,
                     VELLORA_ENTITY_SYNC_META_COLUMNS, u"entity_sync_meta"_s,
                     {.primaryKey = {u"entity_type"_s, u"entity_id"_s}, .uniqueKeys = {}})

} // namespace vellora
