// One sync run of a library bound to a signed-in account against a sync service, deciding as the
// sync run does: the same generation as the cloud's is pulled, another generation is repaired by
// reloading the library from the cloud, and a library with no generation (emptied by an
// interrupted reload) adopts the cloud's and pulls it. The repair runs with the program's own
// pieces: safety backup, wipe, rebind, real pull. The child kills itself (SIGKILL, nothing
// flushed or closed) when the run reaches a chosen step boundary for the chosen time.
// Prints the path taken ("pulled", "reloaded" or "adopted") and exits 0; exits 1 on a failure.
//
// Usage: cloud_reload_child <library root> <support folder> <pull url> <state url> <account>
//        [<step> <occurrence>]

#include "application/services/app_data_backup_service.h"
#include "application/services/auth_session_manager.h"
#include "application/services/library_operation_coordinator.h"
#include "application/services/library_sync_binding_controller.h"
#include "application/services/local_library_destructive_operation_guard.h"
#include "application/services/local_library_sync_content_detector.h"
#include "application/services/local_library_wipe_services.h"
#include "application/services/local_safety_backup_service.h"
#include "application/services/local_sync_pull_service.h"
#include "application/services/stale_sync_generation_reload_service.h"
#include "application/services/sync_database_worker.h"
#include "application/services/sync_push_context_provider.h"
#include "application/services/sync_push_engine_collaborators.h"
#include "application/services/sync_repair_service.h"
#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/media/attachment_storage_service.h"
#include "infrastructure/network/qt_http_client.h"
#include "infrastructure/network/sync_state_bootstrap_client.h"
#include "infrastructure/network/sync_transports.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/preferences/persistent_auth_session_store.h"
#include "infrastructure/preferences/sync_device_id_provider.h"
#include "infrastructure/repositories/library_sync_binding_repository.h"
#include "infrastructure/repositories/local_library_operation_lock_repository.h"
#include "infrastructure/repositories/store_context.h"
#include "infrastructure/repositories/sync_state_repository.h"
#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/storage/restore_reset_marker_store.h"
#include "support/fake_sync_token_provider.h"
#include "support/future_wait.h"
#include "support/in_memory_secure_value_store.h"

#include <QCoreApplication>
#include <QUrl>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

using namespace vellora;

namespace {

// Kills the process when the named step is reached for the chosen time; from any thread.
class StepKiller
{
public:
    StepKiller(std::string step, int occurrence)
        : m_step(std::move(step))
        , m_occurrence(occurrence)
    {}
    void operator()(std::string_view step)
    {
        if (step == m_step && ++m_seen == m_occurrence)
            std::raise(SIGKILL);
    }

private:
    std::string m_step;
    int m_occurrence;
    std::atomic<int> m_seen = 0;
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 6)
        return 2;
    const AppStorageLayout layout(QString::fromLocal8Bit(argv[1]));
    const QString support = QString::fromLocal8Bit(argv[2]);
    const QUrl pullUri(QString::fromLocal8Bit(argv[3]));
    const QUrl stateUri(QString::fromLocal8Bit(argv[4]));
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
    test::FakeSyncTokenProvider tokens;
    HttpSyncStateBootstrapClient stateClient(http, stateUri, tokens);
    HttpSyncPullTransport httpPull(http, pullUri, tokens);
    ObservedPullTransport transport(httpPull, observe);

    test::InMemorySecureValueStore secure;
    InMemoryPreferenceStore preferences;
    PersistentAuthSessionStore sessions(secure, preferences);
    keepSignedIn(sessions, account);
    SharedPreferencesSyncDeviceIdProvider deviceIds(ids, preferences, QStringLiteral("device-1"));
    AuthSessionManager session(sessions, deviceIds, nullptr, clock, logger);
    test::waitForFinished(session.restore());
    LibrarySyncBindingRepository bindings(mainContext);
    LibrarySyncBindingController binding(bindings, session, clock);
    test::waitForFinished(binding.restore());
    SessionBackedSyncPushContextProvider contexts(session, binding, deviceIds);

    LocalRestoreResetMarkerStore markers(layout);
    const LocalLibraryDestructiveOperationGuard guard(
        markers, LocalLibraryOperationLockRepository(mainContext));
    SyncDatabaseWorker worker(database, clock);
    LibraryOperationCoordinator operations;
    const AttachmentStorageService attachments(ids, layout);
    PurgeServiceAttachmentCleanup cleanup(attachments);
    LocalSyncPullService pull(worker, transport, cleanup, attachments, ids, logger, clock);
    PullServiceReloadPull reloadPull(pull);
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
    SyncRepairService repair(worker, markers, contexts, ids, nullptr, &stateClient, &reload,
                             operations);

    std::optional<SyncPushContext> context;
    const auto pullOnce = [&] {
        return reloadPull.pullChanges(*context, StaleSyncGenerationReloadService::pullPageLimit);
    };
    const std::optional<SyncState> local = SyncStateRepository(mainContext).getByAccountId(account);
    const std::optional<QString> localGeneration =
        local ? local->syncGenerationId : std::optional<QString>();
    const QString cloudGeneration =
        test::awaitResult(stateClient.fetchState(localGeneration)).activeGenerationId.trimmed();
    const bool bound =
        binding.compatibilityForCurrentSession() == LibrarySyncCompatibility::matching;
    std::string path;
    std::function<QFuture<void>()> action;
    if (bound && localGeneration && *localGeneration == cloudGeneration) {
        path = "pulled";
        action = pullOnce;
    } else if (bound && localGeneration) {
        path = "reloaded";
        action = [&repair] {
            return repair.replaceLocalLibraryFromCloud().then([](const SyncRepairActionResult&) {});
        };
    } else {
        // The cloud holds data in every run of this program.
        if (LocalLibrarySyncContentDetector(database).summarize().hasSyncRelevantData()) {
            std::fprintf(stderr, "both libraries hold data: the user must choose\n");
            return 1;
        }
        test::waitForFinished(binding.ensureBoundToCurrentSessionIfNeeded());
        test::waitForFinished(binding.recheck());
        path = "adopted";
        action = [&] {
            SyncStateRepository(mainContext)
                .upsertSyncState(account, SyncBootstrapState::initialSyncPending,
                                 std::optional<QString>(cloudGeneration));
            return pullOnce();
        };
    }
    context = test::awaitResult(contexts.getCurrentContext());
    if (!context) {
        std::fprintf(stderr, "no sync context\n");
        return 1;
    }
    // As a sync run, inside the library operation queue.
    const QFuture<void> run = operations.enqueue([&action] { return action(); });
    const std::string failure = test::failureText(run);
    worker.stop();
    if (failure != "no failure") {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
