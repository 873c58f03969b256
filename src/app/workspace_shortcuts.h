#pragma once

#include "presentation/shortcuts/control_shortcuts_overlay_controller.h"
#include "presentation/shortcuts/workspace_app_shortcuts.h"

#include <functional>
#include <memory>

class QWidget;

namespace vellora {

class Clock;
class ConversationStatusFilterPickerController;
class NotepadModeScreenController;
class SidebarController;
class WorkspacePaneController;
class WorkspaceScreenController;
class WorkspaceShortcutRouter;

// The workspace's keyboard shortcuts: the lists, filled with the screen's commands, the Control
// double-tap guide's controller and the routing of key events to both. Commands of views the
// screen does not show yet do nothing.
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

    WorkspaceShortcuts(QWidget& screen, WorkspaceScreenController& screenController,
                       WorkspacePaneController& pane, SidebarController& sidebar,
                       const Clock& clock, DrawerCommands drawer);
    ~WorkspaceShortcuts();
    WorkspaceShortcuts(const WorkspaceShortcuts&) = delete;
    WorkspaceShortcuts& operator=(const WorkspaceShortcuts&) = delete;

    const WorkspaceShortcutBindings& globalBindings() const { return m_global; }
    // The global bindings followed by the main view's.
    const WorkspaceShortcutBindings& mainViewBindings() const { return m_mainView; }
    const WorkspaceShortcutBindings& notepadBindings() const { return m_notepad; }
    // The global bindings followed by the kanban board's.
    const WorkspaceShortcutBindings& kanbanBindings() const { return m_kanban; }
    // The board's commands; until they are given the board's keys do nothing.
    void setKanbanCallbacks(const KanbanViewShortcutCallbacks& callbacks);
    const WorkspaceShortcutBindings& composerOverrideBindings() const { return m_composerOverride; }
    // The list of the presentation on screen; empty while notepad mode is being entered or left.
    const WorkspaceShortcutBindings& activeBindings() const;
    // The guide's title for the presentation on screen.
    QString guideTitle() const;
    ControlShortcutsOverlayController& overlayController() { return m_overlay; }
    // Whether an enabled binding of the active list takes the key.
    bool isScreenShortcut(const ShortcutKeyEvent& key) const;

    // Key events start reaching the shortcuts; called once the screen's views exist.
    void startRouting();
    // Where notepad mode's own commands go: its screen, and the status filter of its task bar.
    void setNotepadTargets(NotepadModeScreenController* screen,
                           ConversationStatusFilterPickerController* statusFilter)
    {
        m_notepadScreen = screen;
        m_notepadStatusFilter = statusFilter;
    }

private:
    MainViewShortcutCallbacks mainViewCallbacks();
    MainViewShortcutCallbacks notepadCallbacks(MainViewShortcutCallbacks callbacks);

    QWidget& m_screen;
    WorkspaceScreenController& m_screenController;
    WorkspacePaneController& m_pane;
    SidebarController& m_sidebar;
    DrawerCommands m_drawer;
    ControlShortcutsOverlayController m_overlay;
    WorkspaceShortcutBindings m_global;
    WorkspaceShortcutBindings m_mainView;
    WorkspaceShortcutBindings m_notepad;
    WorkspaceShortcutBindings m_kanban;
    WorkspaceShortcutBindings m_composerOverride;
    std::unique_ptr<WorkspaceShortcutRouter> m_router;
    NotepadModeScreenController* m_notepadScreen = nullptr;
    ConversationStatusFilterPickerController* m_notepadStatusFilter = nullptr;
};

} // namespace vellora
