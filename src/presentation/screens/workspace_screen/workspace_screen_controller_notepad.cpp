// The workspace screen's switch into notepad mode and back.

#include "presentation/screens/workspace_screen/workspace_screen_controller.h"

#include "application/services/conversation_editor_service.h"
#include "application/services/workspace_search_service.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "infrastructure/windowing/app_presentation_mode_controller.h"
#include "presentation/notepad/notepad_mode_controller.h"
#include "presentation/screens/workspace_pane/workspace_pane_controller.h"
#include "presentation/screens/workspace_sidebar/sidebar_controller.h"

namespace vellora {

namespace {

// Ends a switch however it ends: the flags clear and the screen is placed again.
class PresentationSwitchScope
{
public:
    // Holds the step that the destructor runs, so that `endPresentationSwitch` runs whether a
    // switch returns early, finishes or throws.
    explicit PresentationSwitchScope(std::function<void()> end)
        : m_end(std::move(end))
    {}
    ~PresentationSwitchScope() { m_end(); }
    // Copying is deleted so that one switch cannot end twice through a copy.
    PresentationSwitchScope(const PresentationSwitchScope&) = delete;
    PresentationSwitchScope& operator=(const PresentationSwitchScope&) = delete;

private:
    std::function<void()> m_end;
};

} // namespace

// Without a presentation mode controller this is always false, so such a screen always reports the
// workspace.
bool WorkspaceScreenController::isNotepadMode() const
{
    return m_services.presentationMode &&
           m_services.presentationMode->mode() == AppPresentationMode::notepad;
}

// The switching flag refuses a toggle while a switch is running, including one started from a
// `layoutChanged` handler during the switch.
bool WorkspaceScreenController::canToggleNotepadMode() const
{
    return m_services.presentationMode && m_services.notepad && m_host.isScreenShown() &&
           !m_isSwitchingPresentationMode;
}

// Each direction checks its own guard again, so a toggle during a switch does nothing.
void WorkspaceScreenController::toggleNotepadMode()
{
    if (isNotepadMode())
        leaveNotepadMode();
    else
        enterNotepadMode();
}

// While a return state exists, the board flag captured on entry decides the label rather than the
// live flag. For example, a board open on entry gives "Kanban mode".
QString WorkspaceScreenController::notepadReturnLabel() const
{
    const bool toKanban =
        m_notepadReturnState ? m_notepadReturnState->viewState.showKanbanBoard : m_showKanbanBoard;
    return toKanban ? QStringLiteral("Kanban mode") : QStringLiteral("Default mode");
}

// Looks up the prompt among the visible prompts of the editor's selected task and derives the
// moves from its index. For example, with three prompts the first gets up false and down true (0 <
// 2). A lone prompt gets both false (0 < 0 is false).
std::optional<DialogReorderMenuRequest>
WorkspaceScreenController::notepadDialogReorderMenu(const QString& dialogId,
                                                    const QRect& anchor) const
{
    const std::optional<QString> task = m_services.editor.selectedConversationId();
    if (!task)
        return std::nullopt;
    const std::vector<Dialog> prompts = m_services.dialogs.listVisibleDialogsForConversation(*task);
    const auto found = std::ranges::find(prompts, dialogId, &Dialog::id);
    if (found == prompts.end())
        return std::nullopt;
    const auto position = std::distance(prompts.begin(), found);
    return DialogReorderMenuRequest{
        .anchor = anchor,
        .canMoveUp = position > 0,
        .canMoveDown = position < std::ssize(prompts) - 1,
        .focusFirstOption = true,
    };
}

bool WorkspaceScreenController::canToggleNotepadTaskBarPlacement() const
{
    return isNotepadMode() && !m_isSwitchingPresentationMode;
}

// When the placement cannot be toggled, this does nothing and reports nothing.
void WorkspaceScreenController::toggleNotepadTaskBarPlacement()
{
    if (canToggleNotepadTaskBarPlacement())
        m_services.notepad->toggleTaskBarPlacement();
}

// Both flags are cleared before the signal, so the screen lays itself out again as no longer
// switching.
void WorkspaceScreenController::endPresentationSwitch()
{
    m_isSwitchingPresentationMode = false;
    m_isLeavingNotepadMode = false;
    emit layoutChanged();
}

void WorkspaceScreenController::enterNotepadMode()
{
    if (!canToggleNotepadMode() || isNotepadMode())
        return;
    NotepadModeController& notepad = *m_services.notepad;
    ConversationEditorService& editor = m_services.editor;
    // The flag is set and announced before any work, so the layout shows the switch and
    // `canToggleNotepadMode` refuses a second entry. The scope comes after this, so it clears the
    // flag on every exit.
    m_isSwitchingPresentationMode = true;
    emit layoutChanged();
    const PresentationSwitchScope scope([this] { endPresentationSwitch(); });

    notepad.restore();
    // The sidebar and pane states are also kept apart from the return state. `leaveNotepadMode`
    // falls back on them when it finds no return state.
    const WorkspaceProjectViewState captured = captureCurrentProjectViewState();
    m_notepadSidebarViewState = captured.sidebar;
    m_notepadEntryPaneViewState = captured.pane;
    m_notepadReturnState = NotepadReturnState{editor.projectFilterId(), captured};
    // A failed write is only logged, so entering goes on.
    persistWorkspaceViewStateBestEffort();

    const std::optional<QString> selected = editor.selectedConversationId();
    if (selected)
        notepad.openConversation(*selected);
    // The screen shows notepad mode from here on; the window follows on its own.
    m_services.presentationMode->enterNotepadMode();
    // The saved tabs are consulted only when no task was selected. With neither a selection nor
    // saved tabs, the editor is left as it is.
    if (selected || !notepad.hasOpenTabsState())
        return;
    const std::optional<QString> saved = resolvePersistedNotepadConversation();
    // No saved tab survived, so the editor's task view is reset.
    if (!saved) {
        editor.resetSelectedConversationView();
        return;
    }
    notepad.openConversation(*saved);
    // The editor is told to select only when its selection differs from the saved tab.
    if (editor.selectedConversationId() != saved)
        editor.selectConversation(*saved);
}

// Takes the tab that notepad prefers for entry, keeps it if the task is still visible, and
// otherwise closes it and asks again. For example, with an archived tab A ahead of a visible tab
// B, A is closed and B is returned. When no tab is left, the result is empty.
std::optional<QString> WorkspaceScreenController::resolvePersistedNotepadConversation()
{
    NotepadModeController& notepad = *m_services.notepad;
    std::optional<QString> candidate = notepad.preferredConversationIdForEntry();
    // Each pass closes one tab, so the search ends.
    while (candidate) {
        // Archived tasks and those deleted elsewhere (kept until the server's tombstone) are as
        // gone as the lists show them.
        if (m_services.conversations.getVisibleById(*candidate))
            return candidate;
        notepad.closeConversations({*candidate});
        candidate = notepad.preferredConversationIdForEntry();
    }
    return std::nullopt;
}

void WorkspaceScreenController::leaveNotepadMode()
{
    if (m_isSwitchingPresentationMode || !isNotepadMode())
        return;
    ConversationEditorService& editor = m_services.editor;
    m_isSwitchingPresentationMode = true;
    m_isLeavingNotepadMode = true;
    emit layoutChanged();
    const PresentationSwitchScope scope([this] { endPresentationSwitch(); });

    // The window leaves notepad mode first. Pending edits and tabs are then written before the
    // selection is read, so the workspace is rebuilt around what notepad mode last showed.
    m_services.presentationMode->leaveNotepadMode();
    editor.flush();
    m_services.notepad->flushOpenTabs();
    const std::optional<QString> selected = editor.selectedConversationId();
    // Without a return state the project filter is left alone: only the pane and sidebar come
    // back, with an empty pane state when none was kept.
    if (!m_notepadReturnState) {
        m_services.pane.restoreViewState(paneStateForNotepadExit(
            m_notepadEntryPaneViewState.value_or(WorkspacePaneViewState{})));
        m_services.sidebar.restoreViewState(m_notepadSidebarViewState);
        if (selected)
            m_services.sidebar.revealNavigatedConversation(*selected);
    } else {
        // The previous project, the editor's filter and the search's filter are all set to the
        // same project before the snapshot is restored. False keeps the snapshot's pane selection
        // from being applied over the editor's current one.
        const std::optional<QString> project =
            notepadReturnProjectId(selected, m_notepadReturnState->projectId);
        rememberPreviousProjectSelection(project);
        editor.setProjectFilter(project);
        m_services.search.setProjectFilter(project);
        WorkspaceProjectViewState state = m_notepadReturnState->viewState;
        state.pane = paneStateForNotepadExit(state.pane);
        // Focuses the quick search field again when its bar was open on entry.
        restoreProjectViewStateSnapshot(project, state, false);
    }
    // The entry states are cleared, but the sidebar copy stays until the next entry overwrites it.
    m_notepadReturnState.reset();
    m_notepadEntryPaneViewState.reset();
    persistWorkspaceViewStateBestEffort();
}

// When both a selection and a return project exist, the selected task's own project wins. For
// example, task T in P2 with return project P1 gives P2. A return to all projects stays all
// projects, and a task that is no longer visible falls back to the return project.
std::optional<QString>
WorkspaceScreenController::notepadReturnProjectId(const std::optional<QString>& selected,
                                                  const std::optional<QString>& returnProject) const
{
    if (!selected || !returnProject)
        return returnProject;
    if (const std::optional<Conversation> task = m_services.conversations.getVisibleById(*selected))
        return task->projectId;
    return returnProject;
}

// Takes the editor's current task and prompt but keeps the composer's layout from the saved state.
// The list offset and the expanded prompts and attachments belong to one task's prompts, so they
// are kept only when the saved task is the current one. For example, entering on A and leaving on
// B keeps the composer sizes but leaves the offset and expansions at their defaults.
WorkspacePaneViewState
WorkspaceScreenController::paneStateForNotepadExit(const WorkspacePaneViewState& saved) const
{
    const ConversationEditorService& editor = m_services.editor;
    WorkspacePaneViewState state{
        .selectedConversationId = editor.selectedConversationId(),
        .isComposerExpanded = saved.isComposerExpanded,
        .isInputMinimized = saved.isInputMinimized,
        .composerBodyHeightOverride = saved.composerBodyHeightOverride,
    };
    // An editor context with an empty prompt id leaves the default selected prompt.
    if (const auto& context = editor.editorContext(); context && !context->dialogId.isEmpty())
        state.selectedDialogId = context->dialogId;
    if (saved.selectedConversationId == state.selectedConversationId) {
        state.dialogListOffset = saved.dialogListOffset;
        state.expandedPromptDialogIds = saved.expandedPromptDialogIds;
        state.expandedAttachmentDialogIds = saved.expandedAttachmentDialogIds;
    }
    return state;
}

} // namespace vellora
