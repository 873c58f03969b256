// Runs the pending restore-reset of a library once against a sync service, and kills itself
// (SIGKILL, nothing flushed or closed) when the run reaches a chosen step boundary for the
// chosen time. Exits 0 when the run completed, 1 when it failed.
//
// Usage: restore_reset_child <library root> <state url> <restore start url> <account> <device>
//        [<step> <occurrence>]

#include "application/services/restore_reset_service.h"
#include "application/services/sync_database_worker.h"
#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/network/qt_http_client.h"
#include "infrastructure/network/sync_restore_reset_client.h"
#include "infrastructure/network/sync_state_bootstrap_client.h"
#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/storage/restore_reset_marker_store.h"
#include "support/fake_sync_token_provider.h"
#include "support/future_wait.h"

#include <QCoreApplication>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace vellora;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 6)
        return 2;
    const AppStorageLayout layout(QString::fromLocal8Bit(argv[1]));
    const QUrl stateUri(QString::fromLocal8Bit(argv[2]));
    const QUrl startUri(QString::fromLocal8Bit(argv[3]));
    const SyncPushContext context{QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]),
                                  QStringLiteral("Child")};
    const std::string killStep = argc > 7 ? argv[6] : "";
    const int killOccurrence = argc > 7 ? std::atoi(argv[7]) : 0;

    SystemClock clock;
    AppDatabase database(layout.databaseFilePath(), clock);
    database.waitForOpen();
    QtHttpClient http(clock);
    test::FakeSyncTokenProvider tokens;
    HttpSyncStateBootstrapClient stateClient(http, stateUri, tokens);
    HttpSyncRestoreResetClient restoreClient(http, startUri, tokens);
    LocalRestoreResetMarkerStore markers(layout);
    IdGenerator ids;
    SyncDatabaseWorker worker(database, clock);
    int seen = 0;
    RestoreResetService service(worker, markers, stateClient, restoreClient, ids,
                                [&](std::string_view step) {
                                    if (step == killStep && ++seen == killOccurrence)
                                        std::raise(SIGKILL);
                                });
    const QFuture<RestoreResetRunResult> run = service.runIfNeeded(context);
    const std::string failure = test::failureText(run);
    worker.stop();
    if (failure != "no failure") {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    return 0;
}
