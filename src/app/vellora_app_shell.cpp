/*
 * Runs the storage stack in stages and shows one page at a time in a stacked widget. A worker
 * loads the storage layout, a storage scope is built over it, its database opens asynchronously,
 * and the library access state then picks the loading, error, locked or workspace page. A reload
 * or a backup swap tears everything down and rebuilds it on a queued call. m_scopeToken rises on
 * every build and teardown, so callbacks from a scope that is gone do nothing. Look changes flow
 * from the theme and picture controllers through the transition into every view, and a cross-fade
 * covers the switch.
 */
#include "vellora_app_shell.h"

#include "app_error_routing.h"
#include "app_pages.h"
#include "app_scope.h"
#include "app_toast_controller.h"
#include "app_toast_host.h"
#include "background/app_background_image_controller.h"
#include "background/app_themed_background.h"
#include "foreground_pull_lifecycle_bridge.h"
#include "library_account_release.h"
#include "post_import_restore_reset_trigger.h"
#include "presentation/screens/library_access/locked_library_screen.h"
#include "presentation/screens/workspace_screen/workspace_backup_commands.h"
#include "presentation/screens/workspace_screen/workspace_screen_controller.h"
#include "presentation/theme/app_theme_style.h"
#include "presentation/widgets/app_page_navigator.h"
#include "storage_scope.h"
#include "sync_account_pages.h"
#include "theme/app_theme_controller.h"
#include "theme/app_theme_cross_fade.h"
#include "theme/app_theme_transition.h"
#include "workspace_scope.h"

#include "presentation/widgets/update_notification_host.h"
#include "update_notification_binding.h"
#include "workspace_screen.h"

#include "application/services/app_data_backup_service.h"
#include "application/services/library_access_controller.h"
#include "application/services/local_library_wipe_services.h"
#include "core/logging/app_logger.h"
#include "core/utils/future_watch.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/preferences/workspace_view_preferences_store.h"
#include "infrastructure/storage/app_storage_exception.h"
#include "infrastructure/storage/qt_app_storage_manager.h"
#include "infrastructure/storage/qt_backup_archive_picker.h"

#include <QApplication>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vellora {

// Rethrows the stored error to sort it by type. An AppStorageException gives its own message, and
// any other std::exception gives its what() read as UTF-8. Anything else gives a fixed text.
QString bootstrapErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppStorageException& exception) {
        return exception.message();
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

// The initializer list follows the header's declaration order: the transition, then the stacked
// pages, then the backdrop, which takes both. The backdrop and the toast host start from the
// transition's target, which is the look selected at construction.
VelloraAppShell::VelloraAppShell(AppScope& app, StorageLayoutLoader loadStorageLayout,
                                 SyncEndpointsConfiguration sync, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_sync(std::move(sync))
    , m_themeTransition(new AppThemeTransition(app.clock(), selectedTheme(), this))
    , m_pages(new QStackedWidget(this))
    , m_backdrop(new AppThemedBackground(m_pages, m_themeTransition->target(), this))
{
    setObjectName(QStringLiteral("velloraAppShell"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_backdrop);
    // Above the pages, below the toasts.
    m_pageNavigator = new AppPageNavigator(*this);
    // The theme and the picture both feed the same handler, because a look combines the two.
    connect(&m_app.themeController(), &AppThemeController::changed, this,
            &VelloraAppShell::onLookSelectionChanged);
    connect(&m_app.backgroundImageController(), &AppBackgroundImageController::changed, this,
            &VelloraAppShell::onLookSelectionChanged);
    // Every target change, animated or not, reaches the views through showCurrentTheme.
    connect(m_themeTransition, &AppThemeTransition::targetChanged, this,
            &VelloraAppShell::showCurrentTheme);
    // Over the pages, and over the sheets of whatever window the shell is placed in.
    m_toastHost = new AppToastHost(m_app.toastController(), m_themeTransition->target(), this);
    // Created last: the fading previous look lies above the pages.
    m_themeFade = new AppThemeCrossFade(*this);
    // Each animation frame sets the old look's opacity from the transition, so the overlay fades
    // out at the transition's pace.
    connect(m_themeTransition, &AppThemeTransition::frame, m_themeFade,
            [this] { m_themeFade->setOpacity(m_themeTransition->previousLookOpacity()); });
    // Must run after m_themeFade exists, because showCurrentTheme ends by handing the fade the new
    // look. No workspace screen exists yet, so only the frame's own views take the theme.
    showCurrentTheme();

    // This is the first page, so showPage has no previous widget to delete.
    showPage(new AppLoadingScreen(m_pages), AppShellPage::loading);

    // Loaded once; every later storage scope reuses the layout.
    m_storageLayoutThread = std::make_unique<WorkerThread>(QStringLiteral("vellora-storage-root"));
    // The loader only starts the work on the given thread. The future is kept so its result, or
    // its exception, can be read when it finishes.
    m_storageLayoutFuture = loadStorageLayout(*m_storageLayoutThread);
    // The shell is the callback's context object.
    whenFinished(this, m_storageLayoutFuture,
                 [this](const QFuture<AppStorageLayout>&) { onStorageLayoutFinished(); });
}

VelloraAppShell::~VelloraAppShell()
{
    // Set before disposal, so a reloadLocalData or swapInImportedLibrary call made while scopes
    // are being disposed returns at once instead of queueing a rebuild.
    m_tearingDown = true;
    tearDownStorageScope();
}

const AppThemeData& VelloraAppShell::currentTheme() const
{
    return m_themeTransition->target();
}

AppThemeData VelloraAppShell::selectedTheme() const
{
    return withAppBackgroundImageSelection(m_app.themeController().materialTheme(),
                                           m_app.backgroundImageController().selectedAssetPath());
}

void VelloraAppShell::onLookSelectionChanged()
{
    const AppThemeData selected = selectedTheme();
    // Re-selecting the look already shown starts no fade and no animation.
    if (selected == m_themeTransition->target())
        return;
    // Taken before the new look goes on, which then shows through it as it fades.
    m_themeFade->coverWithShownLook();
    m_themeTransition->animateTo(selected);
}

void VelloraAppShell::showCurrentTheme()
{
    const AppThemeData& theme = m_themeTransition->target();
    // The theme goes onto the application only when it is a QApplication. The frame's own views
    // take it either way.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        applyAppTheme(*application, theme);
    m_backdrop->setTheme(theme);
    m_pageNavigator->setTheme(theme);
    m_toastHost->setTheme(theme);
    // The screen is a child of the update host, so while the screen pointer is set the host is
    // alive too.
    if (m_workspaceScreen) {
        m_workspaceScreen->setTheme(theme);
        m_updateHost->setTheme(&theme);
    }
    emit themeChanged();
    // After the views took the theme: the look the fade ends on.
    m_themeFade->takeNewLook();
}

void VelloraAppShell::didChangeAppLifecycleState(AppLifecycleState state)
{
    // Each receiver exists only on some pages. The sync triggers exist only when the workspace has
    // a sync orchestrator.
    if (m_workspaceScope)
        m_workspaceScope->didChangeAppLifecycleState(state);
    if (m_workspaceScreen) {
        m_workspaceScreen->didChangeAppLifecycleState(state);
        m_updateBinding->setLifecycleState(state);
    }
    if (m_syncTriggers)
        m_syncTriggers->bridge().didChangeAppLifecycleState(state);
}

WorkspaceScreen* VelloraAppShell::workspaceScreen() const
{
    return m_workspaceScreen;
}

QWidget* VelloraAppShell::currentPageWidget() const
{
    return m_currentPageWidget;
}

void VelloraAppShell::reloadLocalData()
{
    // Once teardown has begun, the generations stay as they are.
    if (m_tearingDown)
        return;
    // Both generations rise on every call, even when no rebuild follows. For example, two calls
    // before the event loop turns raise each counter by two but queue one rebuild, and that
    // rebuild reads the latest values.
    ++m_storageGeneration;
    ++m_restoreResetGeneration;
    // With no layout yet, or a layout that failed to load, nothing is rebuilt. A reload already
    // queued absorbs this call.
    if (m_rebuildPending || !m_layout)
        return;
    m_rebuildPending = true;
    // Queued: the caller is usually a view inside the scope about to be disposed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first, so a reload requested during the rebuild can queue another one.
            m_rebuildPending = false;
            if (m_tearingDown)
                return;
            // The rebuilt workspace reopens on the saved view state, which the switches and the
            // lifecycle write: a task made since then would be lost from the selection, and the
            // next keys would go into the prompt of the task shown before it.
            if (m_workspaceScreen)
                m_workspaceScreen->controller().persistWorkspaceViewStateBestEffort();
            // Teardown before rebuild: the new scope takes the raised generation, and old views
            // never see the new database.
            tearDownStorageScope();
            buildStorageScope();
        },
        Qt::QueuedConnection);
}

void VelloraAppShell::swapInImportedLibrary(const PreparedBackupImport& prepared)
{
    if (m_tearingDown)
        return; // the next start finds the marker and clears it
    ++m_storageGeneration;
    ++m_restoreResetGeneration;
    // Unlike reloadLocalData, this always queues, even over a pending rebuild. A reloadLocalData
    // that arrives meanwhile sees the flag and leaves the rebuild to this call.
    m_rebuildPending = true;
    QMetaObject::invokeMethod(
        this,
        [this, prepared] {
            m_rebuildPending = false;
            if (m_tearingDown)
                return;
            // Checkpoints only a database that is open. A failing checkpoint does not stop the
            // swap.
            if (m_storageScope && m_storageScope->database().isOpen()) {
                try {
                    m_storageScope->database().checkpoint();
                } catch (...) {
                    // Closing checkpoints too; the old library is set aside whole either way.
                }
            }
            // The scope and its views go before the folders move, so nothing keeps using the
            // database being replaced.
            tearDownStorageScope();
            AppToastController& toasts = m_app.toastController();
            try {
                // Only an AppStorageException is turned into a toast; the scope is then still
                // rebuilt over whatever library is in place.
                const AppDataImportResult result =
                    backup_import::swapInImportedLibrary(prepared, AppLogger::instance());
                // Reached only after a successful swap, so a failed import keeps the old library's
                // saved view.
                forgetWorkspaceViewOfReplacedLibrary();
                toasts.show(u"Imported "_s + result.archiveFileName + u'.',
                            AppToastController::defaultDurationMs, AppToastTone::success);
            } catch (const AppStorageException& error) {
                toasts.show(u"Unable to import backup: "_s + error.message(),
                            AppToastController::defaultDurationMs, AppToastTone::error);
            }
            // Checked after success and failure alike. A stranded library means the root holds no
            // library to open.
            if (backup_import::holdsStrandedLibrary(prepared.workingFolderPath,
                                                    prepared.appRootPath)) {
                // The old library could not be put back: it stays in the working folder for
                // the next start to put back, and no library is opened over the empty root.
                AppLogger::instance().error(
                    u"kept the previous library in the backup import working folder"_s,
                    LogCategory::storage,
                    {{u"appRootPath"_s, prepared.appRootPath},
                     {u"workingFolderPath"_s, prepared.workingFolderPath}});
                showError(std::make_exception_ptr(AppStorageException(
                    u"The previous library could not be put back after a failed import. "
                    u"Restart Vellora to restore it."_s)));
                // No scope is built, so the error page stays until the next start.
                return;
            }
            // Created at the first import and kept for later ones.
            if (!m_cleanupThread)
                m_cleanupThread = std::make_unique<WorkerThread>(u"vellora-import-cleanup"_s);
            // The lambda copies both paths, so the deletion does not depend on the prepared import
            // outliving this call.
            m_cleanupThread->submit(
                [folder = prepared.workingFolderPath, root = prepared.appRootPath] {
                    backup_import::removeWorkingFolder(folder, root);
                });
            // Runs whether or not the swap succeeded, over the library now at the root.
            buildStorageScope();
        },
        Qt::QueuedConnection);
}

void VelloraAppShell::forgetWorkspaceViewOfReplacedLibrary()
{
    // The saved view state belongs to the library that was replaced: its project filter (as a
    // rule the default project of a fresh install) would hide the imported tasks. The imported
    // library opens on all projects.
    try {
        // An empty bundle replaces the saved view state. A failed write is only logged, and the
        // import still counts as done.
        SharedPreferencesWorkspaceViewPreferencesStore(m_app.preferences())
            .write(WorkspaceViewStateBundle{});
    } catch (const WorkspaceViewStateWriteError& error) {
        AppLogger::instance().warning(u"workspace view state could not be reset after an import"_s,
                                      LogCategory::storage, {}, QString::fromUtf8(error.what()));
    }
}

void VelloraAppShell::onStorageLayoutFinished()
{
    // The load has finished by the time this runs, so its thread is stopped at once.
    m_storageLayoutThread.reset();
    try {
        // result() rethrows the loader's exception, which the catch below turns into the error
        // page.
        m_layout = m_storageLayoutFuture.result();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::instance().error(QStringLiteral("local storage could not be opened"),
                                    LogCategory::storage, {}, errorLogValue(error));
        showError(error);
        return;
    }
    // The layout is set only on success, and reloadLocalData needs it before it rebuilds anything.
    buildStorageScope();
}

void VelloraAppShell::buildStorageScope()
{
    // Taken before building, so even a failed build has a token that earlier open callbacks do not
    // match.
    const quint64 token = ++m_scopeToken;
    try {
        // Each scope is built with the current storage generation, so a reload or an import gives
        // it a new one.
        m_storageScope =
            std::make_unique<StorageScope>(m_app, *m_layout, m_storageGeneration, m_sync);
        m_storageScope->setBackupImportSwap(
            [this](const PreparedBackupImport& prepared) { swapInImportedLibrary(prepared); });
        // The pickers are built once and handed to every later scope, because they outlive any one
        // scope.
        if (!m_backupFolderPicker) {
            // A picker belongs to the page that asked for it and closes with it: an answer
            // must not arrive for a workspace that is gone (the library locked or reloaded).
            const auto currentPage = [this]() -> QWidget* {
                // With no page widget, the dialogs fall back to the shell as their parent.
                return m_currentPageWidget ? m_currentPageWidget.data() : this;
            };
            m_backupFolderPicker = std::make_unique<QtAppStorageManager>(currentPage);
            m_backupArchivePicker = std::make_unique<QtBackupArchivePicker>(currentPage);
        }
        m_storageScope->setBackupFolderPicker(m_backupFolderPicker.get());
        m_storageScope->setBackupArchivePicker(m_backupArchivePicker.get());
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::instance().error(QStringLiteral("storage scope could not be built"),
                                    LogCategory::app, {}, errorLogValue(error));
        showError(error);
        return;
    }
    // The library gets no statement before its open has finished; the loading page covers it.
    showPage(new AppLoadingScreen(m_pages), AppShellPage::loading);
    // The token travels with the callback, so an open that finishes after a teardown or rebuild is
    // ignored.
    whenFinished(this, m_storageScope->database().open(),
                 [this, token](const QFuture<void>&) { onDatabaseOpenFinished(token); });
}

void VelloraAppShell::onDatabaseOpenFinished(quint64 generationToken)
{
    // An open that finished for a scope that is gone by now.
    if (generationToken != m_scopeToken || !m_storageScope)
        return;
    try {
        // A failed open surfaces here as an exception and shows the error page instead of the
        // library.
        m_storageScope->database().waitForOpen();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLogger::instance().error(QStringLiteral("local database could not be opened"),
                                    LogCategory::storage, {}, errorLogValue(error));
        showError(error);
        return;
    }
    // From here the library's access state decides what the window shows.
    connect(&m_storageScope->libraryAccess(), &LibraryAccessController::changed, this,
            [this, generationToken] {
                if (generationToken == m_scopeToken && m_storageScope)
                    showLibraryAccess();
            });
    showLibraryAccess();
}

AppShellPage libraryAccessPageFor(LibraryAccessStatus status)
{
    // Both blocked statuses still open the workspace, as the header says; only the signed-out lock
    // gets its own page.
    switch (status) {
    case LibraryAccessStatus::loading:
        return AppShellPage::loading;
    case LibraryAccessStatus::unavailable:
        return AppShellPage::error;
    case LibraryAccessStatus::lockedSignedOut:
        return AppShellPage::locked;
    case LibraryAccessStatus::unboundAvailable:
    case LibraryAccessStatus::boundAvailable:
    case LibraryAccessStatus::blockedAccountMismatch:
    case LibraryAccessStatus::blockedLegacyConflict:
        return AppShellPage::workspace;
    }
    // Reached only for a value outside the listed statuses.
    return AppShellPage::error;
}

void VelloraAppShell::showLibraryAccess()
{
    const LibraryAccessState& state = m_storageScope->libraryAccess().state();
    const AppShellPage page = libraryAccessPageFor(state.status);
    switch (page) {
    case AppShellPage::loading:
        // Loading, locked and workspace are skipped when already shown, so repeated access changes
        // do not rebuild them. The error page is rebuilt each time, so it shows the latest error
        // text.
        if (m_currentPage != AppShellPage::loading)
            replaceWorkspace(new AppLoadingScreen(m_pages), AppShellPage::loading);
        return;
    case AppShellPage::error:
        replaceWorkspace(
            new AppBootstrapErrorScreen(
                state.error ? std::optional(state.error->text()) : std::nullopt, m_pages),
            AppShellPage::error);
        return;
    case AppShellPage::locked:
        if (m_currentPage != AppShellPage::locked)
            replaceWorkspace(makeLockedLibraryScreen(state), AppShellPage::locked);
        return;
    case AppShellPage::workspace:
        if (m_currentPage != AppShellPage::workspace)
            showWorkspace();
        return;
    }
}

void VelloraAppShell::replaceWorkspace(QWidget* page, AppShellPage kind)
{
    // Pages pushed over the workspace may use its services: they close with it.
    if (m_workspaceScope)
        m_pageNavigator->popAll();
    // showPage deletes the previous page, which is the update host with the workspace screen
    // inside it. The scope is reset only after that, so the views go before the services they use.
    showPage(page, kind);
    m_workspaceScope.reset();
}

QWidget* VelloraAppShell::makeLockedLibraryScreen(const LibraryAccessState& state)
{
    // Every lambda holds this reference. The locked screen is deleted in tearDownStorageScope
    // before the scope it refers to.
    StorageScope& storage = *m_storageScope;
    LockedLibraryActions actions{
        .openSignIn =
            [this, &storage] {
                openSyncAccountScreen(*m_pages, storage, SyncAccountInitialMode::login);
            },
        .discardLocalLibrary =
            [this, &storage] {
                // The wipe service is held by a shared pointer captured in the continuation, so it
                // stays alive until the asynchronous wipe finishes.
                auto wipe = std::make_shared<LocalWholeDatabaseWipeService>(
                    libraryWipeCollaborators(storage), storage.attachmentStorage());
                return continueOn(this, wipe->wipe(true),
                                  [wipe, &access = storage.libraryAccess()](QFuture<void> wiped) {
                                      wiped.waitForFinished(); // rethrows a refused wipe
                                      // After a wipe, the access state is checked again, and its
                                      // change signal moves the shell to the next page.
                                      return access.recheck();
                                  });
            },
        .countUnsyncedChanges = [&storage] { return unsyncedLocalChangeCount(storage); },
        .showNotice =
            [this](const QString& text, bool isError) {
                m_app.toastController().show(text, AppToastController::defaultDurationMs,
                                             isError ? AppToastTone::error : AppToastTone::success);
            },
        .noticeContext = this,
    };
    auto* screen = new LockedLibraryScreen(state.boundAccountEmail, std::move(actions),
                                           m_app.clock(), m_themeTransition->target(), m_pages);
    // "Back up first" is the workspace's backup export, run over this screen.
    std::shared_ptr<AppDataBackupService> backups = storage.makeBackupService();
    // These commands serve only the backup export. The import hooks are inert: no archive is
    // picked, the confirmation answers no, and a reload does nothing. The screen is their parent,
    // so they go with it.
    auto* commands = new WorkspaceBackupCommands(
        {
            .pickDestination = [backups] { return backups->pickBackupDestinationDirectory(); },
            .createBackup =
                [backups](const QString& folder) {
                    return backups->createBackupInDirectory(folder);
                },
            .pickArchive = [] { return QtFuture::makeReadyFuture(std::optional<QString>()); },
            .confirmImport = [] { return QtFuture::makeReadyFuture(false); },
            .importArchive = [](const QString&) { return QtFuture::makeReadyFuture(); },
            .reloadLocalData = [] {},
            .setProgressLabel =
                [screen](const std::optional<QString>& label) { screen->setProgressLabel(label); },
            .toasts = m_app.commandToasts(),
        },
        screen);
    screen->setBackUp([commands] { commands->backupData(); });
    return screen;
}

void VelloraAppShell::showWorkspace()
{
    m_workspaceScope =
        std::make_unique<WorkspaceScope>(*m_storageScope, &m_storageScope->syncOrchestrator());
    const AppThemeData& theme = m_themeTransition->target();
    // The update banner stands above the workspace; its binding runs the release checks. The
    // screen is built inside it, where it stays.
    m_updateHost = new UpdateNotificationHost(nullptr, m_pages);
    m_updateHost->setTheme(&theme);
    m_workspaceScreen = new WorkspaceScreen(
        m_app, *m_workspaceScope, theme, [this] { reloadLocalData(); }, m_updateHost);
    m_updateHost->setContent(m_workspaceScreen);
    m_updateBinding = new UpdateNotificationBinding(
        *m_updateHost, m_storageScope->updateNotificationController(),
        m_workspaceScope->externalUrlOpenService(), m_app.toastController());
    // Without an orchestrator, no start-up, resume or post-import syncs are wired, and
    // m_syncTriggers stays null.
    if (SyncOrchestrator* orchestrator = m_workspaceScope->syncOrchestrator()) {
        m_syncTriggers = new PostImportRestoreResetTrigger(
            *m_workspaceScreen, m_restoreResetGeneration, m_storageScope->restoreResetMarkers(),
            *orchestrator, m_storageScope->syncResolutionState(), m_storageScope->logger(),
            m_workspaceScreen);
    }
    // The update host is the page, so deleting it later takes the screen and its parts with it.
    showPage(m_updateHost, AppShellPage::workspace);
}

void VelloraAppShell::tearDownStorageScope()
{
    // Raising the token makes any open still in flight, or any access signal from this scope, do
    // nothing.
    ++m_scopeToken;
    // Views first (their timers and queued work die with them), then the workspace scope, then
    // the storage scope with its database. Pages pushed over the library close first.
    m_pageNavigator->popAll();
    // Only workspace and locked pages are deleted here, because they use the scope. A loading or
    // error page stays shown. The QPointer then reads null, so the next showPage has no previous
    // widget to remove.
    if (m_currentPageWidget &&
        (m_currentPage == AppShellPage::workspace || m_currentPage == AppShellPage::locked)) {
        m_pages->removeWidget(m_currentPageWidget);
        delete m_currentPageWidget;
    }
    m_workspaceScope.reset();
    if (m_storageScope) {
        // dispose() runs before the scope is destroyed, after everything that uses it is gone.
        m_storageScope->dispose();
        m_storageScope.reset();
    }
}

void VelloraAppShell::showPage(QWidget* page, AppShellPage kind)
{
    // Held in a QPointer, so a page already deleted elsewhere is not removed or deleted twice.
    QPointer<QWidget> previous = m_currentPageWidget;
    m_pages->addWidget(page);
    // The new page becomes current before the old one is removed, so the stack always has the
    // intended page showing.
    m_pages->setCurrentWidget(page);
    m_currentPageWidget = page;
    m_currentPage = kind;
    if (previous) {
        m_pages->removeWidget(previous);
        delete previous;
    }
    // Emitted after the new page is current, so listeners that read currentPageWidget() see it.
    emit pageChanged(kind);
}

void VelloraAppShell::showError(std::exception_ptr error)
{
    // The error page replaces whatever page is shown, with the text from bootstrapErrorText.
    showPage(new AppBootstrapErrorScreen(bootstrapErrorText(error), m_pages), AppShellPage::error);
}

} // namespace vellora

#include "moc_vellora_app_shell.cpp"
