#pragma once

#include "sync_endpoints_configuration.h"

#include "infrastructure/storage/app_storage_layout.h"

#include <QString>

#include <memory>

namespace vellora {

class AppDatabase;
class AppScope;
class HttpClient;
class SharedPreferencesUpdateNotificationStore;
class UpdateNotificationController;
class WebsiteUpdateService;
class AttachmentStorageService;
class ConversationSummarySyncService;
class LocalDeletePurgeService;

// Everything bound to one library on disk, for one storage generation: a reload builds a new
// scope over the same layout. Building it checks the build's sync settings (the account and
// sync services need them before the library can be let in) and starts opening the database.
class StorageScope
{
public:
    // Throws SyncConfigurationError for a sync setting that cannot be used.
    StorageScope(AppScope& app, AppStorageLayout layout, int storageGeneration,
                 SyncEndpointsConfiguration sync);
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
    AppDatabase& database() { return *m_database; }
    // The one HTTP client of the scope, shared by its services.
    HttpClient& httpClient() { return *m_httpClient; }
    // The release check behind the update banner and the drawer's "check for updates".
    UpdateNotificationController& updateNotificationController()
    {
        return *m_updateNotificationController;
    }
    AttachmentStorageService& attachmentStorage() { return *m_attachmentStorage; }
    // Built with the scope; it resumes the clean-up of pending attachment files once the
    // library is open.
    LocalDeletePurgeService& deletePurge() { return *m_deletePurge; }

    // Finishes what works on the library, then closes the database. Called before the scope
    // is destroyed; later calls do nothing.
    void dispose();

private:
    AppScope& m_app;
    AppStorageLayout m_layout;
    int m_storageGeneration = 0;
    SyncEndpointsConfiguration m_sync;
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<HttpClient> m_httpClient;
    std::unique_ptr<WebsiteUpdateService> m_websiteUpdateService;
    std::unique_ptr<SharedPreferencesUpdateNotificationStore> m_updateNotificationStore;
    std::unique_ptr<UpdateNotificationController> m_updateNotificationController;
    std::unique_ptr<AttachmentStorageService> m_attachmentStorage;
    std::unique_ptr<ConversationSummarySyncService> m_summarySync;
    std::unique_ptr<LocalDeletePurgeService> m_deletePurge;
    bool m_disposed = false;
};

// The services of the workspace, built once the library may be shown; disposed before the
// storage scope it lives in.
class WorkspaceScope
{
public:
    explicit WorkspaceScope(StorageScope& storage);

    StorageScope& storage() { return m_storage; }

private:
    StorageScope& m_storage;
};

} // namespace vellora
