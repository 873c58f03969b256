/*
 * Holds at most one sidebar behind SidebarCommandTarget and forwards commands to it, dropping them
 * while no sidebar is attached. View state passes through m_lastCaptured: detach stores the
 * leaving sidebar's state and sets m_restoreOnAttach. A restoreViewState made while detached waits
 * in m_pendingViewState, which takes precedence over the captured state at the next attach. A
 * reveal made while detached waits in m_pendingReveal and is handed over after the restore.
 */
#include "sidebar_controller.h"

namespace vellora {

template<typename Command>
void SidebarController::forward(Command command)
{
    // Commands given while detached are lost, unlike reveals and view states.
    if (m_sidebar)
        command(*m_sidebar);
}

void SidebarController::attach(SidebarCommandTarget& sidebar)
{
    m_sidebar = &sidebar;
    // Both branches clear m_restoreOnAttach, so a later attach without a new detach restores
    // nothing.
    if (m_pendingViewState) {
        const WorkspaceSidebarViewState state = *std::exchange(m_pendingViewState, std::nullopt);
        m_restoreOnAttach = false;
        sidebar.restoreViewState(state);
    } else if (std::exchange(m_restoreOnAttach, false)) {
        sidebar.restoreViewState(m_lastCaptured);
    }
    if (m_pendingReveal)
        sidebar.adoptPendingReveal(*std::exchange(m_pendingReveal, std::nullopt));
}

void SidebarController::detach(SidebarCommandTarget& sidebar)
{
    // A detach from a sidebar that is not the attached one is ignored, so it cannot overwrite the
    // current sidebar's state.
    if (m_sidebar != &sidebar)
        return;
    WorkspaceSidebarViewState captured = sidebar.captureViewState();
    // A list that never laid out reports an offset of 0 that the user never chose; a user who
    // scrolled back to the top did choose it.
    if (!sidebar.hasListLaidOutSinceAttach() && captured.conversationListOffset <= 0 &&
        m_lastCaptured.conversationListOffset > 0) {
        // Example: the last capture had offset 240, and this sidebar leaves before its list laid
        // out, reporting 0. The 240 is kept.
        captured.conversationListOffset = m_lastCaptured.conversationListOffset;
    }
    m_lastCaptured = captured;
    m_restoreOnAttach = true;
    m_sidebar = nullptr;
}

WorkspaceSidebarViewState SidebarController::captureViewState()
{
    // Without a sidebar, this returns the last state captured or restored.
    if (m_sidebar)
        m_lastCaptured = m_sidebar->captureViewState();
    return m_lastCaptured;
}

void SidebarController::restoreViewState(const WorkspaceSidebarViewState& state)
{
    m_lastCaptured = state;
    if (m_sidebar) {
        m_sidebar->restoreViewState(state);
        return;
    }
    // Stored for the next attach. Clearing m_restoreOnAttach keeps attach on the pending path.
    m_pendingViewState = state;
    m_restoreOnAttach = false;
}

void SidebarController::reveal(const SidebarConversationRevealRequest& request)
{
    if (!m_sidebar) {
        m_pendingReveal = request;
        return;
    }
    // An attached sidebar gets the request directly, and any held request is dropped so a later
    // attach does not replay it.
    m_pendingReveal.reset();
    m_sidebar->requestConversationReveal(request);
}

void SidebarController::revealNavigatedConversation(const QString& conversationId)
{
    reveal(SidebarConversationRevealRequest::navigation(conversationId));
}

void SidebarController::revealCreatedConversation(const QString& conversationId)
{
    reveal(SidebarConversationRevealRequest::creation(conversationId));
}

void SidebarController::revealTagSearchConversation(const QString& conversationId)
{
    reveal(SidebarConversationRevealRequest::tagSearch(conversationId));
}

void SidebarController::revealKanbanConversation(const QString& conversationId)
{
    reveal(SidebarConversationRevealRequest::tagSearch(conversationId));
}

void SidebarController::revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match)
{
    forward([&match](SidebarCommandTarget& sidebar) { sidebar.revealQuickSearchMatch(match); });
}

void SidebarController::selectProject(const std::optional<QString>& projectId)
{
    forward([&projectId](SidebarCommandTarget& sidebar) { sidebar.selectProject(projectId); });
}

void SidebarController::copyInitialSnippets()
{
    forward([](SidebarCommandTarget& sidebar) { sidebar.copyInitialSnippets(); });
}

void SidebarController::togglePriorityNumbers()
{
    forward([](SidebarCommandTarget& sidebar) { sidebar.togglePriorityNumbers(); });
}

void SidebarController::togglePriorityGrouping()
{
    forward([](SidebarCommandTarget& sidebar) { sidebar.togglePriorityGrouping(); });
}

void SidebarController::toggleStatusGrouping()
{
    forward([](SidebarCommandTarget& sidebar) { sidebar.toggleStatusGrouping(); });
}

void SidebarController::toggleStatusFilterMenu()
{
    forward([](SidebarCommandTarget& sidebar) { sidebar.toggleStatusFilterMenu(); });
}

void SidebarController::toggleProjectMenu()
{
    forward([](SidebarCommandTarget& sidebar) { sidebar.toggleProjectMenu(); });
}

void SidebarController::selectAdjacentConversation(int step)
{
    forward([step](SidebarCommandTarget& sidebar) { sidebar.selectAdjacentConversation(step); });
}

void SidebarController::openTagSearch()
{
    forward([](SidebarCommandTarget& sidebar) { sidebar.openTagSearch(); });
}

void SidebarController::focusSearchField()
{
    forward([](SidebarCommandTarget& sidebar) { sidebar.focusSearchField(); });
}

void SidebarController::openNewTaskDialog()
{
    forward([](SidebarCommandTarget& sidebar) { sidebar.openNewTaskDialog(); });
}

} // namespace vellora
