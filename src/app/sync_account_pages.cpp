/*
 * Builds the sync account page from the storage scope's services plus the app scope's clock,
 * toasts and legal-acceptance controller, pushes it onto the window's page navigator, and hands
 * back a future that ends with the page. The page's own close request pops it, but only while the
 * navigator still exists.
 */
#include "app/sync_account_pages.h"

#include "app/app_scope.h"
#include "app/library_account_release.h"
#include "app/storage_scope.h"
#include "core/utils/future_watch.h"
#include "infrastructure/preferences/sync_device_id_provider.h"
#include "presentation/screens/sync_account/sync_account_screen.h"
#include "presentation/widgets/app_page_navigator.h"

#include <QPointer>

namespace vellora {

QFuture<void> openSyncAccountScreen(QWidget& context, StorageScope& storage,
                                    SyncAccountInitialMode initialMode)
{
    // Looks up the page stack for the widget's window; without one the page has nowhere to go, so
    // the returned future is already finished.
    AppPageNavigator* pages = AppPageNavigator::of(&context);
    if (!pages)
        return QtFuture::makeReadyFuture();
    AppScope& app = storage.app();
    auto* screen = new SyncAccountScreen(
        SyncAccountServices{.session = storage.authSessionManager(),
                            .binding = storage.librarySyncBinding(),
                            .deviceIds = storage.deviceIdProvider(),
                            .orchestrator = storage.syncOrchestrator(),
                            .access = &storage.libraryAccess(),
                            .resolution = &storage.syncResolutionState(),
                            .countUnsyncedChanges =
                                [&storage] {
                                    // Counted each time the screen asks, through a reference
                                    // capture, so `storage` must outlive every call the screen
                                    // makes.
                                    return unsyncedLocalChangeCount(storage);
                                }},
        initialMode,
        SyncAccountScreenEnvironment{.clock = app.clock(),
                                     .toasts = app.commandToasts(),
                                     .logger = storage.logger(),
                                     .legalAcceptances = app.legalAcceptanceController(),
                                     .theme = pages->theme()});
    // A QPointer turns null when the navigator is destroyed, so a close request after that pops
    // nothing.
    const QPointer<AppPageNavigator> navigator(pages);
    // The screen is also the connection's context, so the slot goes away with the screen.
    QObject::connect(screen, &SyncAccountScreen::closeRequested, screen, [navigator, screen] {
        if (navigator)
            navigator->maybePop(screen);
    });
    // The page's result is not used: the empty continuation turns push's QFuture<QVariant> into
    // the void future returned here.
    return continueOn(&context, pages->push(screen), [](QFuture<QVariant>) {});
}

} // namespace vellora
