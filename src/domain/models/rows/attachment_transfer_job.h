#pragma once

#include "domain/models/rows/row_declaration.h"
#include "domain/models/sync_vocabulary.h"

namespace vellora {

// Uploads and downloads of attachment files; go with their attachment row.
// clang-format off
#define VELLORA_ATTACHMENT_TRANSFER_JOBS_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, id, "id") \
    REQUIRED(QString, attachmentId, "attachment_id", .references(&Attachment::id).onDeleteCascade()) \
    REQUIRED(AttachmentTransferDirection, direction, "direction") \
    OPTIONAL(AttachmentTransferJobStatus, status, "status", .withDefault("'queued'")) \
    OPTIONAL(std::optional<QString>, localPath, "local_path") \
    OPTIONAL(std::optional<QString>, remoteBlobKey, "remote_blob_key") \
    OPTIONAL(qint64, attemptCount, "attempt_count", .withDefault("0")) \
    OPTIONAL(std::optional<qint64>, retryAfterAt, "retry_after_at") \
    OPTIONAL(bool, finalizeNeeded, "finalize_needed", .withDefault("0")) \
    REQUIRED(qint64, createdAt, "created_at") \
    REQUIRED(qint64, updatedAt, "updated_at") \
    OPTIONAL(std::optional<QString>, lastErrorCode, "last_error_code") \
    OPTIONAL(std::optional<QString>, lastErrorMessage, "last_error_message")
// clang-format on

VELLORA_DECLARE_ROW(AttachmentTransferJob, AttachmentTransferJobsCompanion,
                    VELLORA_ATTACHMENT_TRANSFER_JOBS_COLUMNS)

} // namespace vellora
