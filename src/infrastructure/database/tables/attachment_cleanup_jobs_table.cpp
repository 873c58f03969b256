/*
 * Holds the VELLORA_DEFINE_TABLE expansion for AttachmentCleanupJobsTable in this source file.
 */
#include "infrastructure/database/tables/attachment_cleanup_jobs_table.h"

namespace vellora {

VELLORA_DEFINE_TABLE(AttachmentCleanupJobsTable)

} // namespace vellora
