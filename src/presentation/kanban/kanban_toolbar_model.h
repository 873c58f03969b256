#pragma once

#include "core/conversation_status_filter.h"
#include "presentation/kanban/conversation_kanban_filter_engine.h"
#include "presentation/kanban/conversation_kanban_view_state.h"

#include <QString>

#include <optional>

namespace vellora {

// How the toolbar arranges itself inside its panel of inner width W: from 1,180 on the title
// and the controls share one row and the search field takes 22 % of W (200 to 280); below that
// the controls go under the title and the field takes 24 % (200 to 236).
struct KanbanToolbarLayout
{
    static constexpr qreal wideFrom = 1180;

    bool wide = false;
    qreal searchFieldWidth = 200;
    int controlSpacing = 6;

    static KanbanToolbarLayout forInnerWidth(qreal width);
    bool operator==(const KanbanToolbarLayout&) const = default;
};

// The words of the toolbar and of the board's empty states.
namespace kanban_board_text {

// "Showing 3 of 12 tasks · Website · DRAFT, OPEN": the counts (the plural follows the scoped
// count), the project's name while one is selected, the statuses while they are filtered.
QString summary(const ConversationKanbanFilterResult& result,
                const std::optional<QString>& selectedProjectName);
// "Once tasks exist, this board will arrange them into status columns and priority sections."
QString emptyBody(ConversationKanbanGroupingMode grouping);
// What narrows the scope: the project's name (only while it can be widened to all projects)
// and the filtered statuses.
QString scopeEmptyBody(const std::optional<QString>& projectName,
                       const ConversationStatusFilter& filter);
// The query as typed, trimmed, between double quotation marks.
QString queryEmptyTitle(const QString& query);
// The first segment of the "Order" group names the dimension the columns are not.
QString secondaryGroupingLabel(ConversationKanbanGroupingMode grouping);

} // namespace kanban_board_text

} // namespace vellora
