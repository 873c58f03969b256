#include "infrastructure/database/tables/attachment_local_caches_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

VELLORA_DEFINE_TABLE(AttachmentLocalCache, AttachmentLocalCachesCompanion,
                     AttachmentLocalCachesTable, VELLORA_ATTACHMENT_LOCAL_CACHE_COLUMNS,
                     u"attachment_local_cache"_s,
                     {.primaryKey = {u"attachment_id"_s}, .uniqueKeys = {}})

} // namespace vellora
