#pragma once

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

#include <QUrl>

#include <functional>
#include <string>
#include <string_view>

namespace vellora::test {

// Where a restore-reset run finds its library, its sync service and its account.
struct RestoreResetRunSetup
{
    AppStorageLayout layout;
    QUrl stateUri;
    QUrl startUri;
    SyncPushContext context;
};

// Runs the pending restore-reset of the library once, as a start of the program does, telling
// `atStep` each step boundary it reaches. Gives "no failure" when the run completed, else what
// it failed with. The kill test's child runs it to be killed; the test runs the next start's
// run itself.
inline std::string runPendingRestoreReset(const RestoreResetRunSetup& setup,
                                          const std::function<void(std::string_view)>& atStep)
{
    SystemClock clock;
    AppDatabase database(setup.layout.databaseFilePath(), clock);
    database.waitForOpen();
    QtHttpClient http(clock);
    FakeSyncTokenProvider tokens;
    HttpSyncStateBootstrapClient stateClient(http, setup.stateUri, tokens);
    HttpSyncRestoreResetClient restoreClient(http, setup.startUri, tokens);
    LocalRestoreResetMarkerStore markers(setup.layout);
    IdGenerator ids;
    SyncDatabaseWorker worker(database, clock);
    RestoreResetService service(worker, markers, stateClient, restoreClient, ids, atStep);
    const QFuture<RestoreResetRunResult> run = service.runIfNeeded(setup.context);
    const std::string failure = failureText(run);
    worker.stop();
    return failure;
}

} // namespace vellora::test
