/*
 * Holds the VELLORA_DEFINE_TABLE expansion for AttachmentTransferJobsTable in this source file.
 */
#include "infrastructure/database/tables/attachment_transfer_jobs_table.h"

namespace vellora {

VELLORA_DEFINE_TABLE(AttachmentTransferJobsTable)

} // namespace vellora
