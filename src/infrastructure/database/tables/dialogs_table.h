#pragma once

#include "infrastructure/database/table/table_macros.h"

namespace vellora {

// Prompts (dialogs) of a task. A task row can go only after its prompt rows (no ON DELETE);
// versions, tag links and attachments of a prompt go with it.
// clang-format off
#define VELLORA_DIALOGS_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, id, "id") \
    REQUIRED(QString, conversationId, "conversation_id", .withConstraint(u"REFERENCES conversations (id)"_s)) \
    OPTIONAL(QString, status, "status", .withDefault(u"'OPEN'"_s)) \
    OPTIONAL(qint64, currentVersionNumber, "current_version_number", .withDefault(u"0"_s)) \
    OPTIONAL(QString, draftText, "draft_text", .withDefault(u"''"_s)) \
    OPTIONAL(QString, plainTextSearchBody, "plain_text_search_body", .withDefault(u"''"_s)) \
    OPTIONAL(qint64, sortOrder, "sort_order", .withDefault(u"0"_s)) \
    REQUIRED(qint64, createdAt, "created_at") \
    REQUIRED(qint64, updatedAt, "updated_at") \
    OPTIONAL(std::optional<qint64>, completedAt, "completed_at") \
    OPTIONAL(std::optional<qint64>, reopenedAt, "reopened_at")
// clang-format on

VELLORA_DECLARE_TABLE(Dialog, DialogsCompanion, DialogsTable, VELLORA_DIALOGS_COLUMNS)

} // namespace vellora
