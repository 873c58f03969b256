/*
 * Gives a task summary its title fallback and widens a list-order record into a full summary, with
 * the project name supplied by the caller.
 */
#include "domain/models/conversation_summary.h"

#include "domain/models/conversation_list_order_record.h"
#include "domain/models/conversation_title.h"

namespace vellora {

// Works on rawTitle rather than derivedTitle, so the result follows ConversationTitle's rules for
// the stored text.
QString ConversationSummary::explicitTitleOrFallback() const
{
    return ConversationTitle::explicitOrFallback(rawTitle);
}

// The record carries no raw title, so rawTitle is filled from derivedTitle, which may already be a
// fallback text; every other field is copied one to one.
ConversationSummary conversationSummaryOf(const ConversationListOrderRecord& record,
                                          const QString& projectName)
{
    // Designated initializers must follow ConversationSummary's declaration order, so a new field
    // goes in at its declared place.
    return {
        .id = record.id,
        .projectId = record.projectId,
        .projectName = projectName,
        .status = record.status,
        .derivedTitle = record.derivedTitle,
        .rawTitle = record.derivedTitle,
        .taskNotes = record.taskNotes,
        .previewText = record.previewText,
        .createdAt = record.createdAt,
        .updatedAt = record.updatedAt,
        .lastActivityAt = record.lastActivityAt,
        .completedAt = record.completedAt,
        .pinned = record.pinned,
        .priority = record.priority,
        .openDialogCount = record.openDialogCount,
        .dialogCount = record.dialogCount,
        .conflictGroupId = record.conflictGroupId,
        .conflictOriginConversationId = record.conflictOriginConversationId,
        .conflictSourceDeviceId = record.conflictSourceDeviceId,
        .conflictSourceDeviceName = record.conflictSourceDeviceName,
        .conflictCreatedAt = record.conflictCreatedAt,
        .conflictReason = record.conflictReason,
    };
}

} // namespace vellora
