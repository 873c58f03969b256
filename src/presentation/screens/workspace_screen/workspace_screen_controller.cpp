/*
 * Coordinates the workspace screen's state across its services and its host. At start-up it
 * restores the project filter and per-project view state once. It saves view state when a project
 * switch occurs and when the app goes inactive, paused or detached. It also tracks task navigation
 * history, the narrow-layout and kanban flags, the prompt target preference and quick-search
 * reveals. Layout flags live here and are announced through `layoutChanged`. Focus and reveal work
 * is deferred to the host's next frame and re-checks that the screen is still shown. Saving needs
 * an initialised editor. Project switches are serialised through `runProjectSwitch` so a nested
 * switch runs after the current one.
 */
#include "presentation/screens/workspace_screen/workspace_screen_controller.h"

#include "application/services/conversation_editor_service.h"
#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_service.h"
#include "application/services/workspace_view_state_controller.h"
#include "core/logging/app_logger.h"
#include "core/utils/text_editing_controller.h"
#include "infrastructure/preferences/preference_store.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "infrastructure/repositories/project_repository.h"
#include "presentation/kanban/conversation_kanban_view_state_controller.h"
#include "presentation/notepad/notepad_mode_controller.h"
#include "presentation/notepad/notepad_mode_screen_state.h"
#include "presentation/screens/workspace_drawer/workspace_display_settings.h"
#include "presentation/screens/workspace_pane/workspace_pane_controller.h"
#include "presentation/screens/workspace_sidebar/sidebar_commands.h"
#include "presentation/screens/workspace_sidebar/sidebar_controller.h"

namespace vellora {

namespace {

std::optional<QString> dialogIdOf(const ConversationEditorService& editor)
{
    // A context whose dialog id is empty counts as having no dialog, the same as no context at
    // all.
    if (const auto& context = editor.editorContext(); context && !context->dialogId.isEmpty())
        return context->dialogId;
    return std::nullopt;
}

void logFailure(const QString& message)
{
    // Reads `std::current_exception`, so it is meant to be called from inside a catch handler,
    // where that yields the exception being handled.
    AppLogger::instance().error(message, LogCategory::storage, {},
                                errorLogValue(std::current_exception()));
}

} // namespace

// A stored prompt target that is missing or matches no known storage name falls back to
// `defaultPromptTarget`. Quick-search visibility is seeded here so the first `changed` signal is
// compared against the real state.
WorkspaceScreenController::WorkspaceScreenController(WorkspaceScreenServices services,
                                                     WorkspaceScreenHost& host, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_host(host)
    , m_promptTarget(promptTargetFromPreference(m_services.preferences.string(lastPromptTargetKey))
                         .value_or(defaultPromptTarget))
    , m_isQuickSearchVisible(m_services.quickSearch.isVisible())
{
    connect(&m_services.editor, &ConversationEditorService::changed, this,
            &WorkspaceScreenController::handleEditorSelectionChanged);
    connect(&m_services.quickSearch, &WorkspaceQuickSearchService::changed, this,
            &WorkspaceScreenController::handleQuickSearchChanged);
}

WorkspaceScreenController::~WorkspaceScreenController() = default;

// --- start-up and lifecycle ------------------------------------------------------------------

bool WorkspaceScreenController::isReady() const
{
    // Ready once start-up has ended, even if initialisation threw, or as soon as the editor has
    // finished initialising on its own.
    return m_startupEnded ||
           (m_services.editor.isInitialized() && !m_services.editor.isInitializing());
}

void WorkspaceScreenController::restoreProjectFilterAndInitialize()
{
    // Start-up runs at most once per controller.
    if (m_didStart)
        return;
    m_didStart = true;
    ConversationEditorService& editor = m_services.editor;
    // Whatever fails below, the screen stops waiting and shows the workspace.
    struct EndStartup
    {
        WorkspaceScreenController& screen;
        ~EndStartup()
        {
            screen.m_startupEnded = true;
            emit screen.layoutChanged();
        }
    } endStartup{*this};

    m_services.viewState.restore();
    // When the editor is already initialised, only search and view state are brought in line; no
    // project preference is rewritten.
    if (editor.isInitialized()) {
        m_services.search.setProjectFilter(editor.projectFilterId());
        restoreProjectViewState(editor.projectFilterId());
        return;
    }
    const std::optional<QString> startup = resolvedStartupProjectFilter();
    // The editor gets the candidate filter before `initialize`, which may replace it with all
    // projects.
    editor.setProjectFilter(startup);
    // Drops a project that is no longer listed: all projects then. A view saved for the project
    // it ends on chooses the task below (or none); the latest task is opened only without one,
    // so that its prompt, which may be megabytes, is not read for nothing before the first frame.
    editor.initialize([this](const std::optional<QString>& project) {
        return m_services.viewState.bundle().stateForProject(project).has_value();
    });
    // Read back after `initialize`, because it may differ from `startup`.
    const std::optional<QString> project = editor.projectFilterId();
    m_services.search.setProjectFilter(project);
    m_previousProjectSelection = m_services.viewState.bundle().previousSelectedProjectId;
    restoreProjectViewState(project);
    // For all projects the stored key is removed; a project that differs from the candidate is
    // written. Example: candidate "a" ends as "b", so "b" is stored; if it ends as "a", the key is
    // left as it was.
    if (!project)
        m_services.preferences.remove(sidebar_preferences::selectedProjectFilterKey);
    else if (project != startup)
        m_services.preferences.setString(sidebar_preferences::selectedProjectFilterKey, *project);
    // Saves the bundle so it names the project start-up settled on.
    persistWorkspaceViewState();
}

std::optional<QString> WorkspaceScreenController::resolvedStartupProjectFilter() const
{
    // Precedence: the bundle's selected project, then none if a bundle is stored at all, then the
    // sidebar's stored filter, then `defaultProjectId`.
    const WorkspaceViewStateBundle& bundle = m_services.viewState.bundle();
    if (bundle.selectedProjectId)
        return bundle.selectedProjectId;
    // A bundle saved with all projects selected beats an older single-project choice.
    if (m_services.preferences.string(m_services.viewStateStorageKey))
        return std::nullopt;
    if (auto stored = m_services.preferences.string(sidebar_preferences::selectedProjectFilterKey))
        return stored;
    return defaultProjectId;
}

void WorkspaceScreenController::didChangeAppLifecycleState(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::inactive:
    case AppLifecycleState::paused:
    case AppLifecycleState::detached:
        // Each save is guarded on its own, so a failure in view state or kanban layout is logged
        // and the later flushes still run.
        persistWorkspaceViewStateBestEffort();
        if (m_services.kanbanViewState) {
            try {
                m_services.kanbanViewState->flush();
            } catch (...) {
                logFailure(QStringLiteral("kanban board layout could not be saved"));
            }
        }
        if (m_services.notepad)
            m_services.notepad->flushOpenTabs();
        break;
    case AppLifecycleState::resumed:
    case AppLifecycleState::hidden:
        break;
    }
}

// --- view state ------------------------------------------------------------------------------

WorkspaceProjectViewState WorkspaceScreenController::captureCurrentProjectViewState() const
{
    const WorkspaceSearchService& search = m_services.search;
    const WorkspaceQuickSearchService& quick = m_services.quickSearch;
    return WorkspaceProjectViewState{
        .mobileShowsWorkspace = m_mobileShowsWorkspace,
        .mobileShowsWorkspaceBeforeKanban = m_mobileShowsWorkspaceBeforeKanban,
        .showKanbanBoard = m_showKanbanBoard,
        .search =
            {
                .query = search.queryController().text(),
                .isRegexMode = search.isRegexMode(),
                .isCaseSensitive = search.isCaseSensitive(),
                .isWholeWord = search.isWholeWord(),
            },
        .quickSearch =
            {
                .isVisible = quick.isVisible(),
                .query = quick.queryController().text(),
                .isRegexMode = quick.isRegexMode(),
                .isCaseSensitive = quick.isCaseSensitive(),
                .isWholeWord = quick.isWholeWord(),
                .activeMatchListIndex = quick.activeMatchListIndex(),
            },
        .sidebar = m_services.sidebar.captureViewState(),
        .pane = m_services.pane.captureViewState(m_services.editor.selectedConversationId(),
                                                 dialogIdOf(m_services.editor)),
    };
}

void WorkspaceScreenController::persistWorkspaceViewState()
{
    // Before initialisation the project filter is not final, so nothing is saved.
    if (!m_services.editor.isInitialized())
        return;
    const std::optional<QString> project = m_services.editor.projectFilterId();
    WorkspaceViewStateController& viewState = m_services.viewState;
    // Updates the top-level selection and previous project, and stores the current snapshot under
    // the current project; no project stands for all projects.
    viewState.update(viewState.bundle()
                         .copyWith({.selectedProjectId = project,
                                    .previousSelectedProjectId = m_previousProjectSelection})
                         .withProjectState(project, captureCurrentProjectViewState()));
    // Writes immediately rather than waiting.
    viewState.flush();
}

void WorkspaceScreenController::persistWorkspaceViewStateBestEffort()
{
    try {
        persistWorkspaceViewState();
    } catch (...) {
        logFailure(QStringLiteral("workspace view state could not be saved"));
    }
}

void WorkspaceScreenController::restoreProjectViewState(const std::optional<QString>& projectId)
{
    if (const auto saved = m_services.viewState.bundle().stateForProject(projectId))
        restoreProjectViewStateSnapshot(projectId, *saved);
}

void WorkspaceScreenController::restoreProjectViewStateSnapshot(
    const std::optional<QString>& projectId, const WorkspaceProjectViewState& state,
    bool restorePaneSelection)
{
    m_mobileShowsWorkspace = state.mobileShowsWorkspace;
    m_mobileShowsWorkspaceBeforeKanban = state.mobileShowsWorkspaceBeforeKanban;
    m_showKanbanBoard = state.showKanbanBoard;
    // Layout flags are applied and announced before the services' state is restored.
    emit layoutChanged();
    m_services.search.restoreState(state.search.query,
                                   TextMatchOptions{
                                       .isRegexMode = state.search.isRegexMode,
                                       .isCaseSensitive = state.search.isCaseSensitive,
                                       .isWholeWord = state.search.isWholeWord,
                                   });
    m_services.sidebar.restoreViewState(state.sidebar);
    // The status filter follows the restored query: a non-blank query uses the search quick
    // actions, and a blank or whitespace-only one, such as "  ", uses the normal ones.
    const bool searching = !state.search.query.trimmed().isEmpty();
    m_services.search.setConversationStatusFilter(
        searching ? state.sidebar.searchQuickActions.statusFilter()
                  : state.sidebar.normalQuickActions.statusFilter());
    if (restorePaneSelection)
        this->restorePaneSelection(projectId, state.pane);
    m_services.pane.restoreViewState(state.pane);
    const WorkspaceQuickSearchViewState& quick = state.quickSearch;
    m_services.quickSearch.restoreState(quick.query,
                                        TextMatchOptions{
                                            .isRegexMode = quick.isRegexMode,
                                            .isCaseSensitive = quick.isCaseSensitive,
                                            .isWholeWord = quick.isWholeWord,
                                        },
                                        quick.isVisible, quick.activeMatchListIndex);
    // Focus is deferred, so the field exists before it is focused.
    if (quick.isVisible)
        focusQuickSearchField();
}

void WorkspaceScreenController::restorePaneSelection(const std::optional<QString>& projectId,
                                                     const WorkspacePaneViewState& pane)
{
    ConversationEditorService& editor = m_services.editor;
    // Resets only when a task is selected, so an empty selection is not reset again.
    const auto reset = [&editor] {
        if (editor.selectedConversationId())
            editor.resetSelectedConversationView();
    };
    if (!pane.selectedConversationId)
        return reset();
    // Archived tasks and those deleted elsewhere stay away, as they do from the lists.
    const std::optional<Conversation> task =
        m_services.conversations.getVisibleById(*pane.selectedConversationId);
    // A task that is not visible falls back to no selection. So does a task from another project
    // when a project filter is active; with all projects, any visible task is accepted.
    if (!task || (projectId && task->projectId != *projectId))
        return reset();
    std::optional<QString> dialogId = pane.selectedDialogId;
    // A saved dialog is kept only if it is still a visible dialog of that task; otherwise the task
    // opens without it.
    if (dialogId && !m_services.dialogs.isVisibleDialogOf(*dialogId, task->id))
        dialogId.reset();
    editor.selectConversation(task->id, dialogId);
}

// --- projects ----------------------------------------------------------------------------------

void WorkspaceScreenController::runProjectSwitch(std::function<void()> change)
{
    // Every request is queued. If a switch is already running, this call only enqueues, and the
    // outer loop runs the new request after the current one, in order.
    m_pendingSwitches.push_back(std::move(change));
    if (m_isSwitchingProject)
        return;
    m_isSwitchingProject = true;
    struct EndSwitching
    {
        bool& switching;
        // The flag is cleared even if a change throws; entries still queued then run on the next
        // call.
        ~EndSwitching() { switching = false; }
    } endSwitching{m_isSwitchingProject};
    while (!m_pendingSwitches.empty()) {
        // The change is moved out and popped before it runs, so a switch it queues can safely
        // append to the deque.
        const std::function<void()> next = std::move(m_pendingSwitches.front());
        m_pendingSwitches.pop_front();
        next();
    }
}

void WorkspaceScreenController::rememberPreviousProjectSelection(
    const std::optional<QString>& projectId)
{
    // The previous project is overwritten only when the filter is actually about to change.
    if (m_services.editor.projectFilterId() != projectId)
        m_previousProjectSelection = m_services.editor.projectFilterId();
}

void WorkspaceScreenController::forgetPreviousProject(const QString& projectId)
{
    // Called when a project goes away, so the shortcut no longer points at it.
    if (m_previousProjectSelection == projectId)
        m_previousProjectSelection.reset();
}

void WorkspaceScreenController::selectPreviousProject()
{
    const std::optional<QString> target = m_previousProjectSelection;
    // No previous project means all projects; if that, or the target, is already selected, nothing
    // happens.
    if (target == m_services.editor.projectFilterId())
        return;
    // Deleted or archived since: the picker no longer lists it, so neither does the shortcut.
    if (target && !m_services.projects.isListedProject(*target)) {
        m_previousProjectSelection.reset();
        return;
    }
    // The sidebar is not the selector while the board is shown, so the switch runs here, queued,
    // and resets the open task view.
    if (m_showKanbanBoard) {
        runProjectSwitch([this, target] { setKanbanProjectFilterSelection(target, true); });
        return;
    }
    m_services.sidebar.selectProject(target);
}

// --- task history --------------------------------------------------------------------------

void WorkspaceScreenController::handleEditorSelectionChanged()
{
    const std::optional<QString> selected = m_services.editor.selectedConversationId();
    // Repeated signals with the same selection are ignored.
    if (selected == m_lastSeenSelection)
        return;
    m_lastSeenSelection = selected;
    if (!selected) {
        // While history is preserved, clearing the selection drops only the preserved id and keeps
        // the history; otherwise the history is cleared.
        if (m_preserveNavigationHistory)
            m_preservedHistoryConversationId.reset();
        else
            m_history.clear();
        // The narrow layout shows the list again; the flag stays for the next selection.
        emit layoutChanged();
        return;
    }
    // Reselecting the preserved task adds nothing and keeps preservation on. Any other task ends
    // preservation and is registered.
    if (selected != m_preservedHistoryConversationId) {
        m_preservedHistoryConversationId.reset();
        m_preserveNavigationHistory = false;
        m_history.registerSelection(*selected);
    }
    emit layoutChanged();
}

void WorkspaceScreenController::preserveConversationNavigationHistory()
{
    // Records the current task so that selecting it again does not add a history entry.
    m_preservedHistoryConversationId = m_services.editor.selectedConversationId();
    m_preserveNavigationHistory = true;
    m_host.afterNextFrame([this] {
        if (m_host.isScreenShown())
            m_host.focusMainScope();
    });
}

void WorkspaceScreenController::navigateToPreviousConversation()
{
    navigateConversation(-1);
}

void WorkspaceScreenController::navigateToNextConversation()
{
    navigateConversation(1);
}

void WorkspaceScreenController::navigateConversation(int step)
{
    const ConversationRepository& conversations = m_services.conversations;
    const std::optional<QString> target =
        m_history.neighbour(step, [&conversations](const QString& id) {
            return conversations.getVisibleById(id).has_value();
        });
    if (!target)
        return;
    // The sidebar reveals the task before it is selected.
    m_services.sidebar.revealNavigatedConversation(*target);
    m_services.editor.selectConversation(*target);
}

// --- layout ----------------------------------------------------------------------------------

void WorkspaceScreenController::setMobileShowsWorkspace(bool shows)
{
    // `layoutChanged` is emitted only on an actual change.
    if (m_mobileShowsWorkspace == shows)
        return;
    m_mobileShowsWorkspace = shows;
    emit layoutChanged();
}

void WorkspaceScreenController::showWorkspaceInNarrowLayout()
{
    setMobileShowsWorkspace(true);
}

bool WorkspaceScreenController::showsPaneInNarrowLayout() const
{
    // The narrow layout shows the pane only when the flag is set and a task is selected.
    return m_mobileShowsWorkspace && m_services.editor.selectedConversationId().has_value();
}

bool WorkspaceScreenController::canUseMobileBackShortcut() const
{
    // The back shortcut needs the board hidden, the pane showing, the screen shown and a narrow
    // layout.
    return !m_showKanbanBoard && showsPaneInNarrowLayout() && m_host.isScreenShown() &&
           !m_host.isWideLayout();
}

void WorkspaceScreenController::returnToMobileConversationList()
{
    if (!canUseMobileBackShortcut())
        return;
    setMobileShowsWorkspace(false);
    m_host.afterNextFrame([this] {
        if (m_host.isScreenShown())
            m_host.focusMainScope();
    });
}

bool WorkspaceScreenController::canToggleDesktopLeftPane() const
{
    return m_host.isScreenShown() && m_host.isWideLayout();
}

void WorkspaceScreenController::toggleDesktopLeftPaneCollapsed()
{
    // Expanding sets the flag directly. Collapsing goes through `collapseDesktopLeftPane` so the
    // sidebar state is captured first.
    if (m_services.display.isLeftPaneCollapsed())
        m_services.display.setLeftPaneCollapsed(false);
    else
        collapseDesktopLeftPane();
}

void WorkspaceScreenController::collapseDesktopLeftPane()
{
    if (m_services.display.isLeftPaneCollapsed())
        return;
    // The sidebar comes back with its offset and quick actions from the controller.
    m_services.sidebar.captureViewState();
    m_services.display.setLeftPaneCollapsed(true);
}

void WorkspaceScreenController::setDesktopLeftPaneOption(DesktopLeftPaneOption option)
{
    // `hide` means collapsed; every other option is stored as the pane option.
    if (option == DesktopLeftPaneOption::hide)
        collapseDesktopLeftPane();
    else
        m_services.display.setLeftPaneOption(option);
}

// --- kanban board ----------------------------------------------------------------------------

void WorkspaceScreenController::openKanbanBoard()
{
    // Quick search is closed while the board is open. The narrow-layout flag is remembered so
    // closing the board restores it.
    m_services.quickSearch.close();
    m_mobileShowsWorkspaceBeforeKanban = m_mobileShowsWorkspace;
    m_showKanbanBoard = true;
    emit layoutChanged();
    m_host.afterNextFrame([this] {
        if (m_host.isScreenShown())
            m_host.focusMainScope();
    });
}

void WorkspaceScreenController::closeKanbanBoard()
{
    m_showKanbanBoard = false;
    // Restores the flag saved when the board opened.
    m_mobileShowsWorkspace = m_mobileShowsWorkspaceBeforeKanban;
    emit layoutChanged();
    m_host.afterNextFrame([this] {
        if (m_host.isScreenShown())
            m_host.focusMainScope();
    });
}

void WorkspaceScreenController::openConversationFromKanban(const QString& conversationId)
{
    // The selection changes even when the screen is hidden; the layout changes only when it is
    // shown.
    m_services.editor.selectConversation(conversationId);
    if (!m_host.isScreenShown())
        return;
    m_services.sidebar.revealKanbanConversation(conversationId);
    m_showKanbanBoard = false;
    // A narrow layout switches to the pane so the opened task is visible.
    if (!m_host.isWideLayout())
        m_mobileShowsWorkspace = true;
    emit layoutChanged();
    m_host.afterNextFrame([this] {
        if (m_host.isScreenShown())
            m_host.focusMainScope();
    });
}

void WorkspaceScreenController::setKanbanProjectFilterSelection(
    const std::optional<QString>& projectId, bool resetConversationView)
{
    ConversationEditorService& editor = m_services.editor;
    // The outgoing project's view is saved only on a real change, and before the filter moves, so
    // it is stored under the old project.
    if (projectId != editor.projectFilterId())
        persistWorkspaceViewState();
    // Must run before `setProjectFilter`, since it compares against the current filter.
    rememberPreviousProjectSelection(projectId);
    if (resetConversationView)
        editor.resetSelectedConversationView();
    editor.setProjectFilter(projectId);
    m_services.search.setProjectFilter(projectId);
    if (projectId)
        m_services.preferences.setString(sidebar_preferences::selectedProjectFilterKey, *projectId);
    else
        m_services.preferences.remove(sidebar_preferences::selectedProjectFilterKey);
    // The incoming project's saved view is applied, then the bundle is saved again so it names the
    // new project.
    restoreProjectViewState(projectId);
    persistWorkspaceViewState();
}

void WorkspaceScreenController::reconcileMissingKanbanProjectSelection(const QString& projectId)
{
    // Falls back to all projects only when the project is no longer listed, the screen is shown
    // and that project is the current filter.
    if (m_services.projects.isListedProject(projectId) || !m_host.isScreenShown() ||
        m_services.editor.projectFilterId() != projectId)
        return;
    runProjectSwitch([this] { setKanbanProjectFilterSelection(std::nullopt); });
}

bool WorkspaceScreenController::restoreKanbanViewState()
{
    // True only with a kanban controller whose restore succeeded, while the screen is shown.
    return m_services.kanbanViewState && m_services.kanbanViewState->restore() &&
           m_host.isScreenShown();
}

// --- presentation and shortcuts --------------------------------------------------------------

WorkspacePresentation WorkspaceScreenController::presentation() const
{
    // Notepad mode takes precedence over the board.
    if (isNotepadMode())
        return WorkspacePresentation::notepad;
    return m_showKanbanBoard ? WorkspacePresentation::kanban : WorkspacePresentation::workspace;
}

bool WorkspaceScreenController::activeComposerHasFocus() const
{
    return m_services.pane.hasComposerFocus();
}

bool WorkspaceScreenController::canUseConversationShortcuts() const
{
    // A selected task or a focused composer enables task shortcuts.
    return activeComposerHasFocus() || m_services.editor.selectedConversationId().has_value();
}

bool WorkspaceScreenController::canUsePromptShortcuts() const
{
    return activeComposerHasFocus() || dialogIdOf(m_services.editor).has_value();
}

bool WorkspaceScreenController::handleUnmatchedKeyPress(bool isPress, bool isEscape)
{
    // Only an Escape press while quick search is visible, outside the board, is consumed; it
    // closes the bar and returns true.
    if (!isPress || presentation() == WorkspacePresentation::kanban ||
        !m_services.quickSearch.isVisible() || !isEscape)
        return false;
    m_services.quickSearch.close();
    return true;
}

// --- prompt target ---------------------------------------------------------------------------

std::optional<PromptTarget>
WorkspaceScreenController::promptTargetFromPreference(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // Matches by storage name; unknown text yields none.
    for (const PromptTarget target : allPromptTargets()) {
        if (toStorageName(target) == *text)
            return target;
    }
    return std::nullopt;
}

void WorkspaceScreenController::setPromptTarget(PromptTarget target)
{
    // `layoutChanged` is emitted only on a change, but the preference is written every time. A
    // failed write is only logged.
    const PromptTarget normalized = normalizedTarget(target);
    if (normalized != m_promptTarget) {
        m_promptTarget = normalized;
        emit layoutChanged();
    }
    if (!m_services.preferences.setString(lastPromptTargetKey, toStorageName(normalized))) {
        AppLogger::instance().warning(QStringLiteral("copy target could not be remembered"),
                                      LogCategory::storage);
    }
}

// --- quick search ------------------------------------------------------------------------------

void WorkspaceScreenController::openQuickSearch()
{
    // An already-visible bar is not reopened, but it is focused again.
    if (!m_services.quickSearch.isVisible())
        m_services.quickSearch.open();
    focusQuickSearchField();
}

void WorkspaceScreenController::focusQuickSearchField()
{
    m_host.afterNextFrame([this] {
        // Re-checked after the frame, since the bar may have closed or the screen gone in the
        // meantime.
        if (m_host.isScreenShown() && m_services.quickSearch.isVisible())
            m_host.focusQuickSearchField();
    });
}

void WorkspaceScreenController::handleQuickSearchChanged()
{
    const WorkspaceQuickSearchService& quick = m_services.quickSearch;
    // Matches are compared by stable key, not by object.
    const auto currentKey = [&quick]() -> std::optional<QString> {
        if (const auto match = quick.currentMatch())
            return match->stableKey();
        return std::nullopt;
    };
    // Opening the bar, on a saved query too, never scrolls; nor does the first change after it.
    if (quick.isVisible() != m_isQuickSearchVisible) {
        // The baseline key is reset on every visibility change; the skip is armed only when the
        // bar opens.
        m_isQuickSearchVisible = quick.isVisible();
        m_lastQuickSearchMatchKey = currentKey();
        m_skipNextQuickSearchReveal = m_isQuickSearchVisible;
        return;
    }
    const std::optional<QString> key = currentKey();
    // An unchanged current match needs no reveal.
    if (key == m_lastQuickSearchMatchKey)
        return;
    m_lastQuickSearchMatchKey = key;
    // A restored position moves only as the views report their matches: the views keep the
    // offsets they were restored at, and the change counts as the first one after opening.
    if (quick.holdsRestoredPosition()) {
        m_skipNextQuickSearchReveal = false;
        return;
    }
    if (m_skipNextQuickSearchReveal) {
        m_skipNextQuickSearchReveal = false;
        return;
    }
    // With no current match, there is nothing to reveal.
    if (!key)
        return;
    // The key is captured so the deferred reveal can tell whether a later change has superseded
    // it.
    m_host.afterNextFrame([this, key = *key] { revealQuickSearchMatch(key); });
}

void WorkspaceScreenController::revealQuickSearchMatch(const QString& key)
{
    if (!m_host.isScreenShown())
        return;
    const std::optional<WorkspaceQuickSearchMatch> match = m_services.quickSearch.currentMatch();
    // Does nothing if the current match changed since the reveal was scheduled.
    if (!match || match->stableKey() != key)
        return;
    // Notepad mode stands in for the sidebar and the pane: it reveals the matches it shows.
    if (isNotepadMode()) {
        if (m_services.notepadScreen)
            m_services.notepadScreen->revealQuickSearchMatch(*match);
        return;
    }
    // Card texts are in the sidebar; task titles, dialogs and composer text are in the pane.
    switch (match->target) {
    case WorkspaceQuickSearchTarget::conversationCardTitle:
    case WorkspaceQuickSearchTarget::conversationCardPreview:
        m_services.sidebar.revealQuickSearchMatch(*match);
        break;
    case WorkspaceQuickSearchTarget::conversationTitle:
    case WorkspaceQuickSearchTarget::dialogText:
    case WorkspaceQuickSearchTarget::composerText:
        m_services.pane.revealQuickSearchMatch(*match);
        break;
    case WorkspaceQuickSearchTarget::notepadTaskTitle:
    case WorkspaceQuickSearchTarget::notepadProjectName:
        // Only notepad mode shows these texts.
        break;
    }
}

} // namespace vellora

#include "moc_workspace_screen_controller.cpp"
