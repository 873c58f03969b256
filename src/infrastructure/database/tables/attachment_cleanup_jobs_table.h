/*
 * Declares AttachmentCleanupJobsTable over "attachment_cleanup_jobs", keyed by storagePath, so a
 * path has at most one job row.
 */
#pragma once

#include "domain/models/rows/attachment_cleanup_job.h"
#include "infrastructure/database/table/table_macros.h"

namespace vellora {

VELLORA_TABLE(AttachmentCleanupJobsTable, "attachment_cleanup_jobs", AttachmentCleanupJob,
              AttachmentCleanupJobsCompanion, VELLORA_ATTACHMENT_CLEANUP_JOBS_COLUMNS,
              table::primaryKey(&AttachmentCleanupJob::storagePath))

} // namespace vellora
