#include "workspace_shortcuts.h"

#include "presentation/screens/workspace_pane/workspace_pane_controller.h"
#include "presentation/screens/workspace_screen/workspace_screen_controller.h"
#include "presentation/screens/workspace_sidebar/sidebar_controller.h"
#include "presentation/shortcuts/workspace_shortcut_router.h"

#include <QWidget>

#include <algorithm>

namespace vellora {

namespace {

// A command of a view the screen does not have yet.
void notShownYet() {}

GlobalViewShortcutCallbacks globalCallbacks()
{
    return {
        .isNotepadModeGuideVisible = [] { return true; },
        // Notepad mode comes with its own screen; until then its key does nothing.
        .canToggleNotepadMode = [] { return false; },
        .toggleNotepadMode = notShownYet,
        // Placing notepad mode's task bar only means something while notepad mode is shown.
        .isTaskBarPlacementGuideVisible = [] { return false; },
        .canToggleTaskBarPlacement = [] { return false; },
        .toggleTaskBarPlacement = notShownYet,
    };
}

} // namespace

WorkspaceShortcuts::WorkspaceShortcuts(QWidget& screen, WorkspaceScreenController& screenController,
                                       WorkspacePaneController& pane, SidebarController& sidebar,
                                       const Clock& clock, DrawerCommands drawer)
    : m_screen(screen)
    , m_screenController(screenController)
    , m_pane(pane)
    , m_sidebar(sidebar)
    , m_drawer(std::move(drawer))
    , m_overlay(clock)
    , m_global(buildGlobalViewShortcutBindings(globalCallbacks()))
{
    const MainViewShortcutCallbacks main = mainViewCallbacks();
    m_mainView = m_global;
    for (WorkspaceShortcutBinding& binding : buildMainViewShortcutBindings(main))
        m_mainView.push_back(std::move(binding));
    // Notepad mode's status filter stands in its task bar, which does not exist yet.
    m_notepad = buildNotepadShortcutBindings(m_mainView, [] { return false; });
    m_composerOverride = buildComposerOverrideShortcutBindings(main);
}

WorkspaceShortcuts::~WorkspaceShortcuts() = default;

const WorkspaceShortcutBindings& WorkspaceShortcuts::activeBindings() const
{
    static const WorkspaceShortcutBindings none;
    if (m_screenController.isSwitchingPresentationMode())
        return none;
    switch (m_screenController.presentation()) {
    case WorkspacePresentation::notepad:
        return m_notepad;
    case WorkspacePresentation::kanban:
        return m_kanban;
    case WorkspacePresentation::workspace:
        break;
    }
    return m_mainView;
}

void WorkspaceShortcuts::setKanbanCallbacks(const KanbanViewShortcutCallbacks& callbacks)
{
    m_kanban = m_global;
    for (WorkspaceShortcutBinding& binding : buildKanbanViewShortcutBindings(callbacks))
        m_kanban.push_back(std::move(binding));
}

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

bool WorkspaceShortcuts::isScreenShortcut(const ShortcutKeyEvent& key) const
{
    const auto matches = [&key](const WorkspaceShortcutBinding& binding) {
        return binding.matches(key);
    };
    return std::ranges::any_of(m_global, matches) || std::ranges::any_of(activeBindings(), matches);
}

void WorkspaceShortcuts::startRouting()
{
    if (m_router)
        return;
    m_router = std::make_unique<WorkspaceShortcutRouter>(
        m_screen, m_overlay, m_global,
        [this]() -> const WorkspaceShortcutBindings& { return activeBindings(); },
        [&screen = m_screenController](const ShortcutKeyEvent& key) {
            return screen.handleUnmatchedKeyPress(key.phase == ShortcutKeyPhase::down,
                                                  key.key == Qt::Key_Escape);
        });
}

MainViewShortcutCallbacks WorkspaceShortcuts::mainViewCallbacks()
{
    WorkspacePaneController& pane = m_pane;
    WorkspaceScreenController& screen = m_screenController;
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
