/*
 * Holds the VELLORA_DEFINE_TABLE expansion for AttachmentLocalCachesTable in this source file.
 */
#include "infrastructure/database/tables/attachment_local_caches_table.h"

namespace vellora {

VELLORA_DEFINE_TABLE(AttachmentLocalCachesTable)

} // namespace vellora
