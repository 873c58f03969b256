#pragma once

#include "presentation/screens/workspace_sidebar/done_day_separator_menu_snapshot.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QPoint;
class QWidget;

namespace vellora {

class ConversationListExtentResolver;
class SidebarConversationListView;
class WorkspaceSidebarQuickActionController;

// The completion days' bulk menu ("collapse all", "expand all") at a secondary press inside the
// task list, where the row under it is the DONE head, a day head or a gap between two done tasks.
// It watches every press in the program (without taking it) for those inside the sidebar.
class SidebarDoneDayBulkMenu final : public QObject
{
    Q_OBJECT

public:
    // What the menu asks of the sidebar it serves.
    struct Sidebar
    {
        // The press must reach this widget or one inside it; the menu opens over it.
        QWidget& widget;
        SidebarConversationListView& listView;
        WorkspaceSidebarQuickActionController& quickActions;
        // The task list is the body shown.
        std::function<bool()> isListShown{};
        // All days collapsed: the DONE group, now a short run of day heads, is brought into view.
        std::function<void()> revealDoneGroup{};
        std::function<void()> rebuild{};
    };

    // Watches the application's presses while it lives; the sidebar's parts outlive it.
    explicit SidebarDoneDayBulkMenu(Sidebar sidebar);
    ~SidebarDoneDayBulkMenu() override;

    // After each build: the rows the hit test reads; none in search mode or without a list.
    void setRows(QStringList doneDayKeys, std::shared_ptr<ConversationListExtentResolver> resolver);
    void clearRows() { m_rows.reset(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showAt(const QPoint& globalPosition);

    Sidebar m_sidebar;
    // The last list build's rows for the hit test.
    std::optional<ConversationDoneDayContextMenuSnapshot> m_rows;
};

} // namespace vellora
