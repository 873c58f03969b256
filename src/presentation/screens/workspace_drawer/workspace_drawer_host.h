#pragma once

#include "presentation/screens/workspace_drawer/app_directories_drawer_content.h"
#include "presentation/screens/workspace_drawer/drawer_menu_selector_controller.h"
#include "presentation/screens/workspace_drawer/drawer_project_commands.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace vellora {

class AppBackgroundImageSelection;
class AppThemeSelection;
class Clock;
class CommandToasts;
class ConversationEditorService;
class NavigationDrawerLayer;
class ProjectRepository;
class StatusColorSettingsController;
class UpdateCheckCommand;
class UpdateService;
class WorkspaceDisplaySettings;
struct AppThemeData;

struct WorkspaceDrawerHostServices
{
    QWidget& screen;
    CommandToasts& toasts;
    AppThemeSelection& themes;
    AppBackgroundImageSelection& backgrounds;
    StatusColorSettingsController& statusColors;
    UpdateService& updates;
    ProjectRepository& projects;
    ConversationEditorService& editor;
    WorkspaceDisplaySettings& display;
    Clock& clock;
    std::function<const AppThemeData&()> theme;
    AppDirectoriesDrawerContent::Lister listDirectories;
    std::function<void()> backupData;
    std::function<void()> importBackup;
    std::function<void()> syncNow;
    std::function<void()> openSyncAccount{};
    std::function<void()> requestAccountDeletion{};
    std::function<QWidget*()> makeSyncNowBadge;
    // Told each time the drawer opens.
    std::function<void()> opened;
    std::function<bool()> hasSyncAlerts;
    std::function<void()> openSyncAlerts;
    // Forgetting a deleted previous project and moving to another project.
    DrawerProjectScreen projectScreen;
};

// The screen's end drawer and what stays when it is closed: the theme and background selector
// handles, the update check and the project commands. Opening builds a new drawer over the
// screen; closing discards it.
class WorkspaceDrawerHost final : public QObject
{
    Q_OBJECT

public:
    explicit WorkspaceDrawerHost(WorkspaceDrawerHostServices services, QObject* parent = nullptr);
    ~WorkspaceDrawerHost() override;

    void open();
    // The open drawer shows or hides "Sync alerts" anew.
    void updateSyncAlerts();
    // The open drawer takes the screen's theme now, not at its next opening.
    void updateTheme();
    void close();
    bool isOpen() const;
    NavigationDrawerLayer* layer() const;
    // The shortcuts: the drawer opens first when it is closed.
    void openThemeMenu();
    void openBackgroundImageMenu();

    DrawerMenuSelectorController& themeSelector() { return m_themeSelector; }
    DrawerMenuSelectorController& backgroundSelector() { return m_backgroundSelector; }

private:
    void openMenu(DrawerMenuSelectorController& selector);
    void openStatusColors();

    WorkspaceDrawerHostServices m_services;
    DrawerMenuSelectorController m_themeSelector;
    DrawerMenuSelectorController m_backgroundSelector;
    std::unique_ptr<UpdateCheckCommand> m_updateCheck;
    std::unique_ptr<EditorProjectOperations> m_projectOperations;
    std::unique_ptr<DrawerProjectFlows> m_projectFlows;
    std::unique_ptr<DrawerProjectCommands> m_projectCommands;
    QPointer<NavigationDrawerLayer> m_layer;
};

} // namespace vellora
