/*
 * Builds a per-library sync orchestrator by wrapping the library's concrete services in small
 * adapters that implement the run interfaces LocalSyncOrchestrator takes, then forwards each run
 * to it. All adapters live in one Adapters object that is created before the
 * LocalSyncOrchestrator, which receives references to them. Because m_adapters is declared before
 * m_orchestrator, it is constructed first and destroyed last, so those references stay valid for
 * the orchestrator's whole life. The adapters only forward calls, except the state store, which
 * reads and writes sync state rows through its own repository.
 */
#include "application/sync_orchestration/service_backed_sync_orchestrator.h"

#include "application/services/auth_session_manager.h"
#include "application/services/legal_cloud_access_controller.h"
#include "application/sync_orchestration/local_sync_orchestrator.h"
#include "infrastructure/repositories/sync_state_repository.h"

namespace vellora {

namespace service_backed_sync_run {

// Forwards session restore and the current account id to the session manager unchanged.
class SessionOfRun final : public SyncRunSession
{
public:
    explicit SessionOfRun(AuthSessionManager& session)
        : m_session(session)
    {}
    QFuture<void> restore() override { return m_session.restore(); }
    std::optional<QString> accountId() const override { return m_session.accountId(); }

private:
    AuthSessionManager& m_session;
};

// Forwards every binding call to the binding controller, so restore, binding to the current
// session and rechecks keep the controller's own behaviour.
class BindingOfRun final : public SyncRunBinding
{
public:
    explicit BindingOfRun(LibrarySyncBindingController& binding)
        : m_binding(binding)
    {}
    QFuture<void> restore() override { return m_binding.restore(); }
    QFuture<void> ensureBoundToCurrentSessionIfNeeded() override
    {
        return m_binding.ensureBoundToCurrentSessionIfNeeded();
    }
    QFuture<void> recheck() override { return m_binding.recheck(); }
    LibrarySyncCompatibility compatibilityForCurrentSession() const override
    {
        return m_binding.compatibilityForCurrentSession();
    }

private:
    LibrarySyncBindingController& m_binding;
};

class LocalContentOfRun final : public SyncRunLocalContent
{
public:
    explicit LocalContentOfRun(const LocalLibrarySyncContentDetector& detector)
        : m_detector(detector)
    {}
    LocalLibrarySyncContentSummary summarize() const override { return m_detector.summarize(); }

private:
    const LocalLibrarySyncContentDetector& m_detector;
};

class StateStoreOfRun final : public SyncRunStateStore
{
public:
    // Owns its repository, built over the given database and clock, so the adapter holds no
    // reference to either one itself.
    StateStoreOfRun(AppDatabase& database, Clock& clock)
        : m_states(StoreContext(database, clock))
    {}
    // Both a missing row for the account and a row without a generation give nullopt.
    std::optional<QString> syncGenerationId(const QString& accountId) const override
    {
        const std::optional<SyncState> state = m_states.getByAccountId(accountId);
        return state ? state->syncGenerationId : std::nullopt;
    }
    // Wraps the id in an engaged outer optional, so every adoption passes upsertSyncState a
    // present generation along with the bootstrap state.
    void adoptGeneration(const QString& accountId, SyncBootstrapState bootstrapState,
                         const QString& syncGenerationId) override
    {
        m_states.upsertSyncState(accountId, bootstrapState,
                                 std::optional<std::optional<QString>>(syncGenerationId));
    }

private:
    SyncStateRepository m_states;
};

// Forwards the push context to the restore-reset service; it exists only when that service does.
class RestoreResetOfRun final : public SyncRunRestoreReset
{
public:
    explicit RestoreResetOfRun(RestoreResetService& service)
        : m_service(service)
    {}
    QFuture<RestoreResetRunResult> runIfNeeded(const SyncPushContext& context) override
    {
        return m_service.runIfNeeded(context);
    }

private:
    RestoreResetService& m_service;
};

// Exposes the two repair actions, using the local library as the cloud or replacing it from the
// cloud, by forwarding each to the repair service.
class RepairOfRun final : public SyncRunRepair
{
public:
    explicit RepairOfRun(SyncRepairService& service)
        : m_service(service)
    {}
    QFuture<SyncRepairActionResult> useLocalLibraryAsCloud() override
    {
        return m_service.useLocalLibraryAsCloud();
    }
    QFuture<SyncRepairActionResult> replaceLocalLibraryFromCloud() override
    {
        return m_service.replaceLocalLibraryFromCloud();
    }

private:
    SyncRepairService& m_service;
};

} // namespace service_backed_sync_run

// restoreReset stays empty when services.restoreReset is null; the orchestrator then receives a
// null pointer instead of an adapter.
struct ServiceBackedSyncOrchestrator::Adapters
{
    explicit Adapters(const SyncOrchestratorServices& services)
        : session(services.session)
        , binding(services.binding)
        , localContent(services.contentDetector)
        , syncStates(services.database, services.clock)
        , repair(services.repair)
    {
        if (services.restoreReset)
            restoreReset.emplace(*services.restoreReset);
    }

    service_backed_sync_run::SessionOfRun session;
    service_backed_sync_run::BindingOfRun binding;
    service_backed_sync_run::LocalContentOfRun localContent;
    service_backed_sync_run::StateStoreOfRun syncStates;
    std::optional<service_backed_sync_run::RestoreResetOfRun> restoreReset;
    service_backed_sync_run::RepairOfRun repair;
};

// Services that need no adapting pass straight through as references. The adapted ones point into
// m_adapters, which is already built because it is initialized first.
ServiceBackedSyncOrchestrator::ServiceBackedSyncOrchestrator(
    const SyncOrchestratorServices& services)
    : m_adapters(std::make_unique<Adapters>(services))
    , m_orchestrator(std::make_unique<LocalSyncOrchestrator>(SyncOrchestratorCollaborators{
          .session = m_adapters->session,
          .binding = m_adapters->binding,
          .localContent = m_adapters->localContent,
          .syncStates = m_adapters->syncStates,
          .contexts = services.contexts,
          .push = services.push,
          .pull = services.pull,
          .syncStateClient = services.syncStateClient,
          .markers = services.markers,
          .restoreReset = m_adapters->restoreReset ? &*m_adapters->restoreReset : nullptr,
          .repair = m_adapters->repair,
          .activity = services.activity,
          .legal = services.legal,
          .operations = services.operations,
      }))
{}

ServiceBackedSyncOrchestrator::~ServiceBackedSyncOrchestrator() = default;

// Each run goes straight to the wrapped LocalSyncOrchestrator; this class adds nothing to the
// request or the result.
QFuture<SyncOrchestratorRunResult>
ServiceBackedSyncOrchestrator::run(const SyncOrchestratorRequest& request)
{
    return m_orchestrator->run(request);
}

} // namespace vellora
