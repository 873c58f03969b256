// One manual sync run of a library bound to a signed-in account against a sync service, by the
// program's own sync orchestrator over its own services (safety backup, wipe, rebind, real
// push and pull). The child kills itself (SIGKILL, nothing flushed or closed) when the run
// reaches a chosen step boundary for the chosen time.
// Prints the path the run took ("pulled": a normal sync; "reloaded": the library was replaced
// from the cloud; "adopted": an emptied, unbound library took the cloud's generation and pulled
// it) and exits 0; exits 1 on any other outcome.
//
// Usage: cloud_reload_child <library root> <support folder> <push url> <pull url> <account>
//        [<step> <occurrence>]

#include "app/sync_endpoints_configuration.h"
#include "application/services/app_data_backup_service.h"
#include "application/services/auth_session_manager.h"
#include "application/services/foreground_sync_pull_coordinator.h"
#include "application/services/foreground_sync_push_coordinator.h"
#include "application/services/legal_cloud_access_controller.h"
#include "application/services/library_guarded_sync_access_token_provider.h"
#include "application/services/library_operation_coordinator.h"
#include "application/services/library_sync_binding_controller.h"
#include "application/services/local_legal_acceptance_controller.h"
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
#include "application/sync_orchestration/service_backed_sync_orchestrator.h"
#include "application/sync_orchestration/sync_run_result_text.h"
#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/media/attachment_storage_service.h"
#include "infrastructure/network/auth_api_client.h"
#include "infrastructure/network/qt_http_client.h"
#include "infrastructure/network/sync_restore_reset_client.h"
#include "infrastructure/network/sync_state_bootstrap_client.h"
#include "infrastructure/network/sync_transports.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/preferences/persistent_auth_session_store.h"
#include "infrastructure/preferences/sync_device_id_provider.h"
#include "infrastructure/repositories/library_sync_binding_repository.h"
#include "infrastructure/repositories/local_library_operation_lock_repository.h"
#include "infrastructure/repositories/store_context.h"
#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/storage/restore_reset_marker_store.h"
#include "support/future_wait.h"
#include "support/in_memory_secure_value_store.h"

#include <QCoreApplication>
#include <QUrl>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace vellora;

namespace {

// Kills the process when the named step is reached for the chosen time; from any thread. Also
// tells whether the run began a reload of the library from the cloud (its safety backup).
class StepKiller
{
public:
    StepKiller(std::string step, int occurrence)
        : m_step(std::move(step))
        , m_occurrence(occurrence)
    {}
    void operator()(std::string_view step)
    {
        if (step == "safety-backup")
            m_reloadStarted = true;
        if (step == m_step && ++m_seen == m_occurrence)
            std::raise(SIGKILL);
    }
    bool reloadStarted() const { return m_reloadStarted; }

private:
    std::string m_step;
    int m_occurrence;
    std::atomic<int> m_seen = 0;
    std::atomic<bool> m_reloadStarted = false;
};

// The pull transport, with a step boundary before each page is asked for ("page-requested"):
// the second one comes after every change of the first page was applied.
class ObservedPullTransport final : public SyncPullTransport
{
public:
    ObservedPullTransport(SyncPullTransport& transport, StepKiller& observe)
        : m_transport(transport)
        , m_observe(observe)
    {}
    QFuture<SyncPullResponse> pullChanges(const SyncPullRequest& request) override
    {
        m_observe("page-requested");
        return m_transport.pullChanges(request);
    }

private:
    SyncPullTransport& m_transport;
    StepKiller& m_observe;
};

// The session this installation keeps for the account: every start finds it signed in.
void keepSignedIn(PersistentAuthSessionStore& sessions, const QString& account)
{
    AuthStoredSession stored;
    stored.refreshToken = QStringLiteral("refresh");
    stored.user = {{"id", "user-1"}, {"email", "me@example.org"}};
    stored.account = {{"id", account.toStdString()}};
    stored.device = {{"clientDeviceId", "device-1"}};
    test::waitForFinished(sessions.write(stored));
}

// The path the run took, read from its result and from whether it reloaded.
std::string pathOf(const SyncOrchestratorRunResult& result, bool reloaded)
{
    switch (result.disposition) {
    case SyncOrchestratorResultDisposition::synced:
    case SyncOrchestratorResultDisposition::noOp:
        return reloaded ? std::string() : "pulled";
    case SyncOrchestratorResultDisposition::pulledCloudLibrary:
        return reloaded ? "reloaded" : "adopted";
    default:
        return {};
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 6)
        return 2;
    const AppStorageLayout layout(QString::fromLocal8Bit(argv[1]));
    const QString support = QString::fromLocal8Bit(argv[2]);
    const SyncEndpointsConfiguration endpoints(SyncBuildSettings{
        .pushUrl = QString::fromLocal8Bit(argv[3]),
        .pullUrl = QString::fromLocal8Bit(argv[4]),
        .sessionKeyNamespace = {},
    });
    const QString account = QString::fromLocal8Bit(argv[5]);
    StepKiller observe(argc > 7 ? argv[6] : "", argc > 7 ? std::atoi(argv[7]) : 0);
    const auto observer = [&observe](std::string_view step) {
        observe(step);
    };

    SystemClock clock;
    AppLogger logger{[] { return nullptr; },
                     [](const QString&) {
                     }};
    IdGenerator ids;
    AppDatabase database(layout.databaseFilePath(), clock);
    database.waitForOpen();
    const StoreContext mainContext(database, clock);
    QtHttpClient http(clock);

    // The account: signed in, its session refreshed and its legal terms asked of the service.
    test::InMemorySecureValueStore secure;
    InMemoryPreferenceStore preferences;
    PersistentAuthSessionStore sessions(secure, preferences);
    keepSignedIn(sessions, account);
    SharedPreferencesSyncDeviceIdProvider deviceIds(ids, preferences, QStringLiteral("device-1"));
    HttpAuthApiClient authApi(http, *endpoints.authApiEndpoints());
    AuthSessionManager session(sessions, deviceIds, &authApi, clock, logger);
    LibrarySyncBindingRepository bindings(mainContext);
    LibrarySyncBindingController binding(bindings, session, clock);
    SessionBackedSyncPushContextProvider contexts(session, binding, deviceIds);
    LibraryGuardedSyncAccessTokenProvider tokens(session, binding);
    LocalLegalAcceptanceController localLegal(preferences, clock);
    LegalCloudAccessController legal(session, localLegal, clock);
    HttpSyncStateBootstrapClient stateClient(http, *endpoints.syncStateUri(), session);
    HttpSyncRestoreResetClient restoreClient(http, *endpoints.restoreResetStartUri(), session);

    LocalRestoreResetMarkerStore markers(layout);
    const LocalLibraryDestructiveOperationGuard guard(
        markers, LocalLibraryOperationLockRepository(mainContext));
    SyncDatabaseWorker worker(database, clock);
    LibraryOperationCoordinator operations;
    const AttachmentStorageService attachments(ids, layout);
    PurgeServiceAttachmentCleanup cleanup(attachments);

    // The normal sync's push and pull.
    LifecycleAcknowledgedDeleteRecorder deletes(attachments);
    StalePushConflictResolver stalePushes(attachments, ids, logger);
    HttpSyncPushTransport pushTransport(http, *endpoints.syncPushUri(), tokens);
    LocalSyncPushService push(worker, pushTransport, cleanup, deletes, stalePushes);
    LocalSyncForegroundPushCoordinator foregroundPush(push, contexts, tokens, legal);
    HttpSyncPullTransport pullTransport(http, *endpoints.syncPullUri(), tokens);
    LocalSyncPullService pull(worker, pullTransport, cleanup, attachments, ids, logger, clock);
    LocalForegroundSyncPullCoordinator foregroundPull(pull, contexts, tokens, legal);

    // The reload's own pull, watched page by page, its safety backup and its wipe.
    HttpSyncPullTransport reloadTransport(http, *endpoints.syncPullUri(), tokens);
    ObservedPullTransport observedTransport(reloadTransport, observe);
    LocalSyncPullService reloadPullService(worker, observedTransport, cleanup, attachments, ids,
                                           logger, clock);
    PullServiceReloadPull reloadPull(reloadPullService);
    PlatformDirectories directories;
    directories.applicationSupport = support;
    AppDataBackupService exporter(worker, layout, nullptr, directories, clock, logger, {});
    AppDataSafetyBackupService safetyBackups(exporter, support);
    LocalWholeDatabaseWipeService wipe(
        LocalLibraryWipeCollaborators{worker, session, binding, deviceIds, operations, guard},
        attachments, observer);
    StaleSyncGenerationReloadService reload(
        safetyBackups, [&wipe] { return wipe.wipe(true); }, worker,
        [&binding] { return binding.ensureBoundToCurrentSessionIfNeeded(); }, reloadPull,
        operations, observer);
    RestoreResetService restoreReset(worker, markers, stateClient, restoreClient, ids);
    SyncRepairService repair(worker, markers, contexts, ids, &restoreReset, &stateClient, &reload,
                             operations);
    const LocalLibrarySyncContentDetector contentDetector(database);
    SyncActivityController activity;

    ServiceBackedSyncOrchestrator orchestrator(SyncOrchestratorServices{
        .session = session,
        .binding = binding,
        .contentDetector = contentDetector,
        .database = database,
        .clock = clock,
        .contexts = contexts,
        .push = foregroundPush,
        .pull = foregroundPull,
        .syncStateClient = &stateClient,
        .markers = markers,
        .restoreReset = &restoreReset,
        .repair = repair,
        .activity = activity,
        .legal = legal,
        .operations = operations,
    });
    const QFuture<SyncOrchestratorRunResult> running =
        orchestrator.run({SyncOrchestratorTrigger::manualSync, std::nullopt});
    test::waitForFinished(running);
    const SyncOrchestratorRunResult result = running.result();
    worker.stop();
    const std::string path = pathOf(result, observe.reloadStarted());
    if (path.empty()) {
        std::fprintf(stderr, "%s\n", test::describeRunResult(result).c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
