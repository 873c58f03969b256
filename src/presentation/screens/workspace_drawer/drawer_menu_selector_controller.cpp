/*
 * Holds one menu-open request until a row can serve it. openMenu shows the menu on the attached
 * row or records the request, and attach replays a recorded request once.
 */
#include "presentation/screens/workspace_drawer/drawer_menu_selector_controller.h"

#include <utility>

namespace vellora {

void DrawerMenuSelectorController::openMenu()
{
    if (!m_row) {
        m_pendingOpen = true;
        m_pendingFocusFirst = true;
        return;
    }
    m_pendingOpen = false;
    m_pendingFocusFirst = false;
    m_row->showMenu(true);
}

void DrawerMenuSelectorController::attach(DrawerMenuRow& row)
{
    m_row = &row;
    // std::exchange clears the request before the menu opens, so a later attach never reopens it.
    if (!std::exchange(m_pendingOpen, false))
        return;
    row.showMenu(std::exchange(m_pendingFocusFirst, false));
}

void DrawerMenuSelectorController::detach(const DrawerMenuRow& row)
{
    if (m_row == &row)
        m_row = nullptr;
}

} // namespace vellora
