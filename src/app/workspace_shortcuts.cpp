#include "workspace_shortcuts.h"

#include "application/services/conversation_editor_service.h"
#include "presentation/screens/workspace_pane/workspace_pane_controller.h"
#include "presentation/screens/workspace_sidebar/sidebar_controller.h"
#include "presentation/shortcuts/workspace_shortcut_router.h"

#include <QWidget>

#include <algorithm>

namespace vellora {

namespace {

// The narrowest window that shows the sidebar beside the pane.
constexpr int wideLayoutMinWidth = 980;

// A command of a view the screen does not have yet.
void notShownYet() {}

GlobalViewShortcutCallbacks globalCallbacks()
{
    return {
        .isNotepadModeGuideVisible = [] { return true; },
        .canToggleNotepadMode = [] { return true; },
        .toggleNotepadMode = notShownYet,
        // Placing notepad mode's task bar only means something while notepad mode is shown.
        .isTaskBarPlacementGuideVisible = [] { return false; },
        .canToggleTaskBarPlacement = [] { return false; },
        .toggleTaskBarPlacement = notShownYet,
    };
}

} // namespace

WorkspaceShortcuts::WorkspaceShortcuts(QWidget& screen, WorkspacePaneController& pane,
                                       SidebarController& sidebar,
                                       ConversationEditorService& editor, const Clock& clock,
                                       DrawerCommands drawer)
    : m_screen(screen)
    , m_pane(pane)
    , m_sidebar(sidebar)
    , m_editor(editor)
    , m_drawer(std::move(drawer))
    , m_overlay(clock)
    , m_global(buildGlobalViewShortcutBindings(globalCallbacks()))
{
    const MainViewShortcutCallbacks main = mainViewCallbacks();
    m_mainView = m_global;
    for (WorkspaceShortcutBinding& binding : buildMainViewShortcutBindings(main))
        m_mainView.push_back(std::move(binding));
    m_composerOverride = buildComposerOverrideShortcutBindings(main);
}

WorkspaceShortcuts::~WorkspaceShortcuts() = default;

bool WorkspaceShortcuts::isMainViewShortcut(const ShortcutKeyEvent& key) const
{
    return std::ranges::any_of(m_mainView, [&key](const WorkspaceShortcutBinding& binding) {
        return binding.matches(key);
    });
}

void WorkspaceShortcuts::startRouting()
{
    if (m_router)
        return;
    m_router = std::make_unique<WorkspaceShortcutRouter>(
        m_screen, m_overlay, m_global,
        [this]() -> const WorkspaceShortcutBindings& { return m_mainView; });
}

MainViewShortcutCallbacks WorkspaceShortcuts::mainViewCallbacks()
{
    WorkspacePaneController& pane = m_pane;
    ConversationEditorService& editor = m_editor;
    // While the composer has the focus the task and prompt commands work on what it shows,
    // even before anything is selected.
    const auto canUseTask = [&pane, &editor] {
        return pane.hasComposerFocus() || editor.selectedConversationId().has_value();
    };
    const auto canUsePrompt = [&pane, &editor] {
        if (pane.hasComposerFocus())
            return true;
        const auto& context = editor.editorContext();
        return context && !context->dialogId.isEmpty();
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
        .canToggleDesktopLeftPane =
            [screen = &m_screen] { return screen->window()->width() >= wideLayoutMinWidth; },
        // The narrow layout's back step exists once the narrow layout does.
        .canUseMobileBackShortcut = [] { return false; },
        .canUseConversationShortcuts = canUseTask,
        .canUsePromptShortcuts = canUsePrompt,
        .openQuickSearch = notShownYet,
        .navigateToPreviousConversation = notShownYet,
        .navigateToNextConversation = notShownYet,
        .openNewTask = onSidebar(&SidebarController::openNewTaskDialog),
        .toggleProjectMenu = onSidebar(&SidebarController::toggleProjectMenu),
        .selectPreviousProject = notShownYet,
        .focusTaskSearch = onSidebar(&SidebarController::focusSearchField),
        .toggleDesktopLeftPaneCollapsed = notShownYet,
        .returnToMobileConversationList = notShownYet,
        .openNavigationDrawer = m_drawer.openNavigationDrawer,
        .openTagSearch = onSidebar(&SidebarController::openTagSearch),
        .selectConversationAbove = [&sidebar] { sidebar.selectAdjacentConversation(-1); },
        .selectConversationBelow = [&sidebar] { sidebar.selectAdjacentConversation(1); },
        .openStatusFilterMenu = onSidebar(&SidebarController::toggleStatusFilterMenu),
        .toggleStatusGrouping = onSidebar(&SidebarController::toggleStatusGrouping),
        .togglePriorityGrouping = onSidebar(&SidebarController::togglePriorityGrouping),
        .togglePriorityNumbers = onSidebar(&SidebarController::togglePriorityNumbers),
        .openKanbanBoard = notShownYet,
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
