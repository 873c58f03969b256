#include "storage_scope.h"

#include "app_scope.h"

#include "application/services/conversation_summary_sync_service.h"
#include "application/services/update_notification_controller.h"
#include "application/services/update_notification_store.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/media/attachment_storage_service.h"
#include "infrastructure/network/qt_http_client.h"
#include "infrastructure/storage/local_delete_purge_service.h"
#include "infrastructure/update/website_update_service.h"

namespace vellora {

StorageScope::StorageScope(AppScope& app, AppStorageLayout layout, int storageGeneration,
                           SyncEndpointsConfiguration sync)
    : m_app(app)
    , m_layout(std::move(layout))
    , m_storageGeneration(storageGeneration)
    , m_sync(std::move(sync))
{
    // What the sync and account services of this scope will ask of the settings, asked now, so
    // that a broken build ends on the storage error view rather than part-way into the library.
    m_sync.syncPushUri();
    m_sync.syncPullUri();
    m_sync.authApiEndpoints();

    m_database = std::make_unique<AppDatabase>(m_layout.databaseFilePath(), app.clock());
    m_httpClient = std::make_unique<QtHttpClient>(app.clock());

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
    m_attachmentStorage = std::make_unique<AttachmentStorageService>(app.idGenerator(), m_layout);
    m_summarySync = std::make_unique<ConversationSummarySyncService>(*m_database);
    m_deletePurge = std::make_unique<LocalDeletePurgeService>(
        *m_database, *m_attachmentStorage, app.clock(),
        [summary = m_summarySync.get()](const QString& conversationId) {
            summary->syncForConversation(conversationId);
        });
    // Not before the open: the UI thread runs no statement until the library is ready. A failed
    // open skips it (the shell shows the error).
    m_database->open().then(m_database.get(), [purge = m_deletePurge.get()] {
        purge->resumePendingAttachmentCleanup();
    });
}

StorageScope::~StorageScope()
{
    dispose();
}

QString StorageScope::key(const AppStorageLayout& layout, int storageGeneration)
{
    return layout.appRootPath() + u'#' + QString::number(storageGeneration);
}

void StorageScope::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_deletePurge.reset();
    m_summarySync.reset();
    m_attachmentStorage.reset();
    m_updateNotificationController->dispose();
    m_updateNotificationController.reset();
    m_updateNotificationStore.reset();
    m_websiteUpdateService.reset();
    m_httpClient.reset();
    // The database goes last: everything that may still run statements on it is gone by now.
    // Closing waits for an open that is still running.
    m_database.reset();
}

WorkspaceScope::WorkspaceScope(StorageScope& storage)
    : m_storage(storage)
{}

} // namespace vellora
