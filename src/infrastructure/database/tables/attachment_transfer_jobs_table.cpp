#include "infrastructure/database/tables/attachment_transfer_jobs_table.h"

using namespace Qt::StringLiterals;

namespace vellora {

VELLORA_DEFINE_TABLE(AttachmentTransferJob, AttachmentTransferJobsCompanion,
                     AttachmentTransferJobsTable, VELLORA_ATTACHMENT_TRANSFER_JOBS_COLUMNS,
                     u"attachment_transfer_jobs"_s, {.primaryKey = {u"id"_s}, .uniqueKeys = {}})

} // namespace vellora
