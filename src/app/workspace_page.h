#pragma once

#include "core/app_lifecycle_state.h"
#include "infrastructure/clipboard/qt_clipboard.h"
#include "presentation/screens/workspace_pane/workspace_pane.h"
#include "presentation/screens/workspace_pane/workspace_pane_controller.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar_quick_action_controller.h"
#include "presentation/theme/app_theme_data.h"

#include <QWidget>

#include <memory>

namespace vellora {

class AppScope;
class WorkspacePane;
class WorkspaceSidebar;
class WorkspaceQuickSearchService;
class WorkspaceScope;
class WorkspaceSearchHighlightService;
class WorkspaceShortcuts;
class WorkspaceShortcutsOverlay;
class WorkspaceViewPreferencesStore;
class WorkspaceViewStateController;
class ConversationEditorService;
class ConversationRepository;
class PreferenceStore;

// The workspace while its full screen is being built: the sidebar's task list beside the
// selected task's pane on the open library. It owns find-in-view and full-text highlighting for its
// views, the pane's controller and the saved view state: it opens the task, prompt, offset and
// composer size saved last (else the latest task) and the sidebar's groups and offset, and saves
// them again whenever the program leaves the foreground.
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

private:
    void openSavedOrLatestTask(ConversationRepository& conversations);
    void restoreSidebar();
    void rememberPromptTarget(PromptTarget target);
    void saveViewState();

    // The shown theme, for what the page opens over itself.
    AppThemeData m_theme;
    PreferenceStore& m_preferences;
    WorkspacePaneInputs m_paneInputs;
    ConversationEditorService& m_editor;
    WorkspacePaneController m_paneController;
    // Where the version history copies a version's text.
    QtPlainTextClipboard m_versionClipboard;
    std::unique_ptr<WorkspaceViewPreferencesStore> m_viewStore;
    std::unique_ptr<WorkspaceViewStateController> m_viewState;
    std::unique_ptr<WorkspaceQuickSearchService> m_quickSearch;
    std::unique_ptr<WorkspaceSearchHighlightService> m_searchHighlights;
    std::unique_ptr<WorkspaceShortcuts> m_shortcuts;
    // Kept here so that the sidebar's groups outlive the sidebar.
    WorkspaceSidebarQuickActionController m_quickActions;
    WorkspaceSidebar* m_sidebar = nullptr;
    WorkspacePane* m_pane = nullptr;
    WorkspaceShortcutsOverlay* m_shortcutsOverlay = nullptr;
};

} // namespace vellora
