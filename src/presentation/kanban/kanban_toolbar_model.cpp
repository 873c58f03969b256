/*
 * Works out the toolbar's width-dependent layout and builds the board's visible strings: the
 * toolbar summary and the texts of the empty states. Each text function collects only the parts
 * that apply, then joins them, so a missing project name or an inactive status filter leaves no
 * stray separator behind.
 */
#include "presentation/kanban/kanban_toolbar_model.h"

#include <QStringList>

#include <algorithm>

namespace vellora {

KanbanToolbarLayout KanbanToolbarLayout::forInnerWidth(qreal width)
{
    // At an inner width of 1,200 the field gets 264 (inside 200 to 280); at 1,500 the 330 it would
    // get is capped at 280.
    if (width >= wideFrom)
        return {.wide = true,
                .searchFieldWidth = std::clamp(width * 0.22, 200.0, 280.0),
                .controlSpacing = 8};
    // At 800 the 192 it would get is raised to 200; at 1,000 the 240 it would get is capped at
    // 236.
    return {.wide = false,
            .searchFieldWidth = std::clamp(width * 0.24, 200.0, 236.0),
            .controlSpacing = 6};
}

namespace kanban_board_text {

namespace {

const QString partSeparator = QStringLiteral(" \u00B7 ");

// Only a count of exactly 1 takes the singular: 0, 2 and every other count read "tasks".
QString taskCount(int count)
{
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" task") : QStringLiteral(" tasks"));
}

} // namespace

QString summary(const ConversationKanbanFilterResult& result,
                const std::optional<QString>& selectedProjectName)
{
    // The plural follows the scoped count, not the matching one: 1 match out of 5 reads "Showing 1
    // of 5 tasks".
    const int scoped = int(result.scopedConversations.size());
    QStringList parts;
    // Without a query the matching count is left out, so the summary shows only the scoped total.
    if (result.filters.hasQuery())
        parts << QStringLiteral("Showing %1 of %2")
                     .arg(result.matchingConversations.size())
                     .arg(taskCount(scoped));
    else
        parts << taskCount(scoped);
    if (selectedProjectName)
        parts << *selectedProjectName;
    if (result.filters.statusFilter.isFiltering())
        parts << result.filters.statusFilter.selectionDescription();
    return parts.join(partSeparator);
}

QString emptyBody(ConversationKanbanGroupingMode grouping)
{
    const bool byStatus = grouping == ConversationKanbanGroupingMode::status;
    return QStringLiteral("Once tasks exist, this board will arrange them into %1 columns and %2 "
                          "sections.")
        .arg(byStatus ? QStringLiteral("status") : QStringLiteral("priority"),
             byStatus ? QStringLiteral("priority") : QStringLiteral("status"));
}

QString scopeEmptyBody(const std::optional<QString>& projectName,
                       const ConversationStatusFilter& filter)
{
    QStringList parts;
    if (projectName)
        parts << *projectName;
    if (filter.isFiltering())
        parts << filter.selectionDescription();
    // With no project and no status filter nothing narrows the scope, so a generic hint stands in
    // for the "Nothing matches" sentence.
    if (parts.isEmpty())
        return QStringLiteral("Adjust the current filters to reveal more tasks.");
    return QStringLiteral("Nothing matches ") + parts.join(partSeparator) + u'.';
}

QString queryEmptyTitle(const QString& query)
{
    // Spaces at either end are trimmed before quoting, so a typed "  foo " shows as "foo" between
    // the quotation marks.
    return QStringLiteral("No tasks match \"") + query.trimmed() + u'"';
}

QString secondaryGroupingLabel(ConversationKanbanGroupingMode grouping)
{
    // Any mode other than status counts as grouping by priority here, so its secondary dimension
    // is status.
    return grouping == ConversationKanbanGroupingMode::status ? QStringLiteral("Priority")
                                                              : QStringLiteral("Status");
}

} // namespace kanban_board_text

} // namespace vellora
