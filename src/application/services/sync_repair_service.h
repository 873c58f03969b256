#pragma once

#include "application/services/restore_reset_service.h"

#include <QFuture>
#include <QObject>

#include <optional>

namespace vellora {

class IdGenerator;
class LibraryOperationCoordinator;
class RestoreResetMarkerStore;
class StaleSyncGenerationReloadService;
class SyncDatabaseWorker;
class SyncPushContextProvider;
class SyncStateBootstrapClient;

struct SyncRepairActionResult
{
    // Set by the local-to-cloud repair only.
    std::optional<RestoreResetRunResult> restoreReset{};

    bool operator==(const SyncRepairActionResult&) const = default;
};

// Brings the library and its cloud copy back into one lineage, either way: this library becomes
// the cloud copy (a fresh restore-reset marker with the local counts, then the restore-reset),
// or the cloud's current generation replaces this library (through the reload service). Started
// only by a sync run; every failure reaches it.
class SyncRepairService final : public QObject
{
    Q_OBJECT

public:
    // Everything given must outlive the service; the three services are absent in a build
    // without the matching sync addresses. Called from inside a queued library operation, the
    // repairs carry on inside it.
    SyncRepairService(SyncDatabaseWorker& worker, RestoreResetMarkerStore& markers,
                      SyncPushContextProvider& contexts, const IdGenerator& ids,
                      RestoreResetService* restoreReset, SyncStateBootstrapClient* syncState,
                      StaleSyncGenerationReloadService* reload,
                      LibraryOperationCoordinator& operations, QObject* parent = nullptr);

    QFuture<SyncRepairActionResult> useLocalLibraryAsCloud();
    QFuture<SyncRepairActionResult> replaceLocalLibraryFromCloud();

private:
    // The signed-in context, or the "requires an authenticated sync context" failure.
    QFuture<SyncPushContext> requireContext();

    SyncDatabaseWorker& m_worker;
    RestoreResetMarkerStore& m_markers;
    SyncPushContextProvider& m_contexts;
    const IdGenerator& m_ids;
    RestoreResetService* m_restoreReset;
    SyncStateBootstrapClient* m_syncState;
    StaleSyncGenerationReloadService* m_reload;
    LibraryOperationCoordinator& m_operations;
};

} // namespace vellora
