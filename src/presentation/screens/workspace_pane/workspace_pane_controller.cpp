/*
 * Keeps the screen's commands working while panes come and go. Each command goes to the attached
 * pane through a guarded pointer and does nothing while no pane is attached. A view state or a
 * composer-focus request made without a pane is held, and attach replays them in that order, so a
 * new pane takes the restored state before it takes the focus. detach stores the leaving pane's
 * state as the last one, and captureViewState builds on that state when no pane is there.
 */
#include "presentation/screens/workspace_pane/workspace_pane_controller.h"

#include "presentation/screens/workspace_pane/workspace_pane.h"

namespace vellora {

void WorkspacePaneController::attach(WorkspacePane& pane)
{
    // The pointer is set first, so hasAttachedPane is already true while the pending state and
    // focus are handed over.
    m_attached = &pane;
    if (m_pendingViewState) {
        // std::exchange empties the pending state before it is applied, so a later attach of
        // another pane does not replay it.
        const WorkspacePaneViewState pending = *std::exchange(m_pendingViewState, std::nullopt);
        pane.restoreViewState(pending);
    }
    // The focus request is used once: a second attach without a new request leaves the focus
    // alone.
    if (std::exchange(m_pendingComposerFocus, false))
        pane.revealAndFocusComposer();
}

void WorkspacePaneController::detach(WorkspacePane& pane)
{
    // Only the pane now attached can detach. A late detach from an earlier pane, arriving after a
    // newer one attached, is ignored, so it neither overwrites the last state nor unhooks the
    // newer pane.
    if (m_attached != &pane)
        return;
    // The pane's own state, kept so that captures made without a pane start from where this pane
    // stood.
    m_lastViewState = pane.captureViewState();
    m_attached.clear();
}

WorkspacePaneViewState
WorkspacePaneController::captureViewState(const std::optional<QString>& conversationId,
                                          const std::optional<QString>& dialogId)
{
    if (m_attached) {
        // With a pane, its answer also becomes the last state, so a detach that follows without a
        // capture still leaves a recent one.
        m_lastViewState = m_attached->captureViewState(conversationId, dialogId);
        return m_lastViewState;
    }
    // No pane yet (the start writes the view before building it) or none any more: the task is
    // the editor's all the same, and where a timeline stood belongs to the task it was kept for.
    WorkspacePaneViewState state = m_lastViewState;
    // For example, if the last state is for task A at offset 120 with two prompts expanded, asking
    // for task B gives offset 0 and nothing expanded, while asking for A again keeps offset 120.
    // Other fields stay as last kept.
    if (state.selectedConversationId != conversationId) {
        state.dialogListOffset = 0;
        state.expandedPromptDialogIds.clear();
        state.expandedAttachmentDialogIds.clear();
    }
    state.selectedConversationId = conversationId;
    state.selectedDialogId = dialogId;
    return state;
}

void WorkspacePaneController::restoreViewState(const WorkspacePaneViewState& viewState)
{
    // The state is recorded as the last one in both branches, so a capture without a pane returns
    // it.
    m_lastViewState = viewState;
    if (m_attached) {
        // Drops an older pending state so a later attach cannot apply it over this one.
        m_pendingViewState.reset();
        m_attached->restoreViewState(viewState);
    } else {
        m_pendingViewState = viewState;
    }
}

void WorkspacePaneController::revealAndFocusComposer()
{
    if (m_attached) {
        // The focus is given now, so any request still waiting is dropped.
        m_pendingComposerFocus = false;
        m_attached->revealAndFocusComposer();
    } else {
        m_pendingComposerFocus = true;
    }
}

bool WorkspacePaneController::hasComposerFocus() const
{
    // False without a pane.
    return m_attached && m_attached->hasComposerFocus();
}

void WorkspacePaneController::revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match)
{
    // Unlike a view state or a focus request, a quick search match sent without a pane is not
    // kept.
    if (m_attached)
        m_attached->revealQuickSearchMatch(match);
}

void WorkspacePaneController::startNewPrompt()
{
    if (m_attached)
        m_attached->startNewPrompt();
}

void WorkspacePaneController::saveVersion()
{
    if (m_attached)
        m_attached->saveVersionCheckpoint();
}

void WorkspacePaneController::copyPrimary()
{
    if (m_attached)
        m_attached->copyPrimary();
}

void WorkspacePaneController::openCopyTargetMenu()
{
    if (m_attached)
        m_attached->openCopyTargetMenu();
}

void WorkspacePaneController::openTagEditor()
{
    if (m_attached)
        m_attached->openTagEditor();
}

void WorkspacePaneController::openVersionHistory()
{
    if (m_attached)
        m_attached->openVersionHistory();
}

void WorkspacePaneController::openDialogReorderMenu()
{
    if (m_attached)
        m_attached->openDialogReorderMenu();
}

void WorkspacePaneController::openConversationContextMenu()
{
    if (m_attached)
        m_attached->openConversationContextMenu();
}

void WorkspacePaneController::openConversationSubmenu(ConversationSubmenu submenu)
{
    // Opens the same task menu at the given submenu; only this path passes true as the pane's
    // second argument.
    if (m_attached)
        m_attached->openConversationContextMenu(submenu, true);
}

void WorkspacePaneController::openConversationMarkAllPromptsOrChangeStatusMenu()
{
    if (m_attached)
        m_attached->openConversationMarkAllPromptsOrChangeStatusMenu();
}

void WorkspacePaneController::openSnippetLibrary()
{
    if (m_attached)
        m_attached->openSnippetLibrary();
}

void WorkspacePaneController::toggleSelectedConversationPin()
{
    if (m_attached)
        m_attached->toggleSelectedConversationPin();
}

void WorkspacePaneController::showRenameConversationDialog()
{
    if (m_attached)
        m_attached->showRenameConversationDialog();
}

void WorkspacePaneController::showConversationTaskNotesDialog()
{
    if (m_attached)
        m_attached->showConversationTaskNotesDialog();
}

void WorkspacePaneController::toggleComposerMinimized()
{
    if (m_attached)
        m_attached->toggleComposerMinimized();
}

void WorkspacePaneController::toggleComposerExpanded()
{
    if (m_attached)
        m_attached->toggleComposerExpanded();
}

void WorkspacePaneController::attachFiles()
{
    if (m_attached)
        m_attached->attachFiles();
}

void WorkspacePaneController::attachPhoto()
{
    if (m_attached)
        m_attached->attachPhoto();
}

} // namespace vellora
