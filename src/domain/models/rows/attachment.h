#pragma once

#include "domain/models/rows/row_declaration.h"

namespace vellora {

// Files attached to prompts, pointing at their stored copy below the library root. Several rows
// may share one stored file (conflict copies), so storage_path is not unique.
// clang-format off
#define VELLORA_ATTACHMENTS_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, id, "id") \
    REQUIRED(QString, dialogId, "dialog_id", .references(&Dialog::id).onDeleteCascade()) \
    REQUIRED(QString, originalFilename, "original_filename") \
    OPTIONAL(std::optional<QString>, mimeType, "mime_type") \
    OPTIONAL(std::optional<QString>, sourceType, "source_type") \
    REQUIRED(qint64, fileSizeBytes, "file_size_bytes") \
    REQUIRED(QString, storagePath, "storage_path") \
    OPTIONAL(std::optional<QString>, checksum, "checksum") \
    REQUIRED(qint64, createdAt, "created_at") \
    REQUIRED(qint64, updatedAt, "updated_at")
// clang-format on

VELLORA_DECLARE_ROW(Attachment, AttachmentsCompanion, VELLORA_ATTACHMENTS_COLUMNS)

} // namespace vellora
