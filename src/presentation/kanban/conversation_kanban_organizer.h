#pragma once

#include "presentation/kanban/conversation_kanban_board_data.h"
#include "presentation/kanban/conversation_kanban_view_state.h"

#include <vector>

namespace vellora {

class CompletionDayMemo;

// Turns the matching tasks into the board's five columns, their sections and, in the done column
// of status columns ordered by recent activity, groups by completion day. Nothing is kept between
// calls but the days found in `days`, when given (a filter change asks for the same days again).
namespace conversation_kanban_organizer {

ConversationKanbanBoardData build(const std::vector<const ConversationSummary*>& tasks,
                                  ConversationKanbanGroupingMode grouping,
                                  ConversationKanbanOrderMode order,
                                  CompletionDayMemo* days = nullptr);

// The one order of every list on the board: pinned first, then the later `key`, the later
// effective activity, the higher stored priority, the later update, the later creation, the
// title in lower case, the id. `key` is the effective activity, or the effective completion
// for the done column's days.
enum class SortKey
{
    recentActivity,
    completion,
};
bool comesBefore(const ConversationSummary& a, const ConversationSummary& b, SortKey key);

} // namespace conversation_kanban_organizer

// The toolbar's name of an order mode: "Recent activity", or the dimension of the sections.
QString conversationKanbanOrderModeLabel(ConversationKanbanOrderMode order,
                                         ConversationKanbanGroupingMode grouping);

} // namespace vellora
