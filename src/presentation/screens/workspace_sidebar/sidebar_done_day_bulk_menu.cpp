#include "presentation/screens/workspace_sidebar/sidebar_done_day_bulk_menu.h"

#include "presentation/screens/workspace_sidebar/sidebar_conversation_list_view.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar_quick_action_controller.h"
#include "presentation/widgets/date_group_bulk_context_menu.h"

#include <QApplication>
#include <QMouseEvent>

#include <utility>

namespace vellora {

SidebarDoneDayBulkMenu::SidebarDoneDayBulkMenu(Sidebar sidebar)
    : m_sidebar(std::move(sidebar))
{
    qApp->installEventFilter(this);
}

SidebarDoneDayBulkMenu::~SidebarDoneDayBulkMenu()
{
    qApp->removeEventFilter(this);
}

void SidebarDoneDayBulkMenu::setRows(QStringList doneDayKeys,
                                     std::shared_ptr<ConversationListExtentResolver> resolver)
{
    m_rows.emplace(std::move(doneDayKeys), std::move(resolver));
}

bool SidebarDoneDayBulkMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
        return false;
    const auto& press = static_cast<const QMouseEvent&>(*event);
    const auto* receiver = static_cast<const QWidget*>(watched);
    // A press travels up the parents it is not taken by; only its first receiver counts.
    if (press.button() != Qt::RightButton || receiver->childAt(press.position().toPoint()) ||
        (receiver != &m_sidebar.widget && !m_sidebar.widget.isAncestorOf(receiver)))
        return false;
    showAt(press.globalPosition().toPoint());
    return false;
}

void SidebarDoneDayBulkMenu::showAt(const QPoint& globalPosition)
{
    const WorkspaceSidebarQuickActionController& quickActions = m_sidebar.quickActions;
    if (!m_rows || m_rows->doneDayKeys().isEmpty() || !quickActions.isStatusGroupingEnabled() ||
        quickActions.isPriorityGroupingEnabled())
        return;
    const ExactExtentListView& list = m_sidebar.listView.list();
    const QPoint local = list.mapFromGlobal(globalPosition);
    if (!m_sidebar.isListShown() || !list.isVisible() ||
        !QRect(QPoint(0, 0), list.size()).contains(local))
        return;
    // From the top of the first row: past the list's padding and, when the header scrolls with
    // the list, past the header block and its divider (a press on them hits nothing).
    const qreal contentOffset = list.scrollOffset() + local.y() - list.offsetOfChild(0);
    const std::optional<ConversationDoneDayContextMenuHit> hit =
        m_rows->hitTest(contentOffset, list.crossAxisExtent());
    if (!hit || !ConversationDoneDayContextMenuSnapshot::supportsBulkMenu(*hit))
        return;
    const QStringList days = m_rows->doneDayKeys();
    showDateGroupBulkContextMenu(
        &m_sidebar.widget, QStringLiteral("conversation-done-day-bulk-context"),
        QStringLiteral("conversation-done-day-bulk-context-menu"), globalPosition)
        .then(this, [this, days](std::optional<DateGroupBulkMenuSelection> choice) {
            WorkspaceSidebarQuickActionController& actions = m_sidebar.quickActions;
            if (choice == DateGroupBulkMenuSelection::collapseAll) {
                actions.collapseCurrentDoneDays(days);
                // One rebuild; the DONE group, now a short run of day heads, comes into view.
                m_sidebar.revealDoneGroup();
                m_sidebar.rebuild();
            } else if (choice == DateGroupBulkMenuSelection::expandAll &&
                       !actions.collapsedDoneDayKeys().isEmpty()) {
                actions.expandAllCurrentDoneDays();
                m_sidebar.rebuild();
            }
        });
}

} // namespace vellora
