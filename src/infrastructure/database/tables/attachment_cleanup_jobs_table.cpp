#include "infrastructure/database/tables/attachment_cleanup_jobs_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

VELLORA_DEFINE_TABLE(AttachmentCleanupJob, AttachmentCleanupJobsCompanion,
                     AttachmentCleanupJobsTable, VELLORA_ATTACHMENT_CLEANUP_JOBS_COLUMNS,
                     u"attachment_cleanup_jobs"_s,
                     {.primaryKey = {u"storage_path"_s}, .uniqueKeys = {}})

} // namespace vellora
