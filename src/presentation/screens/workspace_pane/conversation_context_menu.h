#pragma once

#include "core/status_color_palette.h"
#include "domain/models/rows/project.h"
#include "presentation/screens/workspace_pane/conversation_context_menu_model.h"
#include "presentation/theme/app_theme_data.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QWidget;

namespace vellora {

class AnchoredDropdownMenuList;
class AnchoredDropdownSurface;
class Clock;
class ClockTimer;

struct ConversationContextMenuRequest
{
    // Where the main panel opens, in global logical pixels.
    QPoint globalPosition;
    ConversationViewModel conversation;
    // Offered by "Move to project", in this order.
    std::vector<Project> projects;
    // The submenu shown from the start.
    std::optional<ConversationSubmenu> initialSubmenu;
    // Opened from the keyboard: the first row takes the focus (the submenu's when one opens).
    bool focusFirstOption = false;
};

// How the menu looks and counts time.
struct ConversationContextMenuLook
{
    AppThemeData theme;
    StatusColorPalette statusColors = StatusColorPalette::defaults();
    Clock* clock = nullptr;
};

// The task menu on a layer over a window: the main panel and, beside it, one submenu at a time.
// A submenu opens when its entry is tapped or the pointer enters it, and closes 120 ms after the
// pointer left its entry or its panel, unless the pointer came back to either first. A press
// outside the panels closes the menu; a secondary press is then replayed at the same point, so a
// secondary click on another task opens that task's menu at once. It ends with `finished`, once,
// and goes with its layer.
class ConversationContextMenu final : public QObject
{
    Q_OBJECT

public:
    static inline const QString menuKey = QStringLiteral("conversationContextMenu");
    static inline const QString submenuKey = QStringLiteral("conversationContextSubmenu");
    static inline const QString label = QStringLiteral("Task menu");
    static constexpr qint64 submenuCloseDelayMs = 120;

    // Opens over `context`'s window; none when `context` is not shown.
    static ConversationContextMenu* show(QWidget& context,
                                         const ConversationContextMenuRequest& request,
                                         const ConversationContextMenuLook& look);
    ~ConversationContextMenu() override;

    std::optional<ConversationSubmenu> activeSubmenu() const { return m_activeSubmenu; }
    AnchoredDropdownSurface* layer() const { return m_layer; }
    // The submenu's panel while one is shown.
    QWidget* submenuPanel() const { return m_submenuPanel; }

    void openSubmenu(ConversationSubmenu submenu);
    void scheduleSubmenuClose();

signals:
    void finished(const std::optional<vellora::ConversationMenuSelection>& selection);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SubmenuRow;

    ConversationContextMenu(AnchoredDropdownSurface& layer,
                            const ConversationContextMenuRequest& request,
                            const ConversationContextMenuLook& look);

    void showSubmenu(ConversationSubmenu submenu);
    void closeSubmenu();
    std::vector<SubmenuRow> submenuRows(ConversationSubmenu submenu) const;
    ConversationContextMenuPlacement placement() const;
    void select(const ConversationMenuSelection& selection);
    bool selectsPriorityByDigit(const QKeyEvent& key);
    void dismissAndForwardSecondaryPress(const QPoint& globalPosition);

    AnchoredDropdownSurface* m_layer = nullptr;
    ConversationContextMenuRequest m_request;
    ConversationContextMenuLook m_look;
    std::vector<ConversationMainMenuEntry> m_entries;
    std::vector<QWidget*> m_mainRows;
    QPointF m_position; // in the window's coordinates
    std::optional<ConversationSubmenu> m_activeSubmenu;
    QPointer<QWidget> m_submenuPanel;
    std::vector<ConversationMenuSelection> m_submenuChoices;
    std::unique_ptr<ClockTimer> m_submenuCloseTimer;
    std::optional<ConversationMenuSelection> m_selection;
};

} // namespace vellora
