#pragma once

#include "domain/models/workspace_view_state.h"
#include "presentation/screens/workspace_sidebar/sidebar_conversation_reveal.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar_quick_action_controller.h"

#include <QString>

#include <optional>

namespace vellora {

struct WorkspaceQuickSearchMatch;

// What the sidebar controller asks of the sidebar attached to it. Each command runs on the shown
// sidebar; a command that waits on a dialog returns at once and finishes later.
class SidebarCommandTarget
{
public:
    virtual ~SidebarCommandTarget() = default;

    // The quick actions come from the controller; the sidebar adds its offset and priority
    // numbers.
    virtual WorkspaceSidebarViewState captureViewState() = 0;
    // Whether the task list has been laid out since the sidebar attached; an offset captured
    // before that is not the user's.
    virtual bool hasListLaidOutSinceAttach() const = 0;
    virtual void restoreViewState(const WorkspaceSidebarViewState& state) = 0;
    // A reveal the sidebar carries out after its next build; rebuilds only for a new request.
    virtual void requestConversationReveal(const SidebarConversationRevealRequest& request) = 0;
    // A reveal held while no sidebar was shown; the attaching sidebar's first build runs it.
    virtual void adoptPendingReveal(const SidebarConversationRevealRequest& request) = 0;
    virtual void revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match) = 0;

    virtual void selectProject(const std::optional<QString>& projectId) = 0;
    virtual void copyInitialSnippets() = 0;
    virtual void togglePriorityNumbers() = 0;
    virtual void togglePriorityGrouping() = 0;
    virtual void toggleStatusGrouping() = 0;
    virtual void toggleStatusFilterMenu() = 0;
    virtual void toggleProjectMenu() = 0;
    virtual void selectAdjacentConversation(int step) = 0;
    virtual void openTagSearch() = 0;
    virtual void focusSearchField() = 0;
    virtual void openNewTaskDialog() = 0;
};

// The screen's one handle on the sidebar, kept for the screen's whole life. It forwards every
// command to the shown sidebar. While none is shown (the narrow layout swaps it for the pane) it
// drops commands, but keeps the last reveal and a view state to restore, and carries the view
// state the leaving sidebar had to the next one.
class SidebarController
{
public:
    SidebarController() = default;
    SidebarController(const SidebarController&) = delete;
    SidebarController& operator=(const SidebarController&) = delete;

    WorkspaceSidebarQuickActionController& quickActions() { return m_quickActions; }
    const WorkspaceSidebarQuickActionController& quickActions() const { return m_quickActions; }
    bool isAttached() const { return m_sidebar != nullptr; }

    // Called by the sidebar once it exists; applies a waiting view state (or the one the last
    // sidebar left) and hands over a waiting reveal.
    void attach(SidebarCommandTarget& sidebar);
    // Called by the sidebar as it goes; captures its view state for the next one.
    void detach(SidebarCommandTarget& sidebar);

    WorkspaceSidebarViewState captureViewState();
    void restoreViewState(const WorkspaceSidebarViewState& state);
    const std::optional<WorkspaceSidebarViewState>& pendingViewState() const
    {
        return m_pendingViewState;
    }
    const WorkspaceSidebarViewState& lastCapturedViewState() const { return m_lastCaptured; }

    void revealNavigatedConversation(const QString& conversationId);
    void revealCreatedConversation(const QString& conversationId);
    // Expands the collapsed groups that hide the task.
    void revealTagSearchConversation(const QString& conversationId);
    void revealKanbanConversation(const QString& conversationId);
    void revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match);
    const std::optional<SidebarConversationRevealRequest>& pendingReveal() const
    {
        return m_pendingReveal;
    }

    void selectProject(const std::optional<QString>& projectId);
    void copyInitialSnippets();
    void togglePriorityNumbers();
    void togglePriorityGrouping();
    void toggleStatusGrouping();
    void toggleStatusFilterMenu();
    void toggleProjectMenu();
    // -1: the task above the selected one, +1: the one below.
    void selectAdjacentConversation(int step);
    void openTagSearch();
    void focusSearchField();
    void openNewTaskDialog();

private:
    void reveal(const SidebarConversationRevealRequest& request);
    template<typename Command>
    void forward(Command command);

    SidebarCommandTarget* m_sidebar = nullptr;
    std::optional<SidebarConversationRevealRequest> m_pendingReveal;
    std::optional<WorkspaceSidebarViewState> m_pendingViewState;
    WorkspaceSidebarViewState m_lastCaptured;
    bool m_restoreOnAttach = false;
    WorkspaceSidebarQuickActionController m_quickActions;
};

} // namespace vellora
