#pragma once

#include "scoped_service.h"
#include "sync_endpoints_configuration.h"

#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/storage/backup_import_swap.h"
#include "infrastructure/storage/platform_directories.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <memory>

namespace vellora {

class AppDataBackupService;
class AppDataImportService;
class AppStorageManager;
class BackupArchivePicker;
class AppDatabase;
class AppDirectoryService;
class AppLogger;
class AppScope;
class AttachmentStorageService;
class AuthApiClient;
class AuthSessionManager;
class AuthSessionStore;
class ConversationSummarySyncService;
class EntitySyncMetaRepository;
class ForegroundSyncPullCoordinator;
class ForegroundSyncPushCoordinator;
class HttpClient;
class LegacyAppDirectoryImportService;
class LegalCloudAccessController;
class LibraryAccessController;
class LibraryGuardedSyncAccessTokenProvider;
class LibraryOperationCoordinator;
class LibrarySyncBindingController;
class LibrarySyncBindingRepository;
class LocalDeletePurgeService;
class LocalLibraryDestructiveOperationGuard;
class LocalSafetyBackupService;
class LocalLibraryClaimBootstrapService;
class LocalLibrarySyncContentDetector;
class LocalSyncMutationRecorder;
class LocalSyncPullService;
class LocalSyncPushService;
class PendingAttachmentCleanup;
class PushClaimRunLock;
class SyncDatabaseWorker;
class SyncPullTransport;
class SyncPushTransport;
class ResettableSyncDeviceIdProvider;
class RestoreResetMarkerStore;
class RestoreResetService;
class SharedPreferencesUpdateNotificationStore;
class SyncActivityController;
class SyncOrchestrator;
class SyncPushContextProvider;
class SyncAccessTokenProvider;
class SyncRepairService;
class SyncResolutionStateController;
class SyncRestoreResetClient;
class SyncStateBootstrapClient;
class UpdateNotificationController;
class WebsiteUpdateService;

// Everything bound to one library on disk, for one storage generation: a reload builds a new
// scope over the same layout. Building it checks the build's sync settings (the account and
// sync services need them before the library can be let in), starts opening the database and
// creates the delete purge, whose clean-up of pending attachment files is queued on the library
// operation queue at once, the account session manager, which starts restoring the saved
// session at once, the sync state and restore-reset clients, the library binding and access
// controllers, which start deciding who may open the library at once, the sync context and token
// providers, the legal gate of cloud sync, the sync engine's database worker and the push and
// pull coordinators. Every other entry is created at its first lookup.
class StorageScope
{
public:
    // Throws SyncConfigurationError for a sync setting that cannot be used. A failed resume of
    // the attachment clean-up is logged to `logger`.
    StorageScope(AppScope& app, AppStorageLayout layout, int storageGeneration,
                 SyncEndpointsConfiguration sync);
    // `directories` locate the safety backups (application support) and the export's working
    // folder (temporary).
    StorageScope(AppScope& app, AppStorageLayout layout, int storageGeneration,
                 SyncEndpointsConfiguration sync, AppLogger& logger,
                 PlatformDirectories directories = currentPlatformDirectories());
    ~StorageScope();
    StorageScope(const StorageScope&) = delete;
    StorageScope& operator=(const StorageScope&) = delete;

    // The library root and the generation: a new key is a new scope.
    static QString key(const AppStorageLayout& layout, int storageGeneration);
    QString key() const { return key(m_layout, m_storageGeneration); }

    AppScope& app() { return m_app; }
    const AppStorageLayout& layout() const { return m_layout; }
    int storageGeneration() const { return m_storageGeneration; }
    const SyncEndpointsConfiguration& sync() const { return m_sync; }
    AppLogger& logger() { return m_logger; }
    // The entries, in declaration order.
    LibraryOperationCoordinator& libraryOperations() { return *m_libraryOperations; }
    AppDirectoryService& directoryService();
    LegacyAppDirectoryImportService& legacyImportService();
    // The record of a pending replacement of the cloud copy, beside the library root.
    RestoreResetMarkerStore& restoreResetMarkers();
    AppDatabase& database() { return *m_database; }
    // Whether the library may be replaced or wiped now.
    LocalLibraryDestructiveOperationGuard& destructiveOperationGuard();
    // The backup taken before the program replaces the library on its own initiative.
    LocalSafetyBackupService& safetyBackups();
    // The import of a backup archive. Once an archive is prepared, the scope's operation queue
    // closes (nothing more may start on this library) and the prepared import goes to the swap
    // handler, which must dispose of this scope before it swaps the folders.
    AppDataImportService& backupImport();
    using BackupImportSwap = std::function<void(const PreparedBackupImport&)>;
    void setBackupImportSwap(BackupImportSwap swap) { m_backupImportSwap = std::move(swap); }
    // The file dialog of the import; none where the platform has no picker. Set before the
    // first lookup of backupImport().
    void setBackupArchivePicker(BackupArchivePicker* picker) { m_backupArchivePicker = picker; }
    // The folder dialog of the backup export; none where the platform has no picker.
    void setBackupFolderPicker(AppStorageManager* picker) { m_backupFolderPicker = picker; }
    // A new export service for one backup, over the scope's worker, layout and clock.
    std::unique_ptr<AppDataBackupService> makeBackupService();
    // The one HTTP client of the scope, shared by its services.
    HttpClient& httpClient() { return *m_httpClient; }
    // The release check behind the update banner and the drawer's "check for updates".
    UpdateNotificationController& updateNotificationController()
    {
        return *m_updateNotificationController;
    }
    LocalLibrarySyncContentDetector& contentDetector();
    LocalLibraryClaimBootstrapService& claimBootstrapService();
    AttachmentStorageService& attachmentStorage();
    // Built with the scope; its clean-up of pending attachment files is queued at once.
    LocalDeletePurgeService& deletePurge();
    // The entities' sync metadata, and the recorder that turns a local change into outbox
    // work, for the services that record changes.
    EntitySyncMetaRepository& syncMetadata();
    LocalSyncMutationRecorder& mutationRecorder();
    // The sync operations in progress, which the sync button shows; sync runs are tracked in it.
    SyncActivityController& syncActivity() { return *m_syncActivity; }
    // The id by which the account and sync services know this installation.
    ResettableSyncDeviceIdProvider& deviceIdProvider() { return *m_deviceIdProvider; }
    // The account client; none when the build names no sync service.
    AuthApiClient* authApiClient() { return m_authApiClient.get(); }
    // The account session of this device.
    AuthSessionManager& authSessionManager() { return *m_authSessionManager; }
    // The account's sync state and the replacement of the cloud copy, asked with the session's
    // token; none when the build names no sync service.
    SyncStateBootstrapClient* syncStateClient() { return m_syncStateClient.get(); }
    SyncRestoreResetClient* restoreResetClient() { return m_restoreResetClient.get(); }
    // The replacement of the cloud copy by this library; none unless both clients above exist.
    RestoreResetService* restoreResetService();
    // The account this library syncs with; loading at once with the scope.
    LibrarySyncBindingController& librarySyncBinding() { return *m_librarySyncBinding; }
    // Who the sync engine pushes for: only the account the library is bound to.
    SyncPushContextProvider& syncPushContext() { return *m_syncPushContext; }
    // Whether this device may open the library; computed at once with the scope.
    LibraryAccessController& libraryAccess() { return *m_libraryAccess; }
    // The tokens of the sync transports: only for the account the library is bound to.
    SyncAccessTokenProvider& syncAccessTokens();
    // Whether the legal terms let cloud sync run for the signed-in account.
    LegalCloudAccessController& legalCloudAccess() { return *m_legalCloudAccess; }
    // The decision a sync run left for the user, for the signed-in account and this binding.
    SyncResolutionStateController& syncResolutionState() { return *m_syncResolutionState; }
    // The thread and connection of the sync engine's database work.
    SyncDatabaseWorker& syncDatabaseWorker() { return *m_syncDatabaseWorker; }
    // Pushes the outbox one batch at a time; never pushes when the build names no push URL.
    ForegroundSyncPushCoordinator& foregroundPush() { return *m_foregroundPush; }
    // The batch push behind foregroundPush(), without its checks of the account, the legal
    // terms and the token; none when the build names no push URL.
    LocalSyncPushService* syncPush() { return m_syncPush.get(); }
    // Pulls remote changes, one pass at a time; never pulls when the build names no pull URL.
    ForegroundSyncPullCoordinator& foregroundPull() { return *m_foregroundPull; }
    // The two repairs of a library and its cloud copy; the reload from the cloud only with the
    // build's pull URL.
    SyncRepairService& syncRepair();
    // The one way a sync run of this library starts.
    SyncOrchestrator& syncOrchestrator();

    // The clean-up of pending attachment files queued when the scope was built; cancelled when
    // the scope is disposed before it ran.
    QFuture<void> pendingAttachmentCleanup() const { return m_pendingAttachmentCleanup; }

    // Cancels the library work still queued, then closes the database (waiting for an open that
    // is still running). Called before the scope is destroyed; the scope is not used after it,
    // and later calls do nothing.
    void dispose();

private:
    void resumePendingAttachmentCleanup(AppLogger& logger);

    AppScope& m_app;
    AppStorageLayout m_layout;
    int m_storageGeneration = 0;
    SyncEndpointsConfiguration m_sync;
    PlatformDirectories m_directories;
    AppLogger& m_logger;
    std::unique_ptr<LibraryOperationCoordinator> m_libraryOperations;
    ScopedService<AppDirectoryService> m_directoryService;
    ScopedService<LegacyAppDirectoryImportService> m_legacyImportService;
    ScopedService<RestoreResetMarkerStore> m_restoreResetMarkers;
    std::unique_ptr<AppDatabase> m_database;
    ScopedService<LocalLibraryDestructiveOperationGuard> m_destructiveOperationGuard;
    std::unique_ptr<AppDataBackupService> m_safetyBackupExport;
    ScopedService<LocalSafetyBackupService> m_safetyBackups;
    BackupImportSwap m_backupImportSwap;
    BackupArchivePicker* m_backupArchivePicker = nullptr;
    AppStorageManager* m_backupFolderPicker = nullptr;
    std::unique_ptr<AppDataImportService> m_backupImport;
    std::unique_ptr<HttpClient> m_httpClient;
    std::unique_ptr<WebsiteUpdateService> m_websiteUpdateService;
    std::unique_ptr<SharedPreferencesUpdateNotificationStore> m_updateNotificationStore;
    std::unique_ptr<UpdateNotificationController> m_updateNotificationController;
    ScopedService<LocalLibrarySyncContentDetector> m_contentDetector;
    ScopedService<LocalLibraryClaimBootstrapService> m_claimBootstrapService;
    ScopedService<AttachmentStorageService> m_attachmentStorage;
    ScopedService<ConversationSummarySyncService> m_summarySync;
    ScopedService<LocalDeletePurgeService> m_deletePurge;
    ScopedService<EntitySyncMetaRepository> m_syncMetadata;
    ScopedService<LocalSyncMutationRecorder> m_mutationRecorder;
    std::unique_ptr<SyncActivityController> m_syncActivity;
    std::unique_ptr<AuthSessionStore> m_authSessionStore;
    std::unique_ptr<ResettableSyncDeviceIdProvider> m_deviceIdProvider;
    std::unique_ptr<AuthApiClient> m_authApiClient;
    std::unique_ptr<AuthSessionManager> m_authSessionManager;
    std::unique_ptr<SyncStateBootstrapClient> m_syncStateClient;
    std::unique_ptr<SyncRestoreResetClient> m_restoreResetClient;
    std::unique_ptr<LibrarySyncBindingRepository> m_librarySyncBindingRepository;
    std::unique_ptr<LibrarySyncBindingController> m_librarySyncBinding;
    std::unique_ptr<SyncPushContextProvider> m_syncPushContext;
    std::unique_ptr<LibraryAccessController> m_libraryAccess;
    std::unique_ptr<LibraryGuardedSyncAccessTokenProvider> m_syncAccessTokens;
    std::unique_ptr<LegalCloudAccessController> m_legalCloudAccess;
    std::unique_ptr<SyncResolutionStateController> m_syncResolutionState;
    std::unique_ptr<SyncDatabaseWorker> m_syncDatabaseWorker;
    std::unique_ptr<PendingAttachmentCleanup> m_syncAttachmentCleanup;
    // What the push asks of the rest of the sync engine.
    struct SyncPushParts;
    std::unique_ptr<SyncPushParts> m_syncPushParts;
    std::unique_ptr<SyncPushTransport> m_syncPushTransport;
    // Held while this process keeps the library open: claims older than it are abandoned.
    std::unique_ptr<PushClaimRunLock> m_pushClaimLock;
    std::unique_ptr<LocalSyncPushService> m_syncPush;
    std::unique_ptr<ForegroundSyncPushCoordinator> m_foregroundPush;
    std::unique_ptr<SyncPullTransport> m_syncPullTransport;
    std::unique_ptr<LocalSyncPullService> m_syncPull;
    std::unique_ptr<ForegroundSyncPullCoordinator> m_foregroundPull;
    std::unique_ptr<RestoreResetService> m_restoreResetService;
    struct CloudReloadParts;
    std::unique_ptr<CloudReloadParts> m_cloudReload;
    ScopedService<SyncRepairService> m_syncRepair;
    ScopedService<SyncOrchestrator> m_syncOrchestrator;
    QFuture<void> m_pendingAttachmentCleanup;
    bool m_disposed = false;
};

} // namespace vellora
