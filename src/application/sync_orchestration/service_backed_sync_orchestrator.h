#pragma once

#include "application/sync_orchestration/sync_orchestrator.h"

#include <memory>

namespace vellora {

class AppDatabase;
class AuthSessionManager;
class Clock;
class ForegroundSyncPullCoordinator;
class ForegroundSyncPushCoordinator;
class LegalCloudAccessController;
class LibraryOperationCoordinator;
class LibrarySyncBindingController;
class LocalLibrarySyncContentDetector;
class LocalSyncOrchestrator;
class RestoreResetMarkerStore;
class RestoreResetService;
class SyncActivityController;
class SyncPushContextProvider;
class SyncRepairService;
class SyncStateBootstrapClient;

// The services of one library that a sync run works with. The sync state client is absent in a
// build without a sync service, the restore-reset service when either of its clients is.
struct SyncOrchestratorServices
{
    AuthSessionManager& session;
    LibrarySyncBindingController& binding;
    const LocalLibrarySyncContentDetector& contentDetector;
    // The sync state rows are read and written on this database's own connection.
    AppDatabase& database;
    Clock& clock;
    SyncPushContextProvider& contexts;
    ForegroundSyncPushCoordinator& push;
    ForegroundSyncPullCoordinator& pull;
    SyncStateBootstrapClient* syncStateClient;
    RestoreResetMarkerStore& markers;
    RestoreResetService* restoreReset;
    SyncRepairService& repair;
    SyncActivityController& activity;
    LegalCloudAccessController& legal;
    LibraryOperationCoordinator& operations;
};

// The sync runs of one library, over its own services.
class ServiceBackedSyncOrchestrator final : public SyncOrchestrator
{
public:
    // Everything given must outlive the orchestrator.
    explicit ServiceBackedSyncOrchestrator(const SyncOrchestratorServices& services);
    ~ServiceBackedSyncOrchestrator() override;

    QFuture<SyncOrchestratorRunResult> run(const SyncOrchestratorRequest& request) override;

private:
    struct Adapters;
    std::unique_ptr<Adapters> m_adapters;
    std::unique_ptr<LocalSyncOrchestrator> m_orchestrator;
};

} // namespace vellora
