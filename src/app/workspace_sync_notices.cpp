/*
 * Shows at most one sync banner over the workspace screen and opens the sync alerts page. The
 * constructor sends each library access or sync resolution change to placeBanner, which works out
 * the banner kind from both states and makes a new card only when the kind changes. fitBanner and
 * setTheme act only on a card that exists. openAlerts pushes a conflicts screen through the page
 * navigator and refreshes the alert flag once that page finishes.
 */
#include "workspace_sync_notices.h"

#include "storage_scope.h"
#include "sync_account_pages.h"
#include "workspace_scope.h"

#include "application/services/failed_sync_change_service.h"
#include "application/services/library_access_controller.h"
#include "application/services/sync_conflict_service.h"
#include "application/sync_orchestration/sync_resolution_state_controller.h"
#include "core/utils/future_watch.h"
#include "presentation/screens/sync_alerts/sync_conflicts_screen.h"
#include "presentation/screens/workspace_screen/data_operation_progress_overlay.h"
#include "presentation/screens/workspace_screen/sync_banner_card.h"
#include "presentation/screens/workspace_screen/workspace_library_resolution.h"
#include "presentation/screens/workspace_screen/workspace_sync_status.h"
#include "presentation/widgets/app_page_navigator.h"

#include <QPointer>

#include <utility>

namespace vellora {

WorkspaceSyncNotices::WorkspaceSyncNotices(WorkspaceSyncNoticeServices services)
    : m_services(std::move(services))
{
    StorageScope& storage = m_services.workspace.storage();
    // These connections use this object as context, so they end when it is destroyed.
    connect(&storage.libraryAccess(), &LibraryAccessController::changed, this,
            &WorkspaceSyncNotices::placeBanner);
    connect(&storage.syncResolutionState(), &SyncResolutionStateController::changed, this,
            &WorkspaceSyncNotices::placeBanner);
}

WorkspaceSyncNotices::~WorkspaceSyncNotices() = default;

void WorkspaceSyncNotices::placeBanner()
{
    QWidget& screen = m_services.screen;
    StorageScope& storage = m_services.workspace.storage();
    const WorkspaceSyncBanner kind = workspaceSyncBannerFor(storage.libraryAccess().state().status,
                                                            storage.syncResolutionState().state());
    // The card's action captures its kind, so a different kind needs a new card; a card of the
    // same kind is kept.
    if (m_banner && m_banner->kind() != kind) {
        delete m_banner;
        m_banner = nullptr;
    }
    // When no banner is called for, the old card has already been deleted above, so nothing stays
    // on screen.
    if (kind == WorkspaceSyncBanner::none)
        return;
    if (!m_banner) {
        m_banner = new SyncBannerCard(kind, m_services.theme, &screen);
        // The captured kind picks the action: the account screen for account history, and the
        // paused resolution for any other kind.
        connect(m_banner, &SyncBannerCard::actionRequested, this, [this, kind] {
            if (kind == WorkspaceSyncBanner::accountHistory)
                openSyncAccountScreen(m_services.screen, m_services.workspace.storage(),
                                      SyncAccountInitialMode::reviewLibraryBinding);
            else
                m_services.libraryResolution.openPausedResolution();
        });
        // Only a new card is shown here; a kept card is already visible.
        m_banner->show();
    }
    // The card is placed again on every call, including when it is kept, to follow the screen's
    // current rect.
    m_banner->placeIn(screen.rect());
    // Over the views, under the progress overlay.
    m_banner->raise();
    DataOperationProgressOverlay* overlay = m_services.progressOverlay();
    // The overlay is raised again only if it exists and has a label; otherwise the banner stays on
    // top.
    if (overlay && overlay->label())
        overlay->raise();
}

void WorkspaceSyncNotices::fitBanner()
{
    if (m_banner)
        m_banner->placeIn(m_services.screen.rect());
}

void WorkspaceSyncNotices::setTheme(const AppThemeData& theme)
{
    if (m_banner)
        m_banner->setTheme(theme);
}

void WorkspaceSyncNotices::openAlerts()
{
    AppPageNavigator* pages = AppPageNavigator::of(&m_services.screen);
    // Without a navigator above the screen, no page opens.
    if (!pages)
        return;
    SyncConflictService& conflicts = m_services.workspace.syncConflicts();
    FailedSyncChangeService& failed = m_services.workspace.failedSyncChanges();
    // The page's callbacks hold the services by reference, and those outlive the notices.
    auto* screen = new SyncConflictsScreen(
        {
            .list = [&conflicts] { return conflicts.listUnresolvedConflicts(); },
            .acknowledge =
                [&conflicts](const ConflictStagingEntry& entry) {
                    conflicts.acknowledgeConflict(entry);
                },
            .open =
                [&conflicts](const ConflictStagingEntry& entry) {
                    return conflicts.openAffectedItem(entry);
                },
            .toasts = m_services.toasts,
            .listFailedChanges = [&failed] { return failed.listFailedChanges(); },
            .retryFailedChange =
                [&failed](const FailedSyncChange& change) { failed.retry(change); },
            .dropFailedChange = [&failed](const FailedSyncChange& change) { failed.drop(change); },
        },
        m_services.theme);
    // The QPointer lets a close request do nothing once the navigator has been destroyed.
    const QPointer<AppPageNavigator> navigator(pages);
    // The screen itself is the context, so this connection ends when the page is deleted.
    connect(screen, &SyncConflictsScreen::closeRequested, screen, [navigator, screen] {
        if (navigator)
            navigator->maybePop(screen);
    });
    // Once closed, the drawer's entry goes when every alert was acknowledged.
    whenFinished(this, pages->push(screen),
                 [alerts = &m_services.alerts](const QFuture<QVariant>&) { alerts->refresh(); });
    screen->setFocus();
}

} // namespace vellora
