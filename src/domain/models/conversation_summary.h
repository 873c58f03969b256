#pragma once

#include "domain/models/conversation_chronology_mixin.h"

#include <QString>

#include <optional>

namespace vellora {

struct ConversationListOrderRecord;

// Everything the views show about one task: lists, kanban cards, notepad rows, search results
// and the task's header. Times are epoch milliseconds.
struct ConversationSummary
{
    QString id;
    QString projectId;
    QString projectName;
    QString status;                  // "OPEN" when the stored status is absent
    QString derivedTitle;            // the stored title, or "Untitled task" when absent or empty
    std::optional<QString> rawTitle; // exactly as stored
    QString taskNotes;               // empty when absent
    QString previewText;             // preview of the latest prompt; empty when absent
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
    // The raw title trimmed, or "Untitled task" when that leaves nothing.
    QString explicitTitleOrFallback() const;

    bool operator==(const ConversationSummary& other) const = default;
};

// A task-list record as a summary: with `projectName`, and its derived title standing for the raw
// title, which the record does not carry.
ConversationSummary conversationSummaryOf(const ConversationListOrderRecord& record,
                                          const QString& projectName);

} // namespace vellora
