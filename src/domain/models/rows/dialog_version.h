#pragma once

#include "domain/models/rows/row_declaration.h"

namespace vellora {

// Saved versions of a prompt, numbered per prompt; written once, never changed. The SQL column
// `text` is the field `content`.
// clang-format off
#define VELLORA_DIALOG_VERSIONS_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, id, "id") \
    REQUIRED(QString, dialogId, "dialog_id", .references(&Dialog::id).onDeleteCascade()) \
    REQUIRED(qint64, versionNumber, "version_number") \
    REQUIRED(QString, content, "text") \
    OPTIONAL(std::optional<qint64>, basedOnVersionNumber, "based_on_version_number") \
    REQUIRED(QString, reason, "reason") \
    REQUIRED(qint64, createdAt, "created_at") \
    OPTIONAL(std::optional<QString>, contentHash, "content_hash")
// clang-format on

VELLORA_DECLARE_ROW(DialogVersion, DialogVersionsCompanion, VELLORA_DIALOG_VERSIONS_COLUMNS)

} // namespace vellora
