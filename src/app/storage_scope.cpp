#include "storage_scope.h"

#include "app_scope.h"

#include "infrastructure/database/app_database.h"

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
    // The database goes last: everything that may still run statements on it is gone by now.
    // Closing waits for an open that is still running.
    m_database.reset();
}

WorkspaceScope::WorkspaceScope(StorageScope& storage)
    : m_storage(storage)
{}

} // namespace vellora
