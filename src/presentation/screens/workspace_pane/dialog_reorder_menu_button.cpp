/*
 * A tool button that opens the reorder dropdown anchored to its own global rectangle and turns the
 * chosen action into moveUpRequested or moveDownRequested. setTheme and setCanMove only store
 * state that the next showMenu reads, so they take effect on the next opening. A guarded pointer
 * to the open menu lets dismissMenu close it without a choice.
 */
#include "presentation/screens/workspace_pane/dialog_reorder_menu_button.h"

#include "presentation/screens/workspace_pane/prompt_menus.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/anchored_dropdown_menu.h"
#include "presentation/widgets/app_icon.h"

namespace vellora {

DialogReorderMenuButton::DialogReorderMenuButton(QWidget* parent)
    : QToolButton(parent)
{
    const QString tooltip = QStringLiteral("Reorder prompt");
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(iconSize, iconSize));
    // Mouse clicks open the menu without focusing an option; keyboard callers pass true instead.
    connect(this, &QToolButton::clicked, this, [this] { showMenu(false); });
}

void DialogReorderMenuButton::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    setIcon(
        app_icon::icon(u"more_horiz", QColor::fromRgba(appOnSurfaceVariantColor(theme)), iconSize));
}

void DialogReorderMenuButton::setCanMove(bool up, bool down)
{
    m_canMoveUp = up;
    m_canMoveDown = down;
}

void DialogReorderMenuButton::showMenu(bool focusFirstOption)
{
    if (!isVisible())
        return;
    // Any menu still open is closed first, so a second click replaces the menu rather than
    // stacking another.
    dismissMenu();
    const DialogReorderMenuRequest request{.anchor = QRect(mapToGlobal(QPoint(0, 0)), size()),
                                           .canMoveUp = m_canMoveUp,
                                           .canMoveDown = m_canMoveDown,
                                           .focusFirstOption = focusFirstOption};
    m_menu = showDialogReorderMenu(*this, request, m_theme, [this](DialogReorderAction action) {
        // Any action other than moveUp is reported as move down.
        if (action == DialogReorderAction::moveUp)
            emit moveUpRequested();
        else
            emit moveDownRequested();
    });
}

void DialogReorderMenuButton::dismissMenu()
{
    // The QPointer becomes null once the menu is destroyed, so this does nothing after the menu
    // has gone.
    if (m_menu)
        m_menu->close(std::nullopt);
}

} // namespace vellora
