#pragma once

#include "domain/models/conversation_chronology_mixin.h"

#include <QString>

#include <optional>

namespace vellora {

// The lighter row of the task-list query from which the sidebar, the kanban board and notepad
// mode order and group tasks: a ConversationSummary without projectName and rawTitle. Views may
// build slimmed copies (empty notes, zero counts) with all twenty fields.
struct ConversationListOrderRecord
{
    QString id;
    QString projectId;
    QString status;       // "OPEN" when absent
    QString derivedTitle; // stored title, or "Untitled task" when absent or empty
    QString taskNotes;    // empty when absent
    QString previewText;  // empty when absent
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    qint64 lastActivityAt = 0;
    std::optional<qint64> completedAt;
    bool pinned = false;
    int priority = 0;
    int openDialogCount = 0;
    int dialogCount = 0;
    std::optional<QString> conflictGroupId;
    std::optional<QString> conflictOriginConversationId;
    std::optional<QString> conflictSourceDeviceId;
    std::optional<QString> conflictSourceDeviceName;
    std::optional<qint64> conflictCreatedAt;
    std::optional<QString> conflictReason;

    qint64 effectiveLastActivityAt() const
    {
        return ConversationChronologyMixin::effectiveLastActivityAt(*this);
    }
    qint64 effectiveCompletedAt() const
    {
        return ConversationChronologyMixin::effectiveCompletedAt(*this);
    }
    // None unless the record is a conflict copy; then "Conflict copy from <device>" or, without
    // a device name, "Conflict copy".
    std::optional<QString> conflictCopyLabel() const;

    bool operator==(const ConversationListOrderRecord& other) const = default;
};

// Combines all twenty fields in declared order.
size_t qHash(const ConversationListOrderRecord& record, size_t seed = 0);

} // namespace vellora
