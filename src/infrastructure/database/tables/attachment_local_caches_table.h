/*
 * Declares AttachmentLocalCachesTable over "attachment_local_cache" through VELLORA_TABLE, keyed
 * by attachmentId alone, so each attachment has at most one cache row.
 */
#pragma once

#include "domain/models/rows/attachment_local_cache.h"
#include "infrastructure/database/table/sync_enum_storage.h"
#include "infrastructure/database/table/table_macros.h"
#include "infrastructure/database/tables/attachments_table.h"

namespace vellora {

VELLORA_TABLE(AttachmentLocalCachesTable, "attachment_local_cache", AttachmentLocalCache,
              AttachmentLocalCachesCompanion, VELLORA_ATTACHMENT_LOCAL_CACHE_COLUMNS,
              table::primaryKey(&AttachmentLocalCache::attachmentId))

} // namespace vellora
