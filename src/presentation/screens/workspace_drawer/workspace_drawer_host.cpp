/*
 * Owns the workspace drawer's long-lived parts and builds a fresh NavigationDrawerLayer each time
 * the drawer opens. The constructor makes the update check, the project operations and the dialog
 * flows, then the project commands that use them. open() hands the new layer the selector
 * controllers, the services and lambdas that call back into this host. m_layer is a QPointer, so
 * it reads null once the layer is destroyed, and isOpen then reports false. The menu shortcuts
 * open the drawer first and reach the selector on the next event-loop turn.
 */
#include "presentation/screens/workspace_drawer/workspace_drawer_host.h"

#include "core/utils/future_watch.h"
#include "presentation/screens/legal_documents/legal_documents_flows.h"
#include "presentation/screens/workspace_drawer/update_check_command.h"
#include "presentation/screens/workspace_drawer/workspace_navigation_drawer.h"
#include "presentation/screens/workspace_pane/project_flows.h"
#include "presentation/status_colors/status_color_settings_screen.h"
#include "presentation/widgets/app_page_navigator.h"

#include <QTimer>
#include <QWidget>

namespace vellora {

namespace {

// The rename and deletion dialogs over the screen.
class ScreenProjectFlows final : public DrawerProjectFlows
{
public:
    ScreenProjectFlows(QWidget& screen, std::function<const AppThemeData&()> theme)
        : m_screen(screen)
        , m_theme(std::move(theme))
    {}

    // Runs the rename dialog and, with the screen as the continuation's context, reduces its
    // answer to the project id and the new name. An empty outer result and an empty request both
    // become none.
    QFuture<std::optional<ProjectRenameChoice>>
    askRename(const std::optional<QString>& initialProjectId,
              const std::vector<Project>& projects) override
    {
        return continueOn(&m_screen, showProjectRenameFlow(m_screen, initialProjectId, projects),
                          [](QFuture<std::optional<ProjectRenameRequest>> answered)
                              -> std::optional<ProjectRenameChoice> {
                              const auto request =
                                  resultOf(std::move(answered)).value_or(std::nullopt);
                              if (!request)
                                  return std::nullopt;
                              return ProjectRenameChoice{request->project.id, request->newName};
                          });
    }
    // The theme is fetched at each call, so the deletion dialog uses the current theme rather than
    // the one from construction.
    QFuture<std::optional<Project>> askDeletion(const std::vector<Project>& projects) override
    {
        return showProjectDeletionFlow(m_screen, projects, m_theme());
    }

private:
    QWidget& m_screen;
    std::function<const AppThemeData&()> m_theme;
};

} // namespace

WorkspaceDrawerHost::WorkspaceDrawerHost(WorkspaceDrawerHostServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    // This build's update service installs nothing itself: a found release is the banner's.
    , m_updateCheck(std::make_unique<UpdateCheckCommand>(m_services.updates, m_services.toasts,
                                                         UpdateCheckCommand::Options{}))
    , m_projectOperations(
          std::make_unique<EditorProjectOperations>(m_services.projects, m_services.editor))
    , m_projectFlows(std::make_unique<ScreenProjectFlows>(m_services.screen, m_services.theme))
{
    // A copy of the caller's screen callbacks with isShown replaced. The QPointer makes it report
    // false, rather than touch the widget, once the screen is destroyed.
    DrawerProjectScreen screen = m_services.projectScreen;
    screen.isShown = [shown = QPointer<QWidget>(&m_services.screen)] {
        return shown && shown->isVisible();
    };
    // Made in the body because it needs the adjusted screen. The operations and flows it
    // references are declared before it, so they are destroyed after it.
    m_projectCommands = std::make_unique<DrawerProjectCommands>(
        *m_projectOperations, *m_projectFlows, m_services.toasts, std::move(screen));
}

WorkspaceDrawerHost::~WorkspaceDrawerHost()
{
    // The layer's callbacks capture this host, so the layer is deleted together with the host. If
    // the layer is already gone, the QPointer is null and delete does nothing.
    delete m_layer;
}

bool WorkspaceDrawerHost::isOpen() const
{
    return m_layer != nullptr;
}

NavigationDrawerLayer* WorkspaceDrawerHost::layer() const
{
    return m_layer;
}

void WorkspaceDrawerHost::updateSyncAlerts()
{
    if (m_layer)
        m_layer->drawer().updateSyncAlerts();
}

void WorkspaceDrawerHost::updateTheme()
{
    if (m_layer)
        m_layer->drawer().setTheme(m_services.theme());
}

void WorkspaceDrawerHost::open()
{
    // A second open while a layer exists is ignored, so at most one drawer is built at a time.
    if (m_layer)
        return;
    // The opened hook runs before the layer is built.
    if (m_services.opened)
        m_services.opened();
    QWidget& screen = m_services.screen;
    // offersLeftPaneWidth is asked while the drawer builds its rows: a window narrower than 980
    // pixels gets no left-pane row. The lambdas reach back into this host for project commands,
    // the update check and status colours.
    m_layer = new NavigationDrawerLayer(
        WorkspaceNavigationDrawerInputs{
            .themeSelector = m_themeSelector,
            .backgroundSelector = m_backgroundSelector,
            .themes = m_services.themes,
            .backgrounds = m_services.backgrounds,
            .display = m_services.display,
            .clock = m_services.clock,
            .listDirectories = m_services.listDirectories,
            .offersLeftPaneWidth = [&screen] { return screen.window()->width() >= 980; },
            .renameProject = [this] { m_projectCommands->renameProject(); },
            .deleteProject = [this] { m_projectCommands->deleteProject(); },
            .openSyncAccount = m_services.openSyncAccount,
            .backupData = m_services.backupData,
            .importBackup = m_services.importBackup,
            .syncNow = m_services.syncNow,
            .makeSyncNowBadge = m_services.makeSyncNowBadge,
            .checkForUpdates = [this] { m_updateCheck->run(); },
            .hasSyncAlerts = m_services.hasSyncAlerts,
            .openSyncAlerts = m_services.openSyncAlerts,
            .openStatusColors = [this] { openStatusColors(); },
            .openLegalDocuments =
                [this](LegalDocumentTab tab) { showLegalDocumentsScreen(m_services.screen, tab); },
            .requestAccountDeletion = m_services.requestAccountDeletion,
        },
        m_services.theme(), screen);
}

void WorkspaceDrawerHost::close()
{
    if (m_layer)
        m_layer->close();
}

void WorkspaceDrawerHost::openThemeMenu()
{
    openMenu(m_themeSelector);
}

void WorkspaceDrawerHost::openBackgroundImageMenu()
{
    openMenu(m_backgroundSelector);
}

void WorkspaceDrawerHost::openMenu(DrawerMenuSelectorController& selector)
{
    // Already open: the selector opens its menu directly.
    if (m_layer)
        return selector.openMenu();
    open();
    // After the drawer's first frame; a row not attached yet takes the request when it does.
    QTimer::singleShot(0, this, [this, &selector] {
        // Skipped if the screen was hidden in the meantime. The timer's context is the host, so it
        // never fires after the host is gone.
        if (m_services.screen.isVisible())
            selector.openMenu();
    });
}

void WorkspaceDrawerHost::openStatusColors()
{
    AppPageNavigator* pages = AppPageNavigator::of(&m_services.screen);
    // Without a page navigator above the screen, nothing opens.
    if (!pages)
        return;
    auto* page = new StatusColorSettingsScreen(m_services.statusColors, m_services.theme());
    // The page is the connection's context and the navigator is held in a QPointer, so a close
    // request after either is gone does nothing.
    QObject::connect(page, &StatusColorSettingsScreen::closeRequested, page,
                     [pages = QPointer<AppPageNavigator>(pages), page] {
                         if (pages)
                             pages->maybePop(page);
                     });
    pages->push(page);
}

} // namespace vellora
