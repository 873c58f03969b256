/*
 * Defines the menu's quick choices (three fixed groups, then one per status) and the picker's
 * tooltip. Each choice tests and replaces a filter's selection only through the filter's own
 * selectsExactly and replaceSelection.
 */
#include "presentation/screens/workspace_sidebar/status_filter_shortcut.h"

#include "core/dialog_status.h"

namespace vellora {

const std::vector<ConversationStatusFilterShortcut>& ConversationStatusFilterShortcut::options()
{
    // The list is built once on the first call and then shared. The per-status entries follow the
    // order of DialogStatus::all(), after the three groups.
    static const std::vector<ConversationStatusFilterShortcut> shortcuts = [] {
        std::vector<ConversationStatusFilterShortcut> list{
            {QStringLiteral("all"), QStringLiteral("All"), DialogStatus::all()},
            {QStringLiteral("in-progress"),
             QStringLiteral("In progress"),
             {DialogStatus::draft, DialogStatus::open, DialogStatus::executing}},
            {QStringLiteral("completed"),
             QStringLiteral("Completed"),
             {DialogStatus::done, DialogStatus::rejected}},
        };
        for (const QString& status : DialogStatus::all())
            list.push_back(forStatus(status));
        return list;
    }();
    return shortcuts;
}

ConversationStatusFilterShortcut ConversationStatusFilterShortcut::forStatus(const QString& status)
{
    return {status.toLower(), DialogStatus::displayLabel(status), {status}};
}

bool ConversationStatusFilterShortcut::isActive(const ConversationStatusFilter& filter) const
{
    return filter.selectsExactly(statuses);
}

ConversationStatusFilter
ConversationStatusFilterShortcut::apply(const ConversationStatusFilter& filter) const
{
    return filter.replaceSelection(statuses);
}

QString conversationStatusFilterToolTip(const ConversationStatusFilter& filter)
{
    const QString base = QStringLiteral("Filter by task status");
    // With every status selected the tooltip is the bare base text. Otherwise the selected
    // statuses follow in parentheses, comma-separated; for example, two selected statuses a and b
    // give the base text plus " (a, b)".
    if (filter.areAllSelected())
        return base;
    return base + QStringLiteral(" (") + filter.statuses().join(QStringLiteral(", ")) +
           QStringLiteral(")");
}

} // namespace vellora
