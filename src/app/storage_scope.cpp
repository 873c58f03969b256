#include "storage_scope.h"

#include "app_error_routing.h"
#include "app_scope.h"

#include "application/services/app_data_backup_service.h"
#include "application/services/app_data_import_service.h"
#include "application/services/auth_session_manager.h"
#include "application/services/conversation_summary_sync_service.h"
#include "application/services/foreground_sync_pull_coordinator.h"
#include "application/services/foreground_sync_push_coordinator.h"
#include "application/services/legal_cloud_access_controller.h"
#include "application/services/library_access_controller.h"
#include "application/services/library_guarded_sync_access_token_provider.h"
#include "application/services/library_operation_coordinator.h"
#include "application/services/library_sync_binding_controller.h"
#include "application/services/local_library_claim_bootstrap_service.h"
#include "application/services/local_library_destructive_operation_guard.h"
#include "application/services/local_library_sync_content_detector.h"
#include "application/services/local_library_wipe_services.h"
#include "application/services/local_safety_backup_service.h"
#include "application/services/local_sync_pull_service.h"
#include "application/services/local_sync_push_service.h"
#include "application/services/restore_reset_service.h"
#include "application/services/stale_push_conflict_resolver.h"
#include "application/services/stale_sync_generation_reload_service.h"
#include "application/services/sync_activity_controller.h"
#include "application/services/sync_database_worker.h"
#include "application/services/sync_push_context_provider.h"
#include "application/services/sync_push_engine_collaborators.h"
#include "application/services/sync_repair_service.h"
#include "application/services/update_notification_controller.h"
#include "application/services/update_notification_store.h"
#include "application/sync_orchestration/service_backed_sync_orchestrator.h"
#include "application/sync_orchestration/sync_resolution_state_controller.h"
#include "core/logging/app_logger.h"
#include "core/utils/future_watch.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/media/attachment_storage_service.h"
#include "infrastructure/network/auth_api_client.h"
#include "infrastructure/network/qt_http_client.h"
#include "infrastructure/network/sync_restore_reset_client.h"
#include "infrastructure/network/sync_state_bootstrap_client.h"
#include "infrastructure/network/sync_transports.h"
#include "infrastructure/preferences/persistent_auth_session_store.h"
#include "infrastructure/preferences/sync_device_id_provider.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/library_sync_binding_repository.h"
#include "infrastructure/repositories/local_sync_mutation_recorder.h"
#include "infrastructure/repositories/store_context.h"
#include "infrastructure/storage/app_directory_service.h"
#include "infrastructure/storage/legacy_app_directory_import_service.h"
#include "infrastructure/storage/local_delete_purge_service.h"
#include "infrastructure/storage/push_claim_run_lock.h"
#include "infrastructure/storage/restore_reset_marker_store.h"
#include "infrastructure/update/website_update_service.h"

#include <QPromise>

namespace vellora {

// What the push asks of the rest of the sync engine, each run over the sync worker's connection.
struct StorageScope::SyncPushParts
{
    SyncPushParts(const AttachmentStorageService& storage, const IdGenerator& ids,
                  AppLogger& logger)
        : deletes(storage)
        , stalePushes(storage, ids, logger)
    {}

    LifecycleAcknowledgedDeleteRecorder deletes;
    StalePushConflictResolver stalePushes;
};

// The cloud reload's own pull, wipe and rebind. The pull is a service of its own over a
// transport of its own, so that its pass never merges with a foreground one.
struct StorageScope::CloudReloadParts
{
    CloudReloadParts(StorageScope& scope, const QUrl& pullUri, AppLogger& logger)
        : transport(*scope.m_httpClient, pullUri, *scope.m_syncAccessTokens)
        , pull(*scope.m_syncDatabaseWorker, transport, *scope.m_syncAttachmentCleanup,
               scope.attachmentStorage(), scope.m_app.idGenerator(), logger, scope.m_app.clock())
        , reloadPull(pull)
        , wipe(LocalLibraryWipeCollaborators{*scope.m_syncDatabaseWorker,
                                             *scope.m_authSessionManager,
                                             *scope.m_librarySyncBinding, *scope.m_deviceIdProvider,
                                             *scope.m_libraryOperations,
                                             scope.destructiveOperationGuard()},
               scope.attachmentStorage())
        , reload(
              scope.safetyBackups(), [this] { return wipe.wipe(true); },
              *scope.m_syncDatabaseWorker,
              [binding = scope.m_librarySyncBinding.get()] {
                  return binding->ensureBoundToCurrentSessionIfNeeded();
              },
              reloadPull, *scope.m_libraryOperations)
    {}

    HttpSyncPullTransport transport;
    LocalSyncPullService pull;
    PullServiceReloadPull reloadPull;
    LocalWholeDatabaseWipeService wipe;
    StaleSyncGenerationReloadService reload;
};

StorageScope::StorageScope(AppScope& app, AppStorageLayout layout, int storageGeneration,
                           SyncEndpointsConfiguration sync)
    : StorageScope(app, std::move(layout), storageGeneration, std::move(sync),
                   AppLogger::instance())
{}

StorageScope::StorageScope(AppScope& app, AppStorageLayout layout, int storageGeneration,
                           SyncEndpointsConfiguration sync, AppLogger& logger,
                           PlatformDirectories directories)
    : m_app(app)
    , m_layout(std::move(layout))
    , m_storageGeneration(storageGeneration)
    , m_sync(std::move(sync))
    , m_directories(std::move(directories))
    , m_logger(logger)
    , m_directoryService([this] { return std::make_unique<AppDirectoryService>(m_layout); })
    , m_legacyImportService([this] {
        return std::make_unique<LegacyAppDirectoryImportService>(m_layout.appRootPath());
    })
    , m_restoreResetMarkers(
          [this] { return std::make_unique<LocalRestoreResetMarkerStore>(m_layout); })
    , m_destructiveOperationGuard([this] {
        return std::make_unique<LocalLibraryDestructiveOperationGuard>(
            restoreResetMarkers(),
            LocalLibraryOperationLockRepository(StoreContext(*m_database, m_app.clock())));
    })
    , m_safetyBackups([this] {
        // The program's own backup never asks for a folder: no picker.
        m_safetyBackupExport = std::make_unique<AppDataBackupService>(
            *m_syncDatabaseWorker, m_layout, nullptr, m_directories, m_app.clock(), m_logger,
            AppDataBackupService::Options{});
        return std::make_unique<AppDataSafetyBackupService>(*m_safetyBackupExport,
                                                            m_directories.applicationSupport);
    })
    , m_contentDetector(
          [this] { return std::make_unique<LocalLibrarySyncContentDetector>(*m_database); })
    , m_claimBootstrapService([] { return std::make_unique<LocalLibraryClaimBootstrapService>(); })
    , m_attachmentStorage([this] {
        return std::make_unique<AttachmentStorageService>(m_app.idGenerator(), m_layout);
    })
    , m_summarySync(
          [this] { return std::make_unique<ConversationSummarySyncService>(*m_database); })
    , m_deletePurge([this] {
        return std::make_unique<LocalDeletePurgeService>(
            StoreContext(*m_database, m_app.clock()), attachmentStorage(),
            [summary = &m_summarySync.get()](const QString& conversationId) {
                summary->syncForConversation(conversationId);
            });
    })
    , m_syncMetadata([this] {
        return std::make_unique<EntitySyncMetaRepository>(StoreContext(*m_database, m_app.clock()));
    })
    , m_mutationRecorder([this] {
        return std::make_unique<LocalSyncMutationRecorder>(StoreContext(*m_database, m_app.clock()),
                                                           m_app.idGenerator());
    })
    , m_syncRepair([this] {
        if (const std::optional<QUrl> pullUri = m_sync.syncPullUri())
            m_cloudReload = std::make_unique<CloudReloadParts>(*this, *pullUri, m_logger);
        return std::make_unique<SyncRepairService>(
            *m_syncDatabaseWorker, restoreResetMarkers(), *m_syncPushContext, m_app.idGenerator(),
            restoreResetService(), m_syncStateClient.get(),
            m_cloudReload ? &m_cloudReload->reload : nullptr, *m_libraryOperations);
    })
    , m_syncOrchestrator([this] {
        return std::make_unique<ServiceBackedSyncOrchestrator>(SyncOrchestratorServices{
            .session = *m_authSessionManager,
            .binding = *m_librarySyncBinding,
            .contentDetector = contentDetector(),
            .database = *m_database,
            .clock = m_app.clock(),
            .contexts = *m_syncPushContext,
            .push = *m_foregroundPush,
            .pull = *m_foregroundPull,
            .syncStateClient = m_syncStateClient.get(),
            .markers = restoreResetMarkers(),
            .restoreReset = restoreResetService(),
            .repair = syncRepair(),
            .activity = *m_syncActivity,
            .legal = *m_legalCloudAccess,
            .operations = *m_libraryOperations,
        });
    })
{
    // What the sync and account services of this scope will ask of the settings, asked now, so
    // that a broken build ends on the storage error view rather than part-way into the library.
    m_sync.syncPushUri();
    m_sync.syncPullUri();
    m_sync.authApiEndpoints();

    m_libraryOperations = std::make_unique<LibraryOperationCoordinator>();
    m_database = std::make_unique<AppDatabase>(m_layout.databaseFilePath(), app.clock());
    m_httpClient = std::make_unique<QtHttpClient>(app.clock());
    m_syncActivity = std::make_unique<SyncActivityController>();

    // The shipped build checks the product site's feed; it never replaces itself.
    auto updates = WebsiteUpdateConfiguration::fromEnvironment(UpdateHostPlatform::windows);
    const QString feed = updates.feedUri() ? updates.feedUri()->toString() : QString();
    const QString runningVersion = updates.runningVersion();
    const auto checkInterval = updates.checkInterval();
    m_websiteUpdateService =
        std::make_unique<WebsiteUpdateService>(std::move(updates), *m_httpClient);
    m_updateNotificationStore = std::make_unique<SharedPreferencesUpdateNotificationStore>(
        SharedPreferencesUpdateNotificationStore::keySuffixFor(m_layout.appRootPath(), feed,
                                                               runningVersion),
        app.preferences());
    m_updateNotificationController = std::make_unique<UpdateNotificationController>(
        checkInterval, *m_websiteUpdateService, *m_updateNotificationStore, app.clock());

    // The account session is read at once, so that whatever asks for it finds it restored or
    // on its way.
    m_authSessionStore = std::make_unique<PersistentAuthSessionStore>(
        app.secureValueStore(), app.preferences(), m_sync.authSessionKeyNamespace());
    m_deviceIdProvider = std::make_unique<SharedPreferencesSyncDeviceIdProvider>(app.idGenerator(),
                                                                                 app.preferences());
    if (const std::optional<AuthApiEndpoints> endpoints = m_sync.authApiEndpoints())
        m_authApiClient = std::make_unique<HttpAuthApiClient>(*m_httpClient, *endpoints);
    m_authSessionManager = std::make_unique<AuthSessionManager>(
        *m_authSessionStore, *m_deviceIdProvider, m_authApiClient.get(), app.clock(), logger);
    m_authSessionManager->restore();
    if (const std::optional<QUrl> stateUri = m_sync.syncStateUri()) {
        m_syncStateClient = std::make_unique<HttpSyncStateBootstrapClient>(*m_httpClient, *stateUri,
                                                                           *m_authSessionManager);
    }
    if (const std::optional<QUrl> startUri = m_sync.restoreResetStartUri()) {
        m_restoreResetClient = std::make_unique<HttpSyncRestoreResetClient>(
            *m_httpClient, *startUri, *m_authSessionManager);
    }

    // Who may open the library is known before the workspace asks: the binding loads and the
    // access decision starts at once (the access gate shows `loading` meanwhile).
    m_librarySyncBindingRepository =
        std::make_unique<LibrarySyncBindingRepository>(StoreContext(*m_database, app.clock()));
    m_librarySyncBinding = std::make_unique<LibrarySyncBindingController>(
        *m_librarySyncBindingRepository, *m_authSessionManager, app.clock());
    m_librarySyncBinding->restore();
    m_syncPushContext = std::make_unique<SessionBackedSyncPushContextProvider>(
        *m_authSessionManager, *m_librarySyncBinding, *m_deviceIdProvider);
    m_libraryAccess =
        std::make_unique<LibraryAccessController>(*m_librarySyncBinding, *m_authSessionManager);
    m_libraryAccess->refresh();
    // Sync requests leave only for the account the library belongs to, and only while it has
    // accepted the legal terms.
    m_syncAccessTokens = std::make_unique<LibraryGuardedSyncAccessTokenProvider>(
        *m_authSessionManager, *m_librarySyncBinding);
    m_legalCloudAccess = std::make_unique<LegalCloudAccessController>(
        *m_authSessionManager, app.legalAcceptanceController(), app.clock());
    m_syncResolutionState = std::make_unique<SyncResolutionStateController>(*m_librarySyncBinding,
                                                                            *m_authSessionManager);

    // The sync engine works on a thread of its own, and pushes and pulls only with the build's
    // sync service.
    m_syncDatabaseWorker = std::make_unique<SyncDatabaseWorker>(*m_database, app.clock());
    // Push and pull each begin by deleting the attachment files still waiting for it.
    m_syncAttachmentCleanup = std::make_unique<PurgeServiceAttachmentCleanup>(attachmentStorage());
    if (const std::optional<QUrl> pushUri = m_sync.syncPushUri()) {
        m_syncPushParts =
            std::make_unique<SyncPushParts>(attachmentStorage(), app.idGenerator(), logger);
        m_syncPushTransport =
            std::make_unique<HttpSyncPushTransport>(*m_httpClient, *pushUri, *m_syncAccessTokens);
        m_pushClaimLock = std::make_unique<PushClaimRunLock>(m_layout);
        m_syncPush = std::make_unique<LocalSyncPushService>(
            *m_syncDatabaseWorker, *m_syncPushTransport, *m_syncAttachmentCleanup,
            m_syncPushParts->deletes, m_syncPushParts->stalePushes,
            m_pushClaimLock->isHeld() ? std::optional(app.clock().nowMs()) : std::nullopt);
        m_foregroundPush = std::make_unique<LocalSyncForegroundPushCoordinator>(
            *m_syncPush, *m_syncPushContext, *m_syncAccessTokens, *m_legalCloudAccess);
    } else {
        m_foregroundPush = std::make_unique<DisabledForegroundSyncPushCoordinator>();
    }
    if (const std::optional<QUrl> pullUri = m_sync.syncPullUri()) {
        m_syncPullTransport =
            std::make_unique<HttpSyncPullTransport>(*m_httpClient, *pullUri, *m_syncAccessTokens);
        m_syncPull = std::make_unique<LocalSyncPullService>(
            *m_syncDatabaseWorker, *m_syncPullTransport, *m_syncAttachmentCleanup,
            m_attachmentStorage.get(), app.idGenerator(), logger, app.clock());
        m_foregroundPull = std::make_unique<LocalForegroundSyncPullCoordinator>(
            *m_syncPull, *m_syncPushContext, *m_syncAccessTokens, *m_legalCloudAccess);
    } else {
        m_foregroundPull = std::make_unique<DisabledForegroundSyncPullCoordinator>();
    }

    // The one library entry created with the scope rather than at its first lookup.
    deletePurge();
    resumePendingAttachmentCleanup(logger);
}

StorageScope::~StorageScope()
{
    dispose();
}

AppDirectoryService& StorageScope::directoryService()
{
    return m_directoryService.get();
}

LegacyAppDirectoryImportService& StorageScope::legacyImportService()
{
    return m_legacyImportService.get();
}

RestoreResetMarkerStore& StorageScope::restoreResetMarkers()
{
    return m_restoreResetMarkers.get();
}

LocalLibraryDestructiveOperationGuard& StorageScope::destructiveOperationGuard()
{
    return m_destructiveOperationGuard.get();
}

LocalSafetyBackupService& StorageScope::safetyBackups()
{
    return m_safetyBackups.get();
}

std::unique_ptr<AppDataBackupService> StorageScope::makeBackupService()
{
    return std::make_unique<AppDataBackupService>(
        *m_syncDatabaseWorker, m_layout, m_backupFolderPicker, m_directories, m_app.clock(),
        m_logger, AppDataBackupService::Options{});
}

AppDataImportService& StorageScope::backupImport()
{
    if (!m_backupImport) {
        m_backupImport = std::make_unique<AppDataImportService>(
            m_layout, m_directories,
            AppDataImportService::Dependencies{m_libraryOperations.get(), m_backupArchivePicker,
                                               m_app.clock(), m_app.idGenerator(), m_logger,
                                               [this] { return m_authSessionManager->accountId(); },
                                               [this](const PreparedBackupImport& prepared) {
                                                   // Nothing may start on the library it replaces.
                                                   m_libraryOperations->close();
                                                   if (m_backupImportSwap)
                                                       m_backupImportSwap(prepared);
                                               }},
            AppDataImportService::Options{});
    }
    return *m_backupImport;
}

RestoreResetService* StorageScope::restoreResetService()
{
    if (!m_restoreResetService && m_syncStateClient && m_restoreResetClient) {
        m_restoreResetService = std::make_unique<RestoreResetService>(
            *m_syncDatabaseWorker, restoreResetMarkers(), *m_syncStateClient, *m_restoreResetClient,
            m_app.idGenerator());
    }
    return m_restoreResetService.get();
}

SyncRepairService& StorageScope::syncRepair()
{
    return m_syncRepair.get();
}

SyncOrchestrator& StorageScope::syncOrchestrator()
{
    return m_syncOrchestrator.get();
}

LocalLibrarySyncContentDetector& StorageScope::contentDetector()
{
    return m_contentDetector.get();
}

LocalLibraryClaimBootstrapService& StorageScope::claimBootstrapService()
{
    return m_claimBootstrapService.get();
}

AttachmentStorageService& StorageScope::attachmentStorage()
{
    return m_attachmentStorage.get();
}

LocalDeletePurgeService& StorageScope::deletePurge()
{
    return m_deletePurge.get();
}

EntitySyncMetaRepository& StorageScope::syncMetadata()
{
    return m_syncMetadata.get();
}

LocalSyncMutationRecorder& StorageScope::mutationRecorder()
{
    return m_mutationRecorder.get();
}

QString StorageScope::key(const AppStorageLayout& layout, int storageGeneration)
{
    return layout.appRootPath() + u'#' + QString::number(storageGeneration);
}

void StorageScope::resumePendingAttachmentCleanup(AppLogger& logger)
{
    LibraryOperationCoordinator* queue = m_libraryOperations.get();
    m_pendingAttachmentCleanup = queue->enqueue([this, queue] {
        // The jobs are read on this thread's connection, which must not wait for the open: the
        // clean-up goes on once the open has finished, and fails with it. Watched from the
        // queue, so a disposed scope drops the step (and the answer ends cancelled).
        auto done = std::make_shared<QPromise<void>>();
        done->start();
        whenFinished(queue, m_database->open(), [this, done](QFuture<void> opened) {
            try {
                opened.waitForFinished(); // finished: rethrows the open's failure
                m_deletePurge.get().cleanupPendingAttachmentFiles();
            } catch (...) {
                done->setException(std::current_exception());
            }
            done->finish();
        });
        return done->future();
    });
    whenFinished(queue, m_pendingAttachmentCleanup, [&logger](QFuture<void> cleanup) {
        try {
            cleanup.waitForFinished();
        } catch (...) {
            logger.warning(QStringLiteral("pending attachment cleanup could not resume at startup"),
                           LogCategory::storage, {}, errorLogValue(std::current_exception()));
        }
    });
}

SyncAccessTokenProvider& StorageScope::syncAccessTokens()
{
    return *m_syncAccessTokens;
}

void StorageScope::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // Runs under way end cancelled with it; runs still queued never start.
    m_syncOrchestrator.reset();
    // Queued library work first: nothing may start on the database once it is closing. The
    // queue goes with it, taking along the steps still waiting for the open.
    m_libraryOperations->close();
    m_libraryOperations.reset();
    m_backupImport.reset();
    // Runs that end from here on are neither counted nor shown.
    m_syncActivity->dispose();
    // The repairs', the restore's, the push's and the pull's steps still to come end cancelled;
    // the sync worker lets go of its connection before the database closes.
    m_syncRepair.reset();
    m_cloudReload.reset();
    m_restoreResetService.reset();
    m_safetyBackups.reset();
    m_safetyBackupExport.reset();
    m_foregroundPull.reset();
    m_syncPull.reset();
    m_syncPullTransport.reset();
    m_foregroundPush.reset();
    m_syncPush.reset();
    m_syncPushTransport.reset();
    m_syncDatabaseWorker->stop();
    m_syncPushParts.reset();
    // Later entries before earlier ones; the database last of the entries that use it. Closing
    // waits for an open that is still running.
    m_mutationRecorder.reset();
    m_syncMetadata.reset();
    m_destructiveOperationGuard.reset();
    m_deletePurge.reset();
    m_summarySync.reset();
    m_attachmentStorage.reset();
    m_claimBootstrapService.reset();
    m_contentDetector.reset();
    // The gate, the access decision, the providers and the binding use the session: they go
    // before it.
    m_syncResolutionState->dispose();
    m_syncResolutionState.reset();
    m_legalCloudAccess->dispose();
    m_legalCloudAccess.reset();
    m_syncAccessTokens.reset();
    m_libraryAccess->dispose();
    m_libraryAccess.reset();
    m_syncPushContext.reset();
    m_librarySyncBinding->dispose();
    m_librarySyncBinding.reset();
    m_librarySyncBindingRepository.reset();
    // Their calls still running end cancelled, before the session they take tokens from.
    m_restoreResetClient.reset();
    m_syncStateClient.reset();
    // The session's work still running ends with the manager, before the client it calls.
    m_authSessionManager->dispose();
    m_authSessionManager.reset();
    m_authApiClient.reset();
    m_deviceIdProvider.reset();
    m_authSessionStore.reset();
    m_updateNotificationController->dispose();
    m_updateNotificationController.reset();
    m_updateNotificationStore.reset();
    m_websiteUpdateService.reset();
    m_httpClient.reset();
    m_syncDatabaseWorker.reset();
    m_database.reset();
}

} // namespace vellora
