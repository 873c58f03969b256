/*
 * Declares AttachmentTransferJobsTable over "attachment_transfer_jobs" through VELLORA_TABLE,
 * keyed by the job's own id. The attachments table header is included first.
 */
#pragma once

#include "domain/models/rows/attachment_transfer_job.h"
#include "infrastructure/database/table/sync_enum_storage.h"
#include "infrastructure/database/table/table_macros.h"
#include "infrastructure/database/tables/attachments_table.h"

namespace vellora {

VELLORA_TABLE(AttachmentTransferJobsTable, "attachment_transfer_jobs", AttachmentTransferJob,
              AttachmentTransferJobsCompanion, VELLORA_ATTACHMENT_TRANSFER_JOBS_COLUMNS,
              table::primaryKey(&AttachmentTransferJob::id))

} // namespace vellora
