#pragma once

#include "application/services/workspace_quick_search_scopes.h"
#include "domain/models/workspace_view_state.h"
#include "presentation/screens/workspace_pane/conversation_context_menu_model.h"

#include <QPointer>

namespace vellora {

class WorkspacePane;

// The screen's handle on the workspace pane. It outlives every pane the screen builds: while no
// pane is attached every command does nothing, and a view state to restore or a request to focus
// the composer waits here for the next pane, which starts where the last one stopped.
class WorkspacePaneController
{
public:
    WorkspacePaneController() = default;
    WorkspacePaneController(const WorkspacePaneController&) = delete;
    WorkspacePaneController& operator=(const WorkspacePaneController&) = delete;

    // The pane's side: it attaches while it is shown and detaches when it goes.
    void attach(WorkspacePane& pane);
    void detach(WorkspacePane& pane);
    bool hasAttachedPane() const { return !m_attached.isNull(); }

    // The pane's view state for the task and prompt; without a pane, the last one captured or
    // restored, whatever the ids.
    WorkspacePaneViewState captureViewState(const std::optional<QString>& conversationId,
                                            const std::optional<QString>& dialogId);
    void restoreViewState(const WorkspacePaneViewState& viewState);
    const WorkspacePaneViewState& lastViewState() const { return m_lastViewState; }

    void revealAndFocusComposer();
    bool hasComposerFocus() const;
    void revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match);

    // The pane's keyboard commands. Those whose menus, dialogs or pickers the pane does not
    // have yet end quietly, as every command does without a pane.
    void startNewPrompt();
    void saveVersion();
    void copyPrimary();
    void openCopyTargetMenu();
    void openTagEditor();
    void openVersionHistory();
    void openDialogReorderMenu();
    // The task menu, whole; at a submenu with its first row focused; or at the submenu of the
    // task's prompts (of its status for a task without prompts).
    void openConversationContextMenu();
    void openConversationSubmenu(ConversationSubmenu submenu);
    void openConversationMarkAllPromptsOrChangeStatusMenu();
    void openSnippetLibrary();
    void toggleSelectedConversationPin();
    void showRenameConversationDialog();
    void showConversationTaskNotesDialog();
    void toggleComposerMinimized();
    void toggleComposerExpanded();
    void attachFiles();
    void attachPhoto();

private:
    QPointer<WorkspacePane> m_attached;
    bool m_pendingComposerFocus = false;
    std::optional<WorkspacePaneViewState> m_pendingViewState;
    WorkspacePaneViewState m_lastViewState;
};

} // namespace vellora
