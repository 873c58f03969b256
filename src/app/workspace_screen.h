#pragma once

#include "core/app_lifecycle_state.h"
#include "infrastructure/clipboard/qt_clipboard.h"
#include "presentation/kanban/conversation_kanban_board_controller.h"
#include "presentation/screens/workspace_drawer/workspace_display_settings.h"
#include "presentation/screens/workspace_pane/workspace_pane.h"
#include "presentation/screens/workspace_pane/workspace_pane_controller.h"
#include "presentation/screens/workspace_screen/workspace_screen_controller.h"
#include "presentation/screens/workspace_sidebar/new_task_dialog_creation_behavior.h"
#include "presentation/screens/workspace_sidebar/sidebar_controller.h"
#include "presentation/screens/workspace_sidebar/sidebar_project_picker_controller.h"
#include "presentation/screens/workspace_sidebar/status_filter_picker_controller.h"
#include "presentation/theme/app_theme_data.h"

#include <QFuture>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace vellora {

class StorageScope;
class AppCommandToasts;
class SyncAlertFlag;
class DataOperationProgressOverlay;
class WorkspaceBackupCommands;
class AppScope;
class WorkspaceCloudCommands;
class WorkspaceDataOperations;
class AppToastController;
class NotepadModeController;
class NotepadModeEntryButton;
class NotepadModePreferencesStore;
class NotepadModeScreen;
class NotepadModeScreenController;
class AfterFirstFrameStep;
class CircularProgressIndicator;
class ConversationKanbanViewPreferencesStore;
class ConversationKanbanViewStateController;
class KanbanBoardFrame;
class DesktopLeftPaneToggleHandle;
class PreferenceStore;
class QuickSearchOverlay;
class ProjectRepository;
class SnapshotFade;
class WorkspaceDrawerHost;
class WorkspacePane;
class WorkspaceQuickSearchService;
class WorkspaceScope;
class WorkspaceSearchHighlightService;
class WorkspaceShortcuts;
class WorkspaceShortcutsOverlay;
class WorkspaceNotepadShortcuts;
class WorkspaceSidebar;
class WorkspaceSyncNotices;
class WorkspaceViewPreferencesStore;
class WorkspaceViewStateController;
struct WorkspaceSidebarInputs;
struct WorkspaceSidebarServices;

// The program's main screen on the open library: the sidebar beside the selected task's pane
// (or, below 980 wide, one of them at a time), the end drawer, the quick search bar and the
// shortcut guide over them. It owns find-in-view and full-text highlighting for its views, the
// pane's and the sidebar's controllers and the screen's controller, which remembers every
// project as the user left it.
class WorkspaceScreen final : public QWidget, private WorkspaceScreenHost
{
    Q_OBJECT

public:
    // `reloadLocalData` builds the library's scopes anew, this screen with them.
    WorkspaceScreen(AppScope& app, WorkspaceScope& workspace, const AppThemeData& theme,
                    std::function<void()> reloadLocalData, QWidget* parent = nullptr);
    ~WorkspaceScreen() override;

    void setTheme(const AppThemeData& theme);
    // Leaving the foreground or quitting: the view state is written at once.
    void didChangeAppLifecycleState(AppLifecycleState state);
    WorkspaceScreenController& controller() { return *m_controller; }
    WorkspacePaneController& paneController() { return m_paneController; }
    WorkspacePane& pane() const { return *m_pane; }
    WorkspaceSidebar& sidebar() const { return *m_sidebar; }
    WorkspaceQuickSearchService& quickSearch() const { return *m_quickSearch; }
    WorkspaceShortcuts& shortcuts() const { return *m_shortcuts; }
    SidebarController& sidebarController() { return m_sidebarController; }
    WorkspaceDisplaySettings& displaySettings() const { return *m_display; }
    WorkspaceDrawerHost& drawer() const { return *m_drawer; }
    WorkspaceBackupCommands& backupCommands() const;
    DataOperationProgressOverlay& progressOverlay() const { return *m_progressOverlay; }
    SyncAlertFlag& syncAlerts() const { return *m_syncAlerts; }
    DesktopLeftPaneToggleHandle& leftPaneHandle() const { return *m_leftPaneHandle; }
    QuickSearchOverlay& quickSearchBar() const { return *m_quickSearchBar; }
    ConversationKanbanViewStateController& kanbanViewState() const { return *m_kanbanViewState; }
    ConversationKanbanBoardController& kanbanBoardController() { return m_kanbanBoardController; }
    // The board over the workspace while it is shown, else null.
    KanbanBoardFrame* kanbanFrame() const { return m_kanbanFrame; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // WorkspaceScreenHost
    bool isScreenShown() const override;
    bool isWideLayout() const override;
    void afterNextFrame(std::function<void()> step) override;
    void focusMainScope() override;
    void focusQuickSearchField() override;

    void buildPane(AppScope& app, WorkspaceScope& workspace);
    void buildSidebarServices(AppScope& app, WorkspaceScope& workspace);
    void buildDrawer(AppScope& app, WorkspaceScope& workspace);
    WorkspaceSidebarInputs sidebarInputs() const;
    WorkspacePaneInputs paneInputs() const;
    // Places the views for the current width, left pane and narrow-layout choice.
    void placeViews();
    void placeSidebar(const QRect& area);
    // The pane, the sidebar and the left pane follow the display settings.
    void applyDisplaySettings();
    // The legal gate and the user's cloud and account commands over the scopes' services.
    void buildCloudCommands(AppScope& app, WorkspaceScope& workspace);
    // The backup and import commands with their progress overlay, over the other views.
    void buildDataOperations(AppScope& app, WorkspaceScope& workspace);
    void syncNow();
    // Moves the workspace to the project, saving and restoring the view states around it.
    void showProject(ProjectRepository& projects, const QString& projectId);
    void rememberFocus(QWidget* now);
    // Makes the board's frame while the board is shown and drops it when it is not.
    // Hides a view and deletes it after the current event, which it may be handling.
    void retire(QWidget* view);
    void placeKanbanBoard();
    KanbanViewShortcutCallbacks kanbanShortcutCallbacks();
    // Shows notepad mode's screen while it is active; false when the workspace is to be placed.
    bool placeNotepadMode();
    void buildNotepadScreen(WorkspaceScope& workspace);
    void reportCommandFailure(const QString& what);

    WorkspaceScope& m_workspace;
    AppScope& m_app;
    // For the commands that replace the local library (a backup import, the cloud copy).
    std::function<void()> m_reloadLocalData;
    // The shown theme, for what the screen opens over itself.
    AppThemeData m_theme;
    AppToastController& m_toasts;
    // The same toasts as the commands report through.
    std::unique_ptr<AppCommandToasts> m_commandToasts;
    PreferenceStore& m_preferences;
    // Read before the views exist, so that their first frame shows the stored settings.
    std::unique_ptr<WorkspaceDisplaySettings> m_display;
    ConversationEditorService& m_editor;
    WorkspaceSearchService& m_search;
    WorkspacePaneController m_paneController;
    // Kept here so that the sidebar's groups, view state and reveals outlive the sidebar.
    SidebarController m_sidebarController;
    SidebarProjectPickerController m_projectPickerController;
    ConversationStatusFilterPickerController m_statusFilterPickerController;
    ConversationStatusFilterPickerController m_notepadStatusFilterPickerController;
    NewTaskCreationBehaviorResolver m_newTaskResolver;
    // Where the version history and the sidebar copy plain text.
    QtPlainTextClipboard m_plainClipboard;
    std::unique_ptr<WorkspaceViewPreferencesStore> m_viewStore;
    std::unique_ptr<WorkspaceViewStateController> m_viewState;
    std::unique_ptr<ConversationKanbanViewPreferencesStore> m_kanbanStore;
    std::unique_ptr<ConversationKanbanViewStateController> m_kanbanViewState;
    ConversationKanbanBoardController m_kanbanBoardController;
    std::unique_ptr<WorkspaceQuickSearchService> m_quickSearch;
    std::unique_ptr<WorkspaceSearchHighlightService> m_searchHighlights;
    // Notepad mode's tabs live as long as the screen, across every entry and exit.
    std::unique_ptr<NotepadModePreferencesStore> m_notepadStore;
    std::unique_ptr<NotepadModeController> m_notepad;
    std::unique_ptr<NotepadModeScreenController> m_notepadScreenController;
    std::unique_ptr<WorkspaceScreenController> m_controller;
    std::unique_ptr<WorkspaceShortcuts> m_shortcuts;
    std::unique_ptr<WorkspaceNotepadShortcuts> m_notepadShortcuts;
    // What every sidebar the screen shows is made with; a changed header placement makes a new
    // one.
    std::unique_ptr<WorkspaceSidebarServices> m_sidebarServices;
    WorkspaceSidebar* m_sidebar = nullptr;
    WorkspacePane* m_pane = nullptr;
    DesktopLeftPaneToggleHandle* m_leftPaneHandle = nullptr;
    CircularProgressIndicator* m_loading = nullptr;
    SnapshotFade* m_narrowFade = nullptr;
    QuickSearchOverlay* m_quickSearchBar = nullptr;
    NotepadModeEntryButton* m_notepadEntry = nullptr;
    // Shown while the presentation mode is notepad; made anew on every entry.
    QPointer<NotepadModeScreen> m_notepadScreen;
    WorkspaceShortcutsOverlay* m_shortcutsOverlay = nullptr;
    KanbanBoardFrame* m_kanbanFrame = nullptr;
    // Retired views not deleted yet: the screen deletes them before the services they use.
    std::vector<QPointer<QWidget>> m_retiredViews;
    std::unique_ptr<WorkspaceDrawerHost> m_drawer;
    std::unique_ptr<WorkspaceCloudCommands> m_cloudCommands;
    // Whether the drawer offers "Sync alerts" (the cloud commands' flag).
    SyncAlertFlag* m_syncAlerts = nullptr;
    // The sync banner at the top and the sync alerts page.
    std::unique_ptr<WorkspaceSyncNotices> m_syncNotices;
    std::unique_ptr<WorkspaceDataOperations> m_dataOperations;
    // Over everything the screen shows while a backup or an import runs (the data operations').
    DataOperationProgressOverlay* m_progressOverlay = nullptr;
    // The view of the screen that had the keyboard focus last, which gets it back.
    QPointer<QWidget> m_lastFocus;
    // What the narrow layout showed last: the pane, or the task list.
    std::optional<bool> m_narrowShowsPane;
    // Opens the prompt of the task the screen started on once its first frame is out.
    std::unique_ptr<AfterFirstFrameStep> m_openHeldPrompt;
};

} // namespace vellora
