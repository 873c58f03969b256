#pragma once

#include "infrastructure/database/table/sync_enum_storage.h"
#include "infrastructure/database/table/table_macros.h"

namespace vellora {

// The local copy of an attachment's file; goes with its attachment row.
// clang-format off
#define VELLORA_ATTACHMENT_LOCAL_CACHE_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, attachmentId, "attachment_id", .withConstraint(u"REFERENCES attachments (id) ON DELETE CASCADE"_s)) \
    OPTIONAL(std::optional<QString>, localPath, "local_path") \
    OPTIONAL(std::optional<QString>, checksum, "checksum") \
    OPTIONAL(AttachmentAvailabilityState, availabilityState, "availability_state", .withDefault(u"'missing'"_s)) \
    OPTIONAL(std::optional<qint64>, fileSizeBytes, "file_size_bytes") \
    OPTIONAL(std::optional<qint64>, lastAccessedAt, "last_accessed_at") \
    REQUIRED(qint64, createdAt, "created_at") \
    REQUIRED(qint64, updatedAt, "updated_at")
// clang-format on

VELLORA_DECLARE_TABLE(AttachmentLocalCache, AttachmentLocalCachesCompanion,
                      AttachmentLocalCachesTable, VELLORA_ATTACHMENT_LOCAL_CACHE_COLUMNS)

} // namespace vellora
