#pragma once

#include "sync_endpoints_configuration.h"

#include "application/services/library_access_state.h"
#include "core/app_lifecycle_state.h"
#include "core/utils/worker_thread.h"
#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/storage/backup_import_swap.h"

#include <QFuture>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;

namespace vellora {

class AppPageNavigator;
class AppScope;
class AppThemeCrossFade;
class AppThemedBackground;
class AppThemeTransition;
struct LibraryAccessState;
class AppToastHost;
class PostImportRestoreResetTrigger;
struct AppThemeData;
class StorageScope;
class UpdateNotificationBinding;
class UpdateNotificationHost;
class WorkspaceScope;
class WorkspaceScreen;
class AppStorageManager;
class BackupArchivePicker;

enum class AppShellPage
{
    loading,
    error,
    workspace,
    // The library belongs to an account that is not signed in here.
    locked,
};

// The page the library access gate shows for an access status. A blocked library opens too: the
// sync run reports the block.
AppShellPage libraryAccessPageFor(LibraryAccessStatus status);

// The text the storage error view shows for an error.
QString bootstrapErrorText(std::exception_ptr error);

// The application frame below the app scope: waits for the storage layout, then builds the
// storage scope over it and, once its database is open, the workspace scope. Meanwhile it shows
// the loading page; a failure of the layout, the sync settings or the database shows the storage
// error page with the error's text. A reload builds a new storage scope (a new storage
// generation) over the same layout. Toasts are drawn above every page.
//
// The frame also shows the look: the selected theme with the selected picture, put on the
// application (palette and style sheet) and painted behind the pages. A change of either puts
// the new look in place at once and fades the previous one out above it.
class VelloraAppShell final : public QWidget
{
    Q_OBJECT

public:
    // Starts loading the layout on the given thread.
    using StorageLayoutLoader = std::function<QFuture<AppStorageLayout>(WorkerThread&)>;

    VelloraAppShell(AppScope& app, StorageLayoutLoader loadStorageLayout,
                    SyncEndpointsConfiguration sync, QWidget* parent = nullptr);
    ~VelloraAppShell() override;

    AppShellPage currentPage() const { return m_currentPage; }
    QWidget* currentPageWidget() const;
    // The open library's screen; none on the other pages.
    WorkspaceScreen* workspaceScreen() const;
    int storageGeneration() const { return m_storageGeneration; }
    int restoreResetGeneration() const { return m_restoreResetGeneration; }
    StorageScope* storageScope() const { return m_storageScope.get(); }
    // None until the library is shown.
    WorkspaceScope* workspaceScope() const { return m_workspaceScope.get(); }
    // The composer's text first (the work most at risk), then the workspace's view state.
    void didChangeAppLifecycleState(AppLifecycleState state);
    AppToastHost* toastHost() const { return m_toastHost; }
    // The theme on the application and the views; mid-way through a change the previous look
    // still fades out above them.
    const AppThemeData& currentTheme() const;
    AppThemedBackground* backdrop() const { return m_backdrop; }
    // Full-window pages over the current page; those over the library close when it is disposed.
    AppPageNavigator* pageNavigator() const { return m_pageNavigator; }

    // After a backup import or a replaced local library: disposes the storage scope with
    // everything in it and builds it anew, on the next turn of the event loop. Does nothing
    // once the shell is being torn down.
    void reloadLocalData();
    // Puts a prepared backup import in place of the library: on the next turn of the event
    // loop the storage scope is disposed (no view is left over the closed database), the
    // folders are swapped, the outcome is toasted and the scope is built over the library in
    // place, whether or not the swap succeeded; an imported library opens on all projects. The
    // old library is deleted on a worker, unless a failed swap could not put it back: then it
    // stays for the next start and the error view shows.
    void swapInImportedLibrary(const PreparedBackupImport& prepared);

signals:
    void pageChanged(AppShellPage page);
    // `currentTheme()` changed: views that paint with the theme's colours repaint.
    void themeChanged();

private:
    AppThemeData selectedTheme() const;
    void forgetWorkspaceViewOfReplacedLibrary();
    void onLookSelectionChanged();
    void showCurrentTheme();
    void onStorageLayoutFinished();
    void buildStorageScope();
    void onDatabaseOpenFinished(quint64 generationToken);
    // Follows the library's access state: loading, error, locked or the workspace.
    void showLibraryAccess();
    void showWorkspace();
    // Shows `page` in place of the workspace, which goes with its scope.
    void replaceWorkspace(QWidget* page, AppShellPage kind);
    QWidget* makeLockedLibraryScreen(const LibraryAccessState& state);
    void tearDownStorageScope();
    void showPage(QWidget* page, AppShellPage kind);
    void showError(std::exception_ptr error);

    AppScope& m_app;
    SyncEndpointsConfiguration m_sync;
    // Runs the layout's load; stopped once it has finished, or with the shell.
    std::unique_ptr<WorkerThread> m_storageLayoutThread;
    QFuture<AppStorageLayout> m_storageLayoutFuture;
    std::optional<AppStorageLayout> m_layout;
    int m_storageGeneration = 0;
    int m_restoreResetGeneration = 0;
    bool m_rebuildPending = false;
    bool m_tearingDown = false;

    // The backup commands' folder and archive dialogs, modal over this window.
    std::unique_ptr<AppStorageManager> m_backupFolderPicker;
    std::unique_ptr<BackupArchivePicker> m_backupArchivePicker;
    // Deletes the working folders of finished imports.
    std::unique_ptr<WorkerThread> m_cleanupThread;
    std::unique_ptr<StorageScope> m_storageScope;
    std::unique_ptr<WorkspaceScope> m_workspaceScope;

    AppThemeTransition* m_themeTransition = nullptr;
    QStackedWidget* m_pages = nullptr;
    AppThemedBackground* m_backdrop = nullptr;
    AppPageNavigator* m_pageNavigator = nullptr;
    AppToastHost* m_toastHost = nullptr;
    AppThemeCrossFade* m_themeFade = nullptr;
    QPointer<QWidget> m_currentPageWidget;
    QPointer<WorkspaceScreen> m_workspaceScreen;
    QPointer<UpdateNotificationHost> m_updateHost;
    QPointer<UpdateNotificationBinding> m_updateBinding;
    // The start-up, resume and post-import syncs; owned by the workspace screen.
    QPointer<PostImportRestoreResetTrigger> m_syncTriggers;
    AppShellPage m_currentPage = AppShellPage::loading;
    quint64 m_scopeToken = 0;
};

} // namespace vellora
