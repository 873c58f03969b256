#include "app/app_scope.h"
#include "app/storage_scope.h"

#include "recording_log_sink.h"

#include "application/services/auth_session_manager.h"
#include "application/services/foreground_sync_push_coordinator.h"
#include "application/services/legal_cloud_access_controller.h"
#include "application/services/library_access_controller.h"
#include "application/services/library_operation_coordinator.h"
#include "application/services/library_sync_binding_controller.h"
#include "application/services/local_library_destructive_operation_guard.h"
#include "application/services/local_safety_backup_service.h"
#include "application/services/restore_reset_service.h"
#include "application/services/sync_activity_controller.h"
#include "application/services/sync_database_worker.h"
#include "application/services/sync_push_context_provider.h"
#include "application/services/sync_repair_service.h"
#include "core/utils/clock.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/network/auth_api_client.h"
#include "infrastructure/network/sync_restore_reset_client.h"
#include "infrastructure/network/sync_state_bootstrap_client.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/preferences/persistent_auth_session_store.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/pending_mutation_repository.h"
#include "infrastructure/repositories/store_context.h"
#include "infrastructure/storage/restore_reset_marker_store.h"
#include "infrastructure/storage/zip_archive.h"
#include "support/fake_sync_service.h"
#include "support/future_wait.h"
#include "support/in_memory_secure_value_store.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

class StorageScopeTest : public testing::Test
{
protected:
    StorageScopeTest()
        : app(preferences, nullptr, nullptr, &secureValues)
    {
        QDir().mkpath(layout.attachmentsDirectoryPath() + u"/aa"_s);
    }

    // A library whose last run left the clean-up of one attachment file pending.
    void prepareLibraryWithPendingCleanup()
    {
        {
            SystemClock clock;
            AppDatabase database(layout.databaseFilePath(), clock);
            database.connection().executeScript(
                u"INSERT INTO attachment_cleanup_jobs (storage_path, dialog_id, attempt_count,"
                u" created_at, updated_at) VALUES ('attachments/aa/aa_gone.png', 'd1', 1, 1, 1)"_s);
        }
        QFile file(storedFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    std::unique_ptr<StorageScope> makeScope(SyncBuildSettings sync = {})
    {
        return std::make_unique<StorageScope>(app, layout, 0, SyncEndpointsConfiguration(sync),
                                              log.logger());
    }

    test::TempDir temp;
    AppStorageLayout layout{temp.filePath(u"library"_s)};
    QString storedFile = layout.attachmentsDirectoryPath() + u"/aa/aa_gone.png"_s;
    InMemoryPreferenceStore preferences;
    // No test reaches the user's keyring.
    test::InMemorySecureValueStore secureValues;
    AppScope app;
    test::RecordingLogger log;
};

TEST_F(StorageScopeTest, PendingAttachmentCleanupResumesThroughTheQueueWithoutHoldingUpTheScope)
{
    prepareLibraryWithPendingCleanup();
    auto scope = makeScope();
    // Queued, not run: building the scope does not wait for it.
    EXPECT_FALSE(scope->pendingAttachmentCleanup().isFinished());
    EXPECT_TRUE(QFile::exists(storedFile));

    test::waitForFinished(scope->pendingAttachmentCleanup());
    EXPECT_FALSE(scope->pendingAttachmentCleanup().isCanceled());
    EXPECT_FALSE(QFile::exists(storedFile));
    EXPECT_EQ(scope->database().connection().selectValue<qint64>(
                  u"SELECT count(*) FROM attachment_cleanup_jobs"_s),
              std::optional<qint64>(0));
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(StorageScopeTest, DisposingCancelsLibraryWorkThatHasNotRun)
{
    prepareLibraryWithPendingCleanup();
    auto scope = makeScope();
    const QFuture<void> cleanup = scope->pendingAttachmentCleanup();
    scope->dispose();
    scope.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    EXPECT_TRUE(cleanup.isCanceled());
    // Nothing ran against the closed library, and a cancel is no failure.
    EXPECT_TRUE(QFile::exists(storedFile));
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(StorageScopeTest, SyncActivityStopsBeingShownOnceTheScopeIsDisposed)
{
    auto scope = makeScope();
    SyncActivityController& activity = scope->syncActivity();
    QPromise<void> run;
    run.start();
    const QFuture<void> tracked = activity.track([&] { return run.future(); });
    EXPECT_TRUE(activity.isSyncing());
    int notifications = 0;
    QObject context;
    QObject::connect(&activity, &SyncActivityController::changed, &context,
                     [&] { ++notifications; });

    // A run that ends after the library went away tells nobody.
    scope->dispose();
    run.finish();
    test::waitForFinished(tracked);
    EXPECT_EQ(notifications, 0);
}

TEST_F(StorageScopeTest, ACleanupThatCannotRunIsLoggedAndTheScopeStands)
{
    // A library written by a newer version: the open, and so the clean-up, fail.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(layout.databaseFilePath().toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(
        sqlite3_exec(db, "CREATE TABLE t(x); PRAGMA user_version = 99;", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    auto scope = makeScope();
    test::waitForFinished(scope->pendingAttachmentCleanup());
    QCoreApplication::processEvents();

    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, AppLogLevel::warning);
    EXPECT_EQ(entries[0].message, u"pending attachment cleanup could not resume at startup"_s);
    EXPECT_EQ(entries[0].category, u"storage"_s);
    EXPECT_TRUE(entries[0].error.has_value());
    // Later library work still runs.
    bool ran = false;
    test::waitForFinished(scope->libraryOperations().enqueue([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

TEST_F(StorageScopeTest, WithoutASyncServiceTheAccountSessionWorksLocallyOnly)
{
    auto scope = makeScope();
    AuthSessionManager& manager = scope->authSessionManager();
    EXPECT_EQ(scope->authApiClient(), nullptr);
    EXPECT_FALSE(manager.hasAuthApiClient()) << "account features show as not configured";

    ASSERT_TRUE(test::waitUntil([&] { return manager.status() != AuthSessionStatus::restoring; }))
        << "the scope restores the session without being asked";
    EXPECT_EQ(manager.status(), AuthSessionStatus::signedOut);
    const QFuture<AuthRuntimeSession> login = manager.login(u"a@b.c"_s, u"pw"_s);
    test::waitForFinished(login);
    try {
        QFuture<AuthRuntimeSession>(login).waitForFinished();
        ADD_FAILURE() << "a login without a service must fail";
    } catch (const AuthPreconditionError& error) {
        EXPECT_STREQ(error.what(), "Sync auth is not configured.");
    }
}

TEST_F(StorageScopeTest, WithASyncServiceTheSavedSessionIsRestoredFromItsNamespacedKeys)
{
    {
        PersistentAuthSessionStore saved(secureValues, preferences, u"team.a"_s);
        AuthStoredSession stored;
        stored.refreshToken = u"refresh-0"_s;
        stored.account = {{"id", "acc-0"}};
        test::waitForFinished(saved.write(stored));
    }
    ASSERT_TRUE(secureValues.values.contains(u"auth.refresh_token.team.a"_s));

    auto scope = makeScope({.pushUrl = u"https://sync.example.test/api/v1/sync/push"_s,
                            .pullUrl = {},
                            .sessionKeyNamespace = u" team.a "_s});
    AuthSessionManager& manager = scope->authSessionManager();
    EXPECT_NE(scope->authApiClient(), nullptr);
    EXPECT_TRUE(manager.hasAuthApiClient());
    ASSERT_TRUE(test::waitUntil([&] { return manager.status() != AuthSessionStatus::restoring; }));
    EXPECT_EQ(manager.status(), AuthSessionStatus::authenticated);
    EXPECT_EQ(manager.accountId(), u"acc-0"_s);
    EXPECT_EQ(manager.persistenceStatus(), AuthSessionPersistenceStatus::available);
}

TEST_F(StorageScopeTest, TheLibraryIsBoundAndOpenedForTheAccountItSyncedWithWithoutBeingAsked)
{
    {
        SystemClock clock;
        AppDatabase database(layout.databaseFilePath(), clock);
        EntitySyncMetaRepository(StoreContext(database, clock))
            .upsertMetadata({.accountId = u"acc-0"_s, .entityId = u"d1"_s});
        PersistentAuthSessionStore saved(secureValues, preferences, u"team.a"_s);
        AuthStoredSession stored;
        stored.refreshToken = u"refresh-0"_s;
        stored.user = {{"email", "me@example.org"}};
        stored.account = {{"id", "acc-0"}};
        stored.device = {{"clientDeviceId", "dev-0"}};
        test::waitForFinished(saved.write(stored));
    }

    auto scope = makeScope({.pushUrl = u"https://sync.example.test/api/v1/sync/push"_s,
                            .pullUrl = {},
                            .sessionKeyNamespace = u"team.a"_s});
    const LibraryAccessController& access = scope->libraryAccess();
    ASSERT_TRUE(test::waitUntil(
        [&] { return access.state().status == LibraryAccessStatus::boundAvailable; }));
    EXPECT_EQ(access.state().currentUserEmail, u"me@example.org"_s);
    EXPECT_EQ(scope->librarySyncBinding().binding()->userEmail, u"me@example.org"_s);
    EXPECT_TRUE(scope->librarySyncBinding().isSyncAllowedForCurrentSession());
    EXPECT_EQ(test::awaitResult(scope->syncPushContext().getCurrentContext()),
              (SyncPushContext{u"acc-0"_s, u"dev-0"_s, u"dev-0"_s}));
}

TEST_F(StorageScopeTest, WithoutASyncServiceNoSyncRequestCanLeaveAndNothingIsGated)
{
    auto scope = makeScope();

    EXPECT_EQ(test::awaitResult(scope->syncPushContext().getCurrentContext()), std::nullopt);
    EXPECT_EQ(test::awaitResult(scope->syncAccessTokens().getAccessToken()), std::nullopt);
    EXPECT_EQ(test::awaitResult(scope->legalCloudAccess().checkCloudAccess(true)).disposition,
              LegalCloudAccessDisposition::allowed);
}

TEST_F(StorageScopeTest, StateAndRestoreClientsCallTheAddressesDerivedFromTheSyncUrl)
{
    EXPECT_EQ(makeScope()->syncStateClient(), nullptr);
    EXPECT_EQ(makeScope()->restoreResetClient(), nullptr);

    test::FakeSyncService service;
    auto scope = makeScope(
        {.pushUrl = {}, .pullUrl = service.pullUri().toString(), .sessionKeyNamespace = {}});
    ASSERT_NE(scope->syncStateClient(), nullptr);
    ASSERT_NE(scope->restoreResetClient(), nullptr);
    EXPECT_EQ(test::awaitResult(scope->syncStateClient()->fetchState()).activeGenerationId,
              u"gen-1"_s);
    EXPECT_EQ(test::awaitResult(scope->restoreResetClient()->startRestore({})).restoreId, u"r-1"_s);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].rawPath, "/api/v1/sync/state");
    EXPECT_EQ(requests[1].rawPath, "/api/v1/sync/restore-reset/start");
    // Signed out: the session gives no token, and none is sent.
    EXPECT_FALSE(requests[0].hasHeader("authorization"));
}

TEST_F(StorageScopeTest, TheRestoreAndBackupEntriesFollowTheLayoutAndTheBuild)
{
    PlatformDirectories directories;
    directories.applicationSupport = temp.filePath(u"support"_s);
    directories.temporary = temp.filePath(u"tmp"_s);
    QDir().mkpath(*directories.temporary);
    auto scope = std::make_unique<StorageScope>(
        app, layout, 0, SyncEndpointsConfiguration(SyncBuildSettings{}), log.logger(), directories);

    // The marker lies beside the root; while it is pending, nothing may replace the library.
    RestoreResetMarker marker;
    marker.restoreResetRequired = true;
    marker.clientRestoreId = u"c-1"_s;
    marker.phase = RestoreResetMarker::baselineUploading;
    scope->restoreResetMarkers().write(marker);
    EXPECT_TRUE(QFile::exists(temp.filePath(u".vellora_restore_reset_marker.json"_s)));
    EXPECT_THROW(scope->destructiveOperationGuard().assertCanReplaceLocalLibrary(u"x"_s),
                 ActiveRestoreResetBlocksLocalReplacementException);
    scope->restoreResetMarkers().clear();
    EXPECT_NO_THROW(scope->destructiveOperationGuard().assertCanReplaceLocalLibrary(u"x"_s));

    // Without a sync service there is no restore-reset, and the repairs say so.
    EXPECT_EQ(scope->restoreResetService(), nullptr);
    EXPECT_EQ(test::failureText(scope->syncRepair().useLocalLibraryAsCloud()),
              "Sync repair is not configured for local-to-cloud reset.");

    // Safety backups go to the application-support folder given.
    const QString archive =
        test::awaitResult(scope->safetyBackups().createSafetyBackup()).archivePath;
    EXPECT_EQ(QFileInfo(archive).absolutePath(),
              QDir(directories.applicationSupport).filePath(u"Vellora Safety Backups"_s));
    EXPECT_EQ(ZipArchiveReader(archive).entryNames().last(), u"library/data.sqlite"_s);
    scope->dispose();

    test::FakeSyncService service;
    auto synced = makeScope(
        {.pushUrl = {}, .pullUrl = service.pullUri().toString(), .sessionKeyNamespace = {}});
    EXPECT_NE(synced->restoreResetService(), nullptr);
    // Signed out: no context to repair for.
    EXPECT_EQ(test::failureText(synced->syncRepair().useLocalLibraryAsCloud()),
              "Sync repair requires an authenticated sync context.");
    EXPECT_EQ(test::failureText(synced->syncRepair().replaceLocalLibraryFromCloud()),
              "Sync repair is not configured for cloud reload.");
}

TEST_F(StorageScopeTest, ThePushLeavesOnlyForABuildWithAPushUrlAndASignedInAccount)
{
    test::FakeSyncService service;
    for (const bool withPushUrl : {false, true}) {
        SCOPED_TRACE(withPushUrl ? "push URL" : "no push URL");
        auto scope = makeScope({.pushUrl = withPushUrl ? service.pushUri().toString() : QString(),
                                .pullUrl = {},
                                .sessionKeyNamespace = {}});
        // An entry ready to go, written on the sync worker's own connection.
        const QString id = withPushUrl ? u"m-push"_s : u"m-none"_s;
        test::awaitResult(scope->syncDatabaseWorker().run([id](const StoreContext& context) {
            return context.connection().transaction([&] {
                return PendingMutationRepository(context)
                    .enqueueMutationInCurrentTransaction({.clientMutationId = id,
                                                          .entityType = SyncEntityType::snippet,
                                                          .entityId = u"s1"_s,
                                                          .changedFieldsJson = u"{}"_s})
                    .localEnqueueSeq;
            });
        }));
        const ForegroundSyncPushOutcome outcome =
            test::awaitResult(scope->foregroundPush().pushNowIfConfigured(true));
        EXPECT_EQ(outcome.disposition, ForegroundSyncPushDisposition::skippedMissingContext);
        EXPECT_EQ(PendingMutationRepository(StoreContext(scope->database(), app.clock()))
                      .getById(id)
                      ->attemptCount,
                  0);
        // The worker lets go of its connection before the database closes.
        scope->dispose();
    }
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(StorageScopeTest, AScopeDisposedWhileTheAccessIsDecidedEndsQuietly)
{
    auto scope = makeScope();
    int changes = 0;
    QObject::connect(&scope->libraryAccess(), &LibraryAccessController::changed,
                     &scope->libraryAccess(), [&changes] { ++changes; });
    scope->dispose();
    scope.reset();
    test::drainEvents();
    EXPECT_EQ(changes, 0);
}

} // namespace
} // namespace vellora
