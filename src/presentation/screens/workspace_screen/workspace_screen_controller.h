#pragma once

#include "application/services/conversation_navigation_history.h"
#include "core/app_lifecycle_state.h"
#include "core/prompt_target.h"
#include "domain/models/workspace_view_state.h"
#include "presentation/screens/workspace_pane/prompt_menus.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

namespace vellora {

class ConversationEditorService;
class ConversationRepository;
class DialogRepository;
class AppPresentationModeController;
class NotepadModeController;
class NotepadModeScreenController;
class PreferenceStore;
class ProjectRepository;
class SidebarController;
class WorkspaceDisplaySettings;
class WorkspacePaneController;
class WorkspaceQuickSearchService;
class WorkspaceSearchService;
class WorkspaceViewStateController;
class ConversationKanbanViewStateController;
enum class DesktopLeftPaneOption;

// What the workspace is showing: its keys go to this presentation's shortcut list.
enum class WorkspacePresentation
{
    workspace,
    kanban,
    notepad,
};

// What only the screen's widgets can answer or do.
class WorkspaceScreenHost
{
public:
    virtual ~WorkspaceScreenHost() = default;

    virtual bool isScreenShown() const = 0;
    // The window is at least 980 wide: the sidebar stands beside the pane.
    virtual bool isWideLayout() const = 0;
    // Runs `step` once the views have been laid out and painted anew.
    virtual void afterNextFrame(std::function<void()> step) = 0;
    // Gives the keyboard focus back to the view of the screen that had it last.
    virtual void focusMainScope() = 0;
    // Focuses the quick search field with its whole query selected.
    virtual void focusQuickSearchField() = 0;
};

struct WorkspaceScreenServices
{
    ConversationEditorService& editor;
    WorkspaceSearchService& search;
    WorkspaceQuickSearchService& quickSearch;
    ConversationRepository& conversations;
    DialogRepository& dialogs;
    ProjectRepository& projects;
    PreferenceStore& preferences;
    WorkspaceViewStateController& viewState;
    WorkspaceDisplaySettings& display;
    SidebarController& sidebar;
    WorkspacePaneController& pane;
    // Where the bundle is stored: a key present there means a bundle was saved.
    QString viewStateStorageKey;
    // The kanban board's layout, written with the bundle; none leaves it out.
    ConversationKanbanViewStateController* kanbanViewState = nullptr;
    // Notepad mode: the window's presentation mode and notepad's tabs. Without them the screen
    // never leaves the workspace.
    AppPresentationModeController* presentationMode = nullptr;
    NotepadModeController* notepad = nullptr;
    // The notepad screen shown in notepad mode: find matches in its texts go there.
    NotepadModeScreenController* notepadScreen = nullptr;
};

// The workspace screen without its widgets: which project it starts on, what it remembers of
// every project (the narrow layout's and the kanban board's flags, both searches, the sidebar,
// the pane) and when that is written, the previous project, the task history, the left pane's
// collapse, the narrow layout's back step, the prompt target, the active shortcut list and the
// quick search's reveal of its active match.
//
// A project switch runs to its end before the next one starts, so that no project's state is
// captured under another project's key.
class WorkspaceScreenController final : public QObject
{
    Q_OBJECT

public:
    WorkspaceScreenController(WorkspaceScreenServices services, WorkspaceScreenHost& host,
                              QObject* parent = nullptr);
    ~WorkspaceScreenController() override;

    // --- start-up and lifecycle ----------------------------------------------------------
    // Once: the saved bundle, the start-up project, the editor's first selection and the
    // project's saved view, then one write. Throws what the editor's start or the write throws;
    // the screen is ready either way.
    void restoreProjectFilterAndInitialize();
    bool isReady() const;
    // Inactive, paused and detached write the view state; the others nothing.
    void didChangeAppLifecycleState(AppLifecycleState state);

    // --- view state ---------------------------------------------------------------------
    WorkspaceProjectViewState captureCurrentProjectViewState() const;
    // Writes the bundle now; does nothing before the editor has started. Throws the store's
    // failure.
    void persistWorkspaceViewState();
    // The same, with a failure logged.
    void persistWorkspaceViewStateBestEffort();
    void restoreProjectViewState(const std::optional<QString>& projectId);
    void restoreProjectViewStateSnapshot(const std::optional<QString>& projectId,
                                         const WorkspaceProjectViewState& state,
                                         bool restorePaneSelection = true);

    // --- projects -----------------------------------------------------------------------
    // Runs a project switch now, or after the one running has ended.
    void runProjectSwitch(std::function<void()> change);
    void rememberPreviousProjectSelection(const std::optional<QString>& projectId);
    const std::optional<QString>& previousProjectSelection() const
    {
        return m_previousProjectSelection;
    }
    // The drawer deleted the project.
    void forgetPreviousProject(const QString& projectId);
    // Back to the project selected before the current one; a project gone since is forgotten.
    void selectPreviousProject();

    // --- task history -------------------------------------------------------------------
    const ConversationNavigationHistory& navigationHistory() const { return m_history; }
    void navigateToPreviousConversation();
    void navigateToNextConversation();
    // The sidebar deselected an unsaved draft: the empty selection keeps the history.
    void preserveConversationNavigationHistory();

    // --- layout -------------------------------------------------------------------------
    bool mobileShowsWorkspace() const { return m_mobileShowsWorkspace; }
    // The narrow layout shows the pane while this is set and a task is selected.
    void showWorkspaceInNarrowLayout();
    bool showsPaneInNarrowLayout() const;
    bool canUseMobileBackShortcut() const;
    void returnToMobileConversationList();
    bool canToggleDesktopLeftPane() const;
    void toggleDesktopLeftPaneCollapsed();
    void collapseDesktopLeftPane();
    // The drawer's choice: `hide` collapses (keeping the sidebar's state), a width shows it.
    void setDesktopLeftPaneOption(DesktopLeftPaneOption option);
    bool showsKanbanBoard() const { return m_showKanbanBoard; }

    // --- kanban board -------------------------------------------------------------------
    // Closes the quick search bar and covers the workspace with the board.
    void openKanbanBoard();
    // Back to the workspace, with the narrow layout's pane as it was when the board opened.
    void closeKanbanBoard();
    // Selects the task, reveals it in the sidebar and leaves the board; the narrow layout then
    // shows the pane.
    void openConversationFromKanban(const QString& conversationId);
    // The project switch while the board is shown. Throws what the editor or the stores throw.
    void setKanbanProjectFilterSelection(const std::optional<QString>& projectId,
                                         bool resetConversationView = false);
    // The board's project is gone (deleted, archived by a sync): back to all projects, unless
    // another project was chosen meanwhile.
    void reconcileMissingKanbanProjectSelection(const QString& projectId);
    // Takes the stored board layout unless the board changed it first; whether it took it.
    bool restoreKanbanViewState();

    // --- presentation and shortcuts -----------------------------------------------------
    WorkspacePresentation presentation() const;
    bool isSwitchingPresentationMode() const { return m_isSwitchingPresentationMode; }
    bool activeComposerHasFocus() const;
    // The task shortcuts work on the selected task, or on what the focused composer shows.
    bool canUseConversationShortcuts() const;
    // The prompt shortcuts work on the open prompt, or on what the focused composer shows.
    bool canUsePromptShortcuts() const;
    // The screen's last fallback for a key no binding took: Escape closes the quick search bar.
    bool handleUnmatchedKeyPress(bool isPress, bool isEscape);

    // --- notepad mode (workspace_screen_controller_notepad.cpp) ---------------------------
    bool isNotepadMode() const;
    bool isLeavingNotepadMode() const { return m_isLeavingNotepadMode; }
    bool canToggleNotepadMode() const;
    void toggleNotepadMode();
    // Saves how the workspace looks, opens the selected (else the last shown) task as a tab and
    // switches the window to notepad mode. Throws what the editor throws; the switch then ends.
    void enterNotepadMode();
    // Writes pending edits and tabs, switches back and rebuilds the workspace around the task
    // last shown in notepad mode. Throws what the editor throws; the switch then ends.
    void leaveNotepadMode();
    // "Kanban mode" when leaving notepad mode returns to the kanban board, else "Default mode".
    QString notepadReturnLabel() const;
    // The reorder menu of a prompt of the task notepad mode shows, at `anchor`: which moves are
    // possible in the task's prompt order. None for a prompt of no shown task.
    std::optional<DialogReorderMenuRequest> notepadDialogReorderMenu(const QString& dialogId,
                                                                     const QRect& anchor) const;
    bool canToggleNotepadTaskBarPlacement() const;
    // Throws the store's failure when the placement could not be written.
    void toggleNotepadTaskBarPlacement();

    // --- prompt target ------------------------------------------------------------------
    PromptTarget promptTarget() const { return m_promptTarget; }
    // Shown at once, then written; a failed write is logged.
    void setPromptTarget(PromptTarget target);
    // The target whose name equals the text exactly; none for any other text.
    static std::optional<PromptTarget>
    promptTargetFromPreference(const std::optional<QString>& text);

    // --- quick search -------------------------------------------------------------------
    void openQuickSearch();
    void focusQuickSearchField();

    static inline const QString defaultProjectId = QStringLiteral("project_no_project");
    static inline const QString lastPromptTargetKey = QStringLiteral("workspace.lastPromptTarget");

signals:
    // A flag the layout shows changed: the screen places its views again.
    void layoutChanged();

private:
    std::optional<QString> resolvedStartupProjectFilter() const;
    void restorePaneSelection(const std::optional<QString>& projectId,
                              const WorkspacePaneViewState& pane);
    void handleEditorSelectionChanged();
    void navigateConversation(int step);
    void handleQuickSearchChanged();
    void revealQuickSearchMatch(const QString& key);
    void setMobileShowsWorkspace(bool shows);
    std::optional<QString> resolvePersistedNotepadConversation();
    std::optional<QString>
    notepadReturnProjectId(const std::optional<QString>& selected,
                           const std::optional<QString>& returnProject) const;
    WorkspacePaneViewState paneStateForNotepadExit(const WorkspacePaneViewState& saved) const;
    void endPresentationSwitch();

    WorkspaceScreenServices m_services;
    WorkspaceScreenHost& m_host;
    ConversationNavigationHistory m_history;
    std::optional<QString> m_previousProjectSelection;
    std::optional<QString> m_preservedHistoryConversationId;
    bool m_preserveNavigationHistory = false;
    std::optional<QString> m_lastSeenSelection;

    bool m_didStart = false;
    bool m_startupEnded = false;
    bool m_mobileShowsWorkspace = false;
    bool m_mobileShowsWorkspaceBeforeKanban = false;
    bool m_showKanbanBoard = false;
    bool m_isSwitchingPresentationMode = false;
    bool m_isLeavingNotepadMode = false;
    // How the workspace looked when notepad mode was entered, for the way back.
    struct NotepadReturnState
    {
        std::optional<QString> projectId;
        WorkspaceProjectViewState viewState;
    };
    std::optional<NotepadReturnState> m_notepadReturnState;
    WorkspaceSidebarViewState m_notepadSidebarViewState;
    std::optional<WorkspacePaneViewState> m_notepadEntryPaneViewState;
    PromptTarget m_promptTarget = defaultPromptTarget;

    bool m_isQuickSearchVisible = false;
    std::optional<QString> m_lastQuickSearchMatchKey;
    bool m_skipNextQuickSearchReveal = false;

    std::deque<std::function<void()>> m_pendingSwitches;
    bool m_isSwitchingProject = false;
};

} // namespace vellora
