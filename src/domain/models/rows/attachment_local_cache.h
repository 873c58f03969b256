#pragma once

#include "domain/models/rows/row_declaration.h"
#include "domain/models/sync_vocabulary.h"

namespace vellora {

// The local copy of an attachment's file; goes with its attachment row.
// clang-format off
#define VELLORA_ATTACHMENT_LOCAL_CACHE_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, attachmentId, "attachment_id", .references(&Attachment::id).onDeleteCascade()) \
    OPTIONAL(std::optional<QString>, localPath, "local_path") \
    OPTIONAL(std::optional<QString>, checksum, "checksum") \
    OPTIONAL(AttachmentAvailabilityState, availabilityState, "availability_state", .withDefault("'missing'")) \
    OPTIONAL(std::optional<qint64>, fileSizeBytes, "file_size_bytes") \
    OPTIONAL(std::optional<qint64>, lastAccessedAt, "last_accessed_at") \
    REQUIRED(qint64, createdAt, "created_at") \
    REQUIRED(qint64, updatedAt, "updated_at")
// clang-format on

VELLORA_DECLARE_ROW(AttachmentLocalCache, AttachmentLocalCachesCompanion,
                    VELLORA_ATTACHMENT_LOCAL_CACHE_COLUMNS)

} // namespace vellora
