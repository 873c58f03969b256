#pragma once

#include "domain/models/rows/row_declaration.h"

namespace vellora {

// Stored attachment files waiting to be deleted from disk. `dialog_id` carries no reference: the
// job outlives the rows it was written with.
// clang-format off
#define VELLORA_ATTACHMENT_CLEANUP_JOBS_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, storagePath, "storage_path") \
    REQUIRED(QString, dialogId, "dialog_id") \
    OPTIONAL(qint64, attemptCount, "attempt_count", .withDefault("0")) \
    REQUIRED(qint64, createdAt, "created_at") \
    REQUIRED(qint64, updatedAt, "updated_at") \
    OPTIONAL(std::optional<qint64>, lastAttemptAt, "last_attempt_at") \
    OPTIONAL(std::optional<QString>, lastErrorMessage, "last_error_message")
// clang-format on

VELLORA_DECLARE_ROW(AttachmentCleanupJob, AttachmentCleanupJobsCompanion,
                    VELLORA_ATTACHMENT_CLEANUP_JOBS_COLUMNS)

} // namespace vellora
