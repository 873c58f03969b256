#pragma once

#include "domain/models/rows/row_declaration.h"

namespace vellora {

// Prompts (dialogs) of a task. A task row can go only after its prompt rows (no ON DELETE);
// versions, tag links and attachments of a prompt go with it.
// clang-format off
#define VELLORA_DIALOGS_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, id, "id") \
    REQUIRED(QString, conversationId, "conversation_id", .references(&Conversation::id)) \
    OPTIONAL(QString, status, "status", .withDefault("'OPEN'")) \
    OPTIONAL(qint64, currentVersionNumber, "current_version_number", .withDefault("0")) \
    OPTIONAL(QString, draftText, "draft_text", .withDefault("''")) \
    OPTIONAL(QString, plainTextSearchBody, "plain_text_search_body", .withDefault("''")) \
    OPTIONAL(qint64, sortOrder, "sort_order", .withDefault("0")) \
    REQUIRED(qint64, createdAt, "created_at") \
    REQUIRED(qint64, updatedAt, "updated_at") \
    OPTIONAL(std::optional<qint64>, completedAt, "completed_at") \
    OPTIONAL(std::optional<qint64>, reopenedAt, "reopened_at")
// clang-format on

VELLORA_DECLARE_ROW(Dialog, DialogsCompanion, VELLORA_DIALOGS_COLUMNS)

} // namespace vellora
