/*
 * Maps three kinds of task record onto the one view model the context menu uses. The two list
 * records share member names, so one template fills both, with the title taken from derivedTitle.
 * A full row may lack a title or notes, which get fallbacks, and its priority and dialog count are
 * cast to int.
 */
#include "presentation/screens/workspace_pane/conversation_view_model.h"

#include "domain/models/conversation_list_order_record.h"
#include "domain/models/conversation_summary.h"
#include "domain/models/rows/conversation.h"

namespace vellora {

namespace {

// Record must have every member named here; braced initialisation rejects narrowing conversions at
// compile time.
template<typename Record>
ConversationViewModel fromListRecord(const Record& record)
{
    return {.id = record.id,
            .projectId = record.projectId,
            .status = record.status,
            .title = record.derivedTitle,
            .taskNotes = record.taskNotes,
            .lastActivityAt = record.lastActivityAt,
            .isPinned = record.pinned,
            .priority = record.priority,
            .dialogCount = record.dialogCount};
}

} // namespace

ConversationViewModel ConversationViewModel::fromSummary(const ConversationSummary& summary)
{
    return fromListRecord(summary);
}

ConversationViewModel
ConversationViewModel::fromListOrderRecord(const ConversationListOrderRecord& record)
{
    return fromListRecord(record);
}

ConversationViewModel ConversationViewModel::fromConversation(const Conversation& row)
{
    // Only an absent title becomes "Untitled task", and absent notes an empty string; a title that
    // is present but empty stays empty.
    return {.id = row.id,
            .projectId = row.projectId,
            .status = row.status,
            .title = row.title.value_or(QStringLiteral("Untitled task")),
            .taskNotes = row.taskNotes.value_or(QString()),
            .lastActivityAt = row.lastActivityAt,
            .isPinned = row.pinned,
            .priority = int(row.priority),
            .dialogCount = int(row.dialogCount)};
}

} // namespace vellora
