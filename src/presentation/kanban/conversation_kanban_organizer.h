#pragma once

#include "presentation/kanban/conversation_kanban_board_data.h"
#include "presentation/kanban/conversation_kanban_view_state.h"

#include <memory>
#include <optional>
#include <vector>

namespace vellora {

class CompletionDayMemo;
class ConversationKanbanTaskOrder;

// Turns the matching tasks into the board's five columns, their sections and, in the done column
// of status columns ordered by recent activity, groups by completion day. Nothing is kept between
// calls but the days found in `days` and the order kept in `order`, when given (a filter change
// asks for the same days and the same order again).
namespace conversation_kanban_organizer {

ConversationKanbanBoardData build(const std::vector<const ConversationSummary*>& tasks,
                                  ConversationKanbanGroupingMode grouping,
                                  ConversationKanbanOrderMode order,
                                  CompletionDayMemo* days = nullptr,
                                  const ConversationKanbanTaskOrder* kept = nullptr);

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

// Lists sorted in this process, for tests that count a build's work.
quint64 sortCount();

} // namespace conversation_kanban_organizer

// The library's tasks in the board's one order (and the done ones by completion, once asked
// for), kept while the board is given the same list: a filter or grouping change picks its tasks
// out of the kept order instead of sorting them again.
class ConversationKanbanTaskOrder
{
public:
    // Forgets the kept order when `tasks` is another list than the one it was made from.
    void follow(std::shared_ptr<const std::vector<ConversationSummary>> tasks);
    // `tasks` in the order of `key`; none when any of them is not in the followed list (or, by
    // completion, not done).
    std::optional<std::vector<const ConversationSummary*>>
    ordered(const std::vector<const ConversationSummary*>& tasks,
            conversation_kanban_organizer::SortKey key) const;

private:
    const std::vector<const ConversationSummary*>&
    orderBy(conversation_kanban_organizer::SortKey key) const;

    std::shared_ptr<const std::vector<ConversationSummary>> m_tasks;
    // Made the first time each is asked for.
    mutable std::vector<const ConversationSummary*> m_byActivity;
    mutable std::vector<const ConversationSummary*> m_byCompletion;
};

// The toolbar's name of an order mode: "Recent activity", or the dimension of the sections.
QString conversationKanbanOrderModeLabel(ConversationKanbanOrderMode order,
                                         ConversationKanbanGroupingMode grouping);

} // namespace vellora
