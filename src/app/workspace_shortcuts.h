#pragma once

#include "presentation/shortcuts/control_shortcuts_overlay_controller.h"
#include "presentation/shortcuts/workspace_app_shortcuts.h"

#include <functional>
#include <memory>

class QWidget;

namespace vellora {

class AppBackgroundImageController;
class Clock;
struct AppThemeData;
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
    // What the background image menu needs: the chosen picture, the shown theme and the clock
    // its sections open on.
    struct BackgroundMenuServices
    {
        AppBackgroundImageController& controller;
        std::function<const AppThemeData&()> theme;
        Clock& clock;
    };

    WorkspaceShortcuts(QWidget& screen, WorkspacePaneController& pane, SidebarController& sidebar,
                       ConversationEditorService& editor, const Clock& clock,
                       BackgroundMenuServices background);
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
    // The background menu at the page's top-right corner; the choice becomes the wallpaper.
    void openBackgroundImageMenu();

    QWidget& m_screen;
    WorkspacePaneController& m_pane;
    SidebarController& m_sidebar;
    ConversationEditorService& m_editor;
    BackgroundMenuServices m_background;
    ControlShortcutsOverlayController m_overlay;
    WorkspaceShortcutBindings m_global;
    WorkspaceShortcutBindings m_mainView;
    WorkspaceShortcutBindings m_composerOverride;
    std::unique_ptr<WorkspaceShortcutRouter> m_router;
};

} // namespace vellora
