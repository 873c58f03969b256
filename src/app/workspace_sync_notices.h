#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace vellora {

class AppCommandToasts;
class DataOperationProgressOverlay;
class SyncAlertFlag;
class SyncBannerCard;
class WorkspaceLibraryResolution;
class WorkspaceScope;
struct AppThemeData;

// What the workspace's sync notices show and act on; all outlive the notices.
struct WorkspaceSyncNoticeServices
{
    // The banner lies over it; the alerts page is pushed from it.
    QWidget& screen;
    WorkspaceScope& workspace;
    AppCommandToasts& toasts;
    // The screen's shown theme, read whenever a banner or the page is made.
    const AppThemeData& theme;
    // Where the paused-sync banner's action leads.
    WorkspaceLibraryResolution& libraryResolution;
    // Whether the drawer offers "Sync alerts"; checked again once the page closes.
    SyncAlertFlag& alerts;
    // The overlay over everything while a backup or an import runs; none before it is made.
    std::function<DataOperationProgressOverlay*()> progressOverlay;
};

// What the workspace shows of sync trouble: the banner at the top that the library's access and
// the last run call for (paused sync, a library bound to another account's history), placed
// again whenever either changes, and the sync alerts page the drawer opens.
class WorkspaceSyncNotices final : public QObject
{
    Q_OBJECT

public:
    explicit WorkspaceSyncNotices(WorkspaceSyncNoticeServices services);
    ~WorkspaceSyncNotices() override;

    // Shows the banner called for, or none; over the views, under the progress overlay.
    void placeBanner();
    // The screen was resized.
    void fitBanner();
    void setTheme(const AppThemeData& theme);
    // Pushes the sync alerts page.
    void openAlerts();

private:
    WorkspaceSyncNoticeServices m_services;
    // A child of the screen while a banner is called for.
    SyncBannerCard* m_banner = nullptr;
};

} // namespace vellora
