/*
 * Lets the picker's menu be toggled from outside, even while no picker is attached: a toggle
 * without a host records a pending open, a second toggle cancels it, and attach opens a pending
 * menu on the host that arrives.
 */
#include "presentation/screens/workspace_sidebar/sidebar_project_picker_controller.h"

namespace vellora {

void SidebarProjectPickerController::toggleMenu()
{
    // A toggle while an open is pending cancels it, and nothing is shown.
    if (m_pendingOpen) {
        m_pendingOpen = false;
        return;
    }
    // In the narrow layout the sidebar may be absent.
    if (!m_host) {
        m_pendingOpen = true;
        return;
    }
    if (m_host->isMenuOpen()) {
        m_host->dismissMenu();
        return;
    }
    m_host->showMenu();
}

void SidebarProjectPickerController::attach(ProjectPickerMenuHost& host)
{
    m_host = &host;
    if (!m_pendingOpen)
        return;
    m_pendingOpen = false;
    host.showMenu();
}

void SidebarProjectPickerController::detach(const ProjectPickerMenuHost& host)
{
    // Only the attached host clears the link, so a late detach from an earlier host leaves a newer
    // one in place.
    if (m_host == &host)
        m_host = nullptr;
}

} // namespace vellora
