/*
 * Builds the workspace's shortcut binding lists from the screen, pane, sidebar and drawer
 * commands, and chooses which list key events reach. The constructor builds the global list once.
 * It then builds the main view, notepad and composer-override lists, and the main view and notepad
 * lists begin with a copy of the global bindings. The kanban list stays empty until
 * setKanbanCallbacks fills it. activeBindings picks a list from the screen controller's
 * presentation, and startRouting gives the router a getter for it, so the choice is made again for
 * each key. Notepad commands go through the pointers that setNotepadTargets sets, and they do
 * nothing while those are null.
 */
#include "workspace_shortcuts.h"

#include "core/logging/app_logger.h"
#include "presentation/notepad/notepad_mode_screen_state.h"
#include "presentation/screens/workspace_pane/workspace_pane_controller.h"
#include "presentation/screens/workspace_screen/workspace_screen_controller.h"
#include "presentation/screens/workspace_sidebar/sidebar_controller.h"
#include "presentation/screens/workspace_sidebar/status_filter_picker_controller.h"
#include "presentation/shortcuts/workspace_shortcut_router.h"

#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// A key command that fails ends in the log, never in the key event that ran it.
std::function<void()> loggingFailure(QString what, std::function<void()> command)
{
    // The wrapper owns its label and command by moving them in, so it can be copied into bindings
    // after the caller's values are gone.
    return [what = std::move(what), command = std::move(command)] {
        try {
            // The catch-all also takes exceptions that do not derive from std::exception, so no
            // failure of any type leaves the callable.
            command();
        } catch (...) {
            // The exception in flight is passed to errorLogValue, and the label says which command
            // failed.
            AppLogger::instance().error(what, LogCategory::app, {},
                                        errorLogValue(std::current_exception()));
        }
    };
}

// Every callable captures the screen controller by reference, so the controller must outlive the
// global bindings built from them.
GlobalViewShortcutCallbacks globalCallbacks(WorkspaceScreenController& screen)
{
    // The notepad mode entry is always reported visible, so only canToggleNotepadMode decides
    // whether the key acts.
    return {
        .isNotepadModeGuideVisible = [] { return true; },
        .canToggleNotepadMode = [&screen] { return screen.canToggleNotepadMode(); },
        .toggleNotepadMode = loggingFailure(u"notepad mode could not be switched"_s,
                                            [&screen] { screen.toggleNotepadMode(); }),
        // Placing notepad mode's task bar only means something while notepad mode is shown.
        .isTaskBarPlacementGuideVisible = [&screen] { return screen.isNotepadMode(); },
        .canToggleTaskBarPlacement =
            [&screen] { return screen.canToggleNotepadTaskBarPlacement(); },
        .toggleTaskBarPlacement =
            loggingFailure(u"notepad task bar placement could not be saved"_s,
                           [&screen] { screen.toggleNotepadTaskBarPlacement(); }),
    };
}

} // namespace

// The object keeps references to the screen and all three controllers, and the lambdas built here
// capture this, so every one of those must outlive it.
WorkspaceShortcuts::WorkspaceShortcuts(QWidget& screen, WorkspaceScreenController& screenController,
                                       WorkspacePaneController& pane, SidebarController& sidebar,
                                       const Clock& clock, DrawerCommands drawer)
    : m_screen(screen)
    , m_screenController(screenController)
    , m_pane(pane)
    , m_sidebar(sidebar)
    , m_drawer(std::move(drawer))
    , m_overlay(clock)
    , m_global(buildGlobalViewShortcutBindings(globalCallbacks(screenController)))
{
    // One set of main view callbacks feeds three lists: the main view, the base of notepad's, and
    // the composer override.
    const MainViewShortcutCallbacks main = mainViewCallbacks();
    // The main view list starts as a copy of the global bindings, so global keys also match inside
    // it.
    m_mainView = m_global;
    for (WorkspaceShortcutBinding& binding : buildMainViewShortcutBindings(main))
        m_mainView.push_back(std::move(binding));
    // Notepad's source is built the same way, but its main view bindings come from callbacks that
    // notepadCallbacks has redirected to notepad mode.
    WorkspaceShortcutBindings notepadSource = m_global;
    for (WorkspaceShortcutBinding& binding : buildMainViewShortcutBindings(notepadCallbacks(main)))
        notepadSource.push_back(std::move(binding));
    // The predicate is true only when a notepad screen is set and that screen reports that its
    // status filter can open.
    m_notepad = buildNotepadShortcutBindings(notepadSource, [this] {
        return m_notepadScreen && m_notepadScreen->canOpenStatusFilter();
    });
    // The composer override list uses the unredirected main view callbacks, even in notepad mode.
    m_composerOverride = buildComposerOverrideShortcutBindings(main);
}

WorkspaceShortcuts::~WorkspaceShortcuts() = default;

const WorkspaceShortcutBindings& WorkspaceShortcuts::activeBindings() const
{
    // The function-local static gives a lasting empty list to return by reference, so no binding
    // matches while the presentation is switching.
    static const WorkspaceShortcutBindings none;
    if (m_screenController.isSwitchingPresentationMode())
        return none;
    // The workspace case breaks out of the switch to the main view return, which also catches any
    // other value.
    switch (m_screenController.presentation()) {
    case WorkspacePresentation::notepad:
        return m_notepad;
    case WorkspacePresentation::kanban:
        // This is empty until setKanbanCallbacks has run, so the kanban board has no active
        // bindings before then.
        return m_kanban;
    case WorkspacePresentation::workspace:
        break;
    }
    return m_mainView;
}

// Each call rebuilds the list from a fresh copy of the global bindings, so a second call replaces
// the board's bindings instead of appending to them.
void WorkspaceShortcuts::setKanbanCallbacks(const KanbanViewShortcutCallbacks& callbacks)
{
    m_kanban = m_global;
    for (WorkspaceShortcutBinding& binding : buildKanbanViewShortcutBindings(callbacks))
        m_kanban.push_back(std::move(binding));
}

// This follows the same switch as activeBindings but ignores the switching state, so the title
// stays put during a switch.
QString WorkspaceShortcuts::guideTitle() const
{
    switch (m_screenController.presentation()) {
    case WorkspacePresentation::notepad:
        return QStringLiteral("Notepad shortcuts");
    case WorkspacePresentation::kanban:
        return QStringLiteral("Kanban shortcuts");
    case WorkspacePresentation::workspace:
        break;
    }
    return QStringLiteral("Main view shortcuts");
}

// The global list is checked on its own as well. For example, while the presentation is switching,
// activeBindings is empty but a global key still counts as a screen shortcut.
bool WorkspaceShortcuts::isScreenShortcut(const ShortcutKeyEvent& key) const
{
    const auto matches = [&key](const WorkspaceShortcutBinding& binding) {
        return binding.matches(key);
    };
    return std::ranges::any_of(m_global, matches) || std::ranges::any_of(activeBindings(), matches);
}

void WorkspaceShortcuts::startRouting()
{
    // Repeated calls do nothing, so only one router ever exists.
    if (m_router)
        return;
    // The router belongs to this object and is destroyed with it. The getter captures this, so the
    // router sees the current list for every key.
    m_router = std::make_unique<WorkspaceShortcutRouter>(
        m_screen, m_overlay, m_global,
        [this]() -> const WorkspaceShortcutBindings& { return activeBindings(); },
        [&screen = m_screenController](const ShortcutKeyEvent& key) {
            // A key that no binding takes is passed on as two flags, key-down and Escape, and the
            // screen controller's answer goes back to the router.
            return screen.handleUnmatchedKeyPress(key.phase == ShortcutKeyPhase::down,
                                                  key.key == Qt::Key_Escape);
        });
}

// The main view callbacks are taken by value and only notepad's own fields are overwritten. Fields
// left untouched, such as openQuickSearch, attachFiles and openSnippetLibrary, keep the main
// view's behaviour.
MainViewShortcutCallbacks WorkspaceShortcuts::notepadCallbacks(MainViewShortcutCallbacks callbacks)
{
    // What notepad mode does itself; the rest is the main view's.
    const auto onNotepad = [this](std::function<void(NotepadModeScreenController&)> command) {
        // The notepad screen pointer is read when the key fires, not when the binding is built, so
        // setNotepadTargets can be called after construction.
        return loggingFailure(u"notepad command failed"_s, [this, command = std::move(command)] {
            if (m_notepadScreen)
                command(*m_notepadScreen);
        });
    };
    // task and prompt capture onNotepad by reference and are called only inside this function. The
    // callables they return hold this and the action by value.
    const auto task = [&onNotepad](NotepadConversationShortcutAction action) {
        return onNotepad(
            [action](NotepadModeScreenController& c) { c.invokeConversationShortcut(action); });
    };
    const auto prompt = [&onNotepad](NotepadPromptShortcutAction action) {
        return onNotepad(
            [action](NotepadModeScreenController& c) { c.invokePromptShortcut(action); });
    };
    using Task = NotepadConversationShortcutAction;
    using Prompt = NotepadPromptShortcutAction;
    // Conversation shortcuts work when the main screen allows them, or when notepad mode's
    // composer has focus.
    callbacks.canUseConversationShortcuts = [this] {
        return m_screenController.canUseConversationShortcuts() ||
               (m_notepadScreen && m_notepadScreen->hasComposerFocus());
    };
    // This does nothing until a status filter has been set through setNotepadTargets.
    callbacks.openStatusFilterMenu = [this] {
        if (m_notepadStatusFilter)
            m_notepadStatusFilter->toggleMenu();
    };
    // Notepad mode's task search stands in its task bar; the sidebar's field is not shown.
    callbacks.focusTaskSearch =
        onNotepad([](NotepadModeScreenController& c) { c.focusTaskSearch(); });
    // New tasks are created through the notepad controller instead of the sidebar's dialog.
    callbacks.openNewTask = onNotepad([](NotepadModeScreenController& c) { c.createTask(); });
    callbacks.startNewPrompt =
        onNotepad([](NotepadModeScreenController& c) { c.startNewPrompt(); });
    // The step is -1 for the conversation above and +1 for the one below, as in the main view's
    // sidebar callbacks.
    callbacks.selectConversationAbove =
        onNotepad([](NotepadModeScreenController& c) { c.selectAdjacentConversation(-1); });
    callbacks.selectConversationBelow =
        onNotepad([](NotepadModeScreenController& c) { c.selectAdjacentConversation(1); });
    // Each task command sends one action value to invokeConversationShortcut.
    callbacks.openConversationContextMenu = task(Task::openMenu);
    callbacks.togglePinConversation = task(Task::togglePin);
    callbacks.renameConversation = task(Task::rename);
    callbacks.openMarkAllPromptsOrChangeStatusMenu = task(Task::openMarkPromptsOrStatusMenu);
    callbacks.openChangeStatusMenu = task(Task::openStatusMenu);
    callbacks.openPriorityMenu = task(Task::openPriorityMenu);
    callbacks.openConversationTaskNotes = task(Task::openTaskNotes);
    // Each prompt command sends one action value to invokePromptShortcut.
    callbacks.copyPrimary = prompt(Prompt::copyPrimary);
    callbacks.openCopyTargetMenu = prompt(Prompt::openCopyTargetMenu);
    callbacks.openVersionHistory = prompt(Prompt::openVersionHistory);
    callbacks.openTagEditor = prompt(Prompt::openTagEditor);
    callbacks.saveVersion = prompt(Prompt::saveVersion);
    callbacks.openDialogReorderMenu = prompt(Prompt::openReorderMenu);
    return callbacks;
}

// Builds the main view's callbacks, each bound to the screen controller, the pane or the sidebar
// by reference.
MainViewShortcutCallbacks WorkspaceShortcuts::mainViewCallbacks()
{
    WorkspacePaneController& pane = m_pane;
    WorkspaceScreenController& screen = m_screenController;
    // onScreen, run and onSidebar turn a pointer to a controller method with no arguments into a
    // callable that invokes it on that controller.
    const auto onScreen = [&screen](void (WorkspaceScreenController::*command)()) {
        return [&screen, command] {
            (screen.*command)();
        };
    };
    const auto run = [&pane](void (WorkspacePaneController::*command)()) {
        return [&pane, command] {
            (pane.*command)();
        };
    };
    SidebarController& sidebar = m_sidebar;
    const auto onSidebar = [&sidebar](void (SidebarController::*command)()) {
        return [&sidebar, command] {
            (sidebar.*command)();
        };
    };
    // These callables are not wrapped in loggingFailure. The drawer's three commands are copied
    // from the std::function values given to the constructor.
    return {
        .canToggleDesktopLeftPane = [&screen] { return screen.canToggleDesktopLeftPane(); },
        .canUseMobileBackShortcut = [&screen] { return screen.canUseMobileBackShortcut(); },
        .canUseConversationShortcuts = [&screen] { return screen.canUseConversationShortcuts(); },
        .canUsePromptShortcuts = [&screen] { return screen.canUsePromptShortcuts(); },
        .openQuickSearch = onScreen(&WorkspaceScreenController::openQuickSearch),
        .navigateToPreviousConversation =
            onScreen(&WorkspaceScreenController::navigateToPreviousConversation),
        .navigateToNextConversation =
            onScreen(&WorkspaceScreenController::navigateToNextConversation),
        .openNewTask = onSidebar(&SidebarController::openNewTaskDialog),
        .toggleProjectMenu = onSidebar(&SidebarController::toggleProjectMenu),
        .selectPreviousProject = onScreen(&WorkspaceScreenController::selectPreviousProject),
        .focusTaskSearch = onSidebar(&SidebarController::focusSearchField),
        .toggleDesktopLeftPaneCollapsed =
            onScreen(&WorkspaceScreenController::toggleDesktopLeftPaneCollapsed),
        .returnToMobileConversationList =
            onScreen(&WorkspaceScreenController::returnToMobileConversationList),
        .openNavigationDrawer = m_drawer.openNavigationDrawer,
        .openTagSearch = onSidebar(&SidebarController::openTagSearch),
        .selectConversationAbove = [&sidebar] { sidebar.selectAdjacentConversation(-1); },
        .selectConversationBelow = [&sidebar] { sidebar.selectAdjacentConversation(1); },
        .openStatusFilterMenu = onSidebar(&SidebarController::toggleStatusFilterMenu),
        .toggleStatusGrouping = onSidebar(&SidebarController::toggleStatusGrouping),
        .togglePriorityGrouping = onSidebar(&SidebarController::togglePriorityGrouping),
        .togglePriorityNumbers = onSidebar(&SidebarController::togglePriorityNumbers),
        .openKanbanBoard = onScreen(&WorkspaceScreenController::openKanbanBoard),
        .copyInitialSnippets = onSidebar(&SidebarController::copyInitialSnippets),
        .openThemeMenu = m_drawer.openThemeMenu,
        .openBackgroundImageMenu = m_drawer.openBackgroundImageMenu,
        .toggleComposerExpanded = run(&WorkspacePaneController::toggleComposerExpanded),
        .toggleComposerMinimized = run(&WorkspacePaneController::toggleComposerMinimized),
        .startNewPrompt = run(&WorkspacePaneController::startNewPrompt),
        .openConversationContextMenu = run(&WorkspacePaneController::openConversationContextMenu),
        .togglePinConversation = run(&WorkspacePaneController::toggleSelectedConversationPin),
        .renameConversation = run(&WorkspacePaneController::showRenameConversationDialog),
        .openMarkAllPromptsOrChangeStatusMenu =
            run(&WorkspacePaneController::openConversationMarkAllPromptsOrChangeStatusMenu),
        .openChangeStatusMenu =
            [&pane] { pane.openConversationSubmenu(ConversationSubmenu::taskStatus); },
        .openPriorityMenu =
            [&pane] { pane.openConversationSubmenu(ConversationSubmenu::priority); },
        .openConversationTaskNotes = run(&WorkspacePaneController::showConversationTaskNotesDialog),
        .copyPrimary = run(&WorkspacePaneController::copyPrimary),
        .openCopyTargetMenu = run(&WorkspacePaneController::openCopyTargetMenu),
        .openVersionHistory = run(&WorkspacePaneController::openVersionHistory),
        .openTagEditor = run(&WorkspacePaneController::openTagEditor),
        .openSnippetLibrary = run(&WorkspacePaneController::openSnippetLibrary),
        .saveVersion = run(&WorkspacePaneController::saveVersion),
        .attachFiles = run(&WorkspacePaneController::attachFiles),
        .attachPhoto = run(&WorkspacePaneController::attachPhoto),
        .openDialogReorderMenu = run(&WorkspacePaneController::openDialogReorderMenu),
    };
}

} // namespace vellora
