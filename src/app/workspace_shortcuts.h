#pragma once

#include "presentation/shortcuts/control_shortcuts_overlay_controller.h"
#include "presentation/shortcuts/workspace_app_shortcuts.h"

#include <functional>
#include <memory>

class QWidget;

namespace vellora {

class Clock;
class ConversationEditorService;
class SidebarController;
class WorkspacePaneController;
class WorkspaceShortcutRouter;

// The workspace's keyboard shortcuts: the tables, filled with the commands the screen has, the
// Control double-tap guide's controller and the routing of key events to both. Commands of views
// the screen does not show yet (drawer, kanban board, notepad mode) do nothing.
class WorkspaceShortcuts final
{
public:
    // The end drawer's commands: open it, or open its theme or background menu.
    struct DrawerCommands
    {
        std::function<void()> openNavigationDrawer;
        std::function<void()> openThemeMenu;
        std::function<void()> openBackgroundImageMenu;
    };

    WorkspaceShortcuts(QWidget& screen, WorkspacePaneController& pane, SidebarController& sidebar,
                       ConversationEditorService& editor, const Clock& clock,
                       DrawerCommands drawer);
    ~WorkspaceShortcuts();
    WorkspaceShortcuts(const WorkspaceShortcuts&) = delete;
    WorkspaceShortcuts& operator=(const WorkspaceShortcuts&) = delete;

    const WorkspaceShortcutBindings& globalBindings() const { return m_global; }
    // The global bindings followed by the main view's.
    const WorkspaceShortcutBindings& mainViewBindings() const { return m_mainView; }
    const WorkspaceShortcutBindings& composerOverrideBindings() const { return m_composerOverride; }
    ControlShortcutsOverlayController& overlayController() { return m_overlay; }
    // Whether an enabled binding of the main view takes the key.
    bool isMainViewShortcut(const ShortcutKeyEvent& key) const;

    // Key events start reaching the shortcuts; called once the screen's views exist.
    void startRouting();

private:
    MainViewShortcutCallbacks mainViewCallbacks();

    QWidget& m_screen;
    WorkspacePaneController& m_pane;
    SidebarController& m_sidebar;
    ConversationEditorService& m_editor;
    DrawerCommands m_drawer;
    ControlShortcutsOverlayController m_overlay;
    WorkspaceShortcutBindings m_global;
    WorkspaceShortcutBindings m_mainView;
    WorkspaceShortcutBindings m_composerOverride;
    std::unique_ptr<WorkspaceShortcutRouter> m_router;
};

} // namespace vellora
