#pragma once

#include "domain/models/rows/row_declaration.h"

namespace vellora {

// Reusable texts; the included ones seed every new prompt.
// clang-format off
#define VELLORA_SNIPPETS_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, id, "id") \
    REQUIRED(QString, title, "title") \
    REQUIRED(QString, content, "content") \
    OPTIONAL(bool, includeInNewPrompts, "include_in_new_prompts", .withDefault("0")) \
    OPTIONAL(std::optional<qint64>, includeOrder, "include_order") \
    OPTIONAL(qint64, usageCount, "usage_count", .withDefault("0")) \
    REQUIRED(qint64, createdAt, "created_at") \
    REQUIRED(qint64, updatedAt, "updated_at") \
    OPTIONAL(std::optional<qint64>, lastUsedAt, "last_used_at") \
    OPTIONAL(std::optional<qint64>, archivedAt, "archived_at")
// clang-format on

VELLORA_DECLARE_ROW(Snippet, SnippetsCompanion, VELLORA_SNIPPETS_COLUMNS)

} // namespace vellora
