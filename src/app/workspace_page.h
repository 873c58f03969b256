#pragma once

#include "core/app_lifecycle_state.h"
#include "infrastructure/clipboard/qt_clipboard.h"
#include "presentation/screens/workspace_drawer/workspace_display_settings.h"
#include "presentation/screens/workspace_pane/workspace_pane.h"
#include "presentation/screens/workspace_pane/workspace_pane_controller.h"
#include "presentation/screens/workspace_sidebar/new_task_dialog_creation_behavior.h"
#include "presentation/screens/workspace_sidebar/sidebar_controller.h"
#include "presentation/screens/workspace_sidebar/sidebar_project_picker_controller.h"
#include "presentation/screens/workspace_sidebar/status_filter_picker_controller.h"
#include "presentation/theme/app_theme_data.h"

#include <QWidget>

#include <memory>

namespace vellora {

class AppScope;
class WorkspacePane;
class WorkspaceSidebar;
struct WorkspaceSidebarServices;
class WorkspaceQuickSearchService;
class WorkspaceScope;
class WorkspaceSearchHighlightService;
class WorkspaceShortcuts;
class WorkspaceShortcutsOverlay;
class WorkspaceViewPreferencesStore;
class WorkspaceViewStateController;
class WorkspaceDrawerHost;
class ConversationEditorService;
class ConversationRepository;
class PreferenceStore;
class ProjectRepository;
class AppToastController;
class WorkspaceSearchService;

// The workspace while its full screen is being built: the sidebar beside the selected task's pane
// on the open library. It owns find-in-view and full-text highlighting for its views, the pane's
// and the sidebar's controllers and the saved view state of every project: it opens the project
// selected last with the task, prompt, offsets, composer size and groups saved for it (else the
// latest task), saves them whenever the program leaves the foreground or the user switches
// projects, and shows the saved state of the project switched to.
class WorkspacePage final : public QWidget
{
    Q_OBJECT

public:
    WorkspacePage(AppScope& app, WorkspaceScope& workspace, const AppThemeData& theme,
                  QWidget* parent = nullptr);
    ~WorkspacePage() override;

    void setTheme(const AppThemeData& theme);
    // Leaving the foreground or quitting: the pane's state is saved at once.
    void didChangeAppLifecycleState(AppLifecycleState state);
    WorkspacePaneController& paneController() { return m_paneController; }
    WorkspacePane& pane() const { return *m_pane; }
    WorkspaceSidebar& sidebar() const { return *m_sidebar; }
    WorkspaceQuickSearchService& quickSearch() const { return *m_quickSearch; }
    WorkspaceShortcuts& shortcuts() const { return *m_shortcuts; }
    SidebarController& sidebarController() { return m_sidebarController; }
    WorkspaceDisplaySettings& displaySettings() const { return *m_display; }
    WorkspaceDrawerHost& drawer() const { return *m_drawer; }

private:
    void openSavedOrLatestTask();
    void rememberPromptTarget(PromptTarget target);
    void saveViewState();
    // The saved state of a project's scope, when there is one: the sidebar's groups and offset,
    // its status filter in the search, the task and prompt it showed and the pane's look.
    void restoreProjectViewState(const std::optional<QString>& projectId);
    void restorePaneSelection(const std::optional<QString>& projectId,
                              const WorkspacePaneViewState& pane);
    void rememberPreviousProjectSelection(const std::optional<QString>& projectId);
    // The pane, the sidebar and the left pane's width follow the display settings.
    void applyDisplaySettings();
    void syncNow();
    // Moves the workspace to the project, saving and restoring the view states around it.
    void showProject(ProjectRepository& projects, const QString& projectId);

    // The shown theme, for what the page opens over itself.
    AppThemeData m_theme;
    AppToastController& m_toasts;
    PreferenceStore& m_preferences;
    // Read before the views exist, so that their first frame shows the stored settings.
    std::unique_ptr<WorkspaceDisplaySettings> m_display;
    WorkspacePaneInputs m_paneInputs;
    ConversationEditorService& m_editor;
    WorkspaceSearchService& m_search;
    ConversationRepository& m_conversations;
    WorkspacePaneController m_paneController;
    // Kept here so that the sidebar's groups, view state and reveals outlive the sidebar.
    SidebarController m_sidebarController;
    SidebarProjectPickerController m_projectPickerController;
    ConversationStatusFilterPickerController m_statusFilterPickerController;
    NewTaskCreationBehaviorResolver m_newTaskResolver;
    // The project the previous-project shortcut returns to; none: all projects.
    std::optional<QString> m_previousProjectSelection;
    // Where the version history and the sidebar copy plain text.
    QtPlainTextClipboard m_plainClipboard;
    std::unique_ptr<WorkspaceViewPreferencesStore> m_viewStore;
    std::unique_ptr<WorkspaceViewStateController> m_viewState;
    std::unique_ptr<WorkspaceQuickSearchService> m_quickSearch;
    std::unique_ptr<WorkspaceSearchHighlightService> m_searchHighlights;
    std::unique_ptr<WorkspaceShortcuts> m_shortcuts;
    // What every sidebar the page shows is made with; a changed header placement makes a new one.
    std::unique_ptr<WorkspaceSidebarServices> m_sidebarServices;
    WorkspaceSidebar* m_sidebar = nullptr;
    WorkspacePane* m_pane = nullptr;
    WorkspaceShortcutsOverlay* m_shortcutsOverlay = nullptr;
    std::unique_ptr<WorkspaceDrawerHost> m_drawer;
};

} // namespace vellora
