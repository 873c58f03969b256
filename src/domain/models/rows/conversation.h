#pragma once

#include "domain/models/rows/row_declaration.h"

namespace vellora {

// Tasks (conversations): project, title, notes, status, priority, summary of their prompts and
// the marks of a conflict copy. Deleting a project needs its tasks gone first (no ON DELETE).
// clang-format off
#define VELLORA_CONVERSATIONS_COLUMNS(REQUIRED, OPTIONAL) \
    REQUIRED(QString, id, "id") \
    REQUIRED(QString, projectId, "project_id", .references(&Project::id)) \
    OPTIONAL(std::optional<QString>, title, "title") \
    OPTIONAL(std::optional<QString>, taskNotes, "task_notes") \
    OPTIONAL(QString, status, "status", .withDefault("'OPEN'")) \
    OPTIONAL(QString, derivedTitle, "derived_title", .withDefault("'Untitled conversation'")) \
    OPTIONAL(QString, previewText, "preview_text", .withDefault("''")) \
    OPTIONAL(qint64, dialogCount, "dialog_count", .withDefault("0")) \
    OPTIONAL(qint64, openDialogCount, "open_dialog_count", .withDefault("0")) \
    OPTIONAL(bool, pinned, "pinned", .withDefault("0")) \
    OPTIONAL(qint64, priority, "priority", .withDefault("3").withConstraint("CHECK (\"priority\" BETWEEN 1 AND 5)")) \
    REQUIRED(qint64, createdAt, "created_at") \
    REQUIRED(qint64, updatedAt, "updated_at") \
    REQUIRED(qint64, lastActivityAt, "last_activity_at") \
    OPTIONAL(std::optional<qint64>, completedAt, "completed_at") \
    OPTIONAL(std::optional<qint64>, archivedAt, "archived_at") \
    OPTIONAL(std::optional<QString>, conflictGroupId, "conflict_group_id") \
    OPTIONAL(std::optional<QString>, conflictOriginConversationId, "conflict_origin_conversation_id") \
    OPTIONAL(std::optional<QString>, conflictSourceDeviceId, "conflict_source_device_id") \
    OPTIONAL(std::optional<QString>, conflictSourceDeviceName, "conflict_source_device_name") \
    OPTIONAL(std::optional<qint64>, conflictCreatedAt, "conflict_created_at") \
    OPTIONAL(std::optional<QString>, conflictReason, "conflict_reason")
// clang-format on

VELLORA_DECLARE_ROW(Conversation, ConversationsCompanion, VELLORA_CONVERSATIONS_COLUMNS)

} // namespace vellora
