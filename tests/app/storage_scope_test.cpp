/*
 * Tests of StorageScope, the object built from an AppScope, a storage layout, sync endpoint
 * settings and a logger, covering what it starts by itself and what its accessors hand out. Each
 * test builds a scope over a fresh temporary library, sometimes seeded first through a separate
 * AppDatabase or a saved auth session, sometimes pointed at a FakeSyncService, and then waits on
 * the futures the scope returns. The cases cover the resumed attachment clean-up, dispose()
 * cancelling queued work and silencing notifications, and the local-only behaviour when no sync
 * URL is set. They also cover session restore and library binding, the push, pull and repair
 * paths, and a full reload from the cloud. Several tests call dispose() before a scope is
 * destroyed or before another scope opens the same library.
 */
#include "app/app_scope.h"
#include "app/storage_scope.h"

#include "recording_log_sink.h"

#include "application/services/auth_session_manager.h"
#include "application/services/foreground_sync_pull_coordinator.h"
#include "application/services/foreground_sync_push_coordinator.h"
#include "application/services/legal_cloud_access_controller.h"
#include "application/services/library_access_controller.h"
#include "application/services/library_operation_coordinator.h"
#include "application/services/library_sync_binding_controller.h"
#include "application/services/local_library_destructive_operation_guard.h"
#include "application/services/local_safety_backup_service.h"
#include "application/services/local_sync_push_service.h"
#include "application/services/restore_reset_service.h"
#include "application/services/sync_activity_controller.h"
#include "application/services/sync_database_worker.h"
#include "application/services/sync_push_context_provider.h"
#include "application/services/sync_repair_service.h"
#include "core/utils/clock.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/acknowledged_delete_barriers_table.h"
#include "infrastructure/database/tables/conflict_staging_entries_table.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/database/tables/pending_mutations_table.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/database/tables/snippets_table.h"
#include "infrastructure/network/auth_api_client.h"
#include "infrastructure/network/sync_restore_reset_client.h"
#include "infrastructure/network/sync_state_bootstrap_client.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/preferences/persistent_auth_session_store.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/library_sync_binding_repository.h"
#include "infrastructure/repositories/pending_mutation_repository.h"
#include "infrastructure/repositories/store_context.h"
#include "infrastructure/repositories/sync_state_repository.h"
#include "infrastructure/storage/restore_reset_marker_store.h"
#include "infrastructure/storage/zip_archive.h"
#include "support/fake_sync_service.h"
#include "support/future_wait.h"
#include "support/in_memory_secure_value_store.h"
#include "support/sync_service_rows.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Fixture giving each test its own TempDir. Members initialize in declaration order, so layout
// follows temp, storedFile follows layout, and app comes after the preference and secure stores it
// is handed.
class StorageScopeTest : public testing::Test
{
protected:
    // AppScope receives the in-memory preference store and secure store, with nullptr for its
    // other two arguments. The attachments subfolder "aa" is created up front because QFile does
    // not create missing folders when it opens storedFile for writing.
    StorageScopeTest()
        : app(preferences, nullptr, nullptr, &secureValues)
    {
        QDir().mkpath(layout.attachmentsDirectoryPath() + u"/aa"_s);
    }

    // A library whose last run left the clean-up of one attachment file pending.
    void prepareLibraryWithPendingCleanup()
    {
        {
            // Seeding uses its own clock and AppDatabase inside a block, so this connection is
            // closed before the scope under test opens the same file.
            SystemClock clock;
            AppDatabase database(layout.databaseFilePath(), clock);
            // The job's storage_path is relative to the library root and names the same file as
            // storedFile. The tests can therefore see the job run when that file disappears.
            database.connection().executeScript(
                u"INSERT INTO attachment_cleanup_jobs (storage_path, dialog_id, attempt_count,"
                u" created_at, updated_at) VALUES ('attachments/aa/aa_gone.png', 'd1', 1, 1, 1)"_s);
        }
        // Opening for writing creates the empty attachment file on disk. It is closed when the
        // QFile leaves scope at the end of the helper.
        QFile file(storedFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // A default SyncBuildSettings has neither a push nor a pull URL, which these tests treat as a
    // build without a sync service. This overload passes no PlatformDirectories; tests that need
    // backups or a temporary folder build the scope themselves.
    std::unique_ptr<StorageScope> makeScope(SyncBuildSettings sync = {})
    {
        return std::make_unique<StorageScope>(app, layout, 0, SyncEndpointsConfiguration(sync),
                                              log.logger());
    }

    test::TempDir temp;
    AppStorageLayout layout{temp.filePath(u"library"_s)};
    // Absolute path of the attachment that the seeded clean-up jobs point at. Its existence is the
    // signal that a job has or has not run.
    QString storedFile = layout.attachmentsDirectoryPath() + u"/aa/aa_gone.png"_s;
    InMemoryPreferenceStore preferences;
    // No test reaches the user's keyring.
    test::InMemorySecureValueStore secureValues;
    // Shared by every scope a test builds, so a second scope made in the same test sees the same
    // preferences and secure values.
    AppScope app;
    // Collects every log entry, so tests can assert that nothing was logged or that exactly one
    // warning was.
    test::RecordingLogger log;
};

// Building the scope must only queue the resumed clean-up. The test checks that the future is
// unfinished and the file still present right after construction.
TEST_F(StorageScopeTest, PendingAttachmentCleanupResumesThroughTheQueueWithoutHoldingUpTheScope)
{
    prepareLibraryWithPendingCleanup();
    auto scope = makeScope();
    // Queued, not run: building the scope does not wait for it.
    EXPECT_FALSE(scope->pendingAttachmentCleanup().isFinished());
    EXPECT_TRUE(QFile::exists(storedFile));

    // Once the queued job has run, the file is deleted and its row leaves attachment_cleanup_jobs.
    // A successful resume writes nothing to the log.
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
    // dispose() comes before the scope is destroyed. The cleanup future is held in a separate
    // copy, so it can still be inspected after reset().
    scope->dispose();
    scope.reset();
    // Delivers posted events and processes pending ones. If the job ran anyway after disposal, it
    // would show here as the file vanishing or as a logged failure.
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
    // A promise started by hand gives a sync run whose end the test controls. track() takes a
    // factory that returns the run's future, and the controller reports syncing as soon as it is
    // tracking it.
    QPromise<void> run;
    run.start();
    const QFuture<void> tracked = activity.track([&] { return run.future(); });
    EXPECT_TRUE(activity.isSyncing());
    int notifications = 0;
    // A local context object is the receiver, so the connection is dropped when the test body
    // ends.
    QObject context;
    QObject::connect(&activity, &SyncActivityController::changed, &context,
                     [&] { ++notifications; });

    // A run that ends after the library went away tells nobody.
    scope->dispose();
    // The tracked run finishes only after dispose(). Its completion must not emit changed, so the
    // count stays at 0.
    run.finish();
    test::waitForFinished(tracked);
    EXPECT_EQ(notifications, 0);
}

TEST_F(StorageScopeTest, ACleanupThatCannotRunIsLoggedAndTheScopeStands)
{
    // A library written by a newer version: the open, and so the clean-up, fail.
    sqlite3* db = nullptr;
    // The database file is written directly with sqlite3 before any scope opens it. The scope then
    // meets it on its first open.
    ASSERT_EQ(sqlite3_open(layout.databaseFilePath().toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(
        sqlite3_exec(db, "CREATE TABLE t(x); PRAGMA user_version = 99;", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    // Construction still succeeds here. The failure shows only through the clean-up future and one
    // warning in the log, not as an exception.
    auto scope = makeScope();
    test::waitForFinished(scope->pendingAttachmentCleanup());
    // Processes pending events before the log is read, so any handling queued behind the failed
    // future has run.
    QCoreApplication::processEvents();

    const auto entries = log.entries();
    // Exactly one entry: the warning in the "storage" category, with the error attached.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, AppLogLevel::warning);
    EXPECT_EQ(entries[0].message, u"pending attachment cleanup could not resume at startup"_s);
    EXPECT_EQ(entries[0].category, u"storage"_s);
    EXPECT_TRUE(entries[0].error.has_value());
    // Later library work still runs.
    bool ran = false;
    // The library operation queue keeps accepting work after the failed clean-up. enqueue returns
    // a future that finishes once the lambda has run.
    test::waitForFinished(scope->libraryOperations().enqueue([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

TEST_F(StorageScopeTest, WithoutASyncServiceTheAccountSessionWorksLocallyOnly)
{
    auto scope = makeScope();
    AuthSessionManager& manager = scope->authSessionManager();
    // With no push or pull URL no auth API client is created, and the manager knows it has none.
    EXPECT_EQ(scope->authApiClient(), nullptr);
    EXPECT_FALSE(manager.hasAuthApiClient()) << "account features show as not configured";

    // The wait ends once the scope's own restore attempt leaves the restoring status. With no
    // saved session it lands on signedOut.
    ASSERT_TRUE(test::waitUntil([&] { return manager.status() != AuthSessionStatus::restoring; }))
        << "the scope restores the session without being asked";
    EXPECT_EQ(manager.status(), AuthSessionStatus::signedOut);
    // login() still returns a future instead of throwing, and the future ends with the failure.
    const QFuture<AuthRuntimeSession> login = manager.login(u"a@b.c"_s, u"pw"_s);
    test::waitForFinished(login);
    try {
        // login is const, so a copy is made to call waitForFinished. The test relies on that call
        // rethrowing the stored AuthPreconditionError, whose message it checks.
        QFuture<AuthRuntimeSession>(login).waitForFinished();
        ADD_FAILURE() << "a login without a service must fail";
    } catch (const AuthPreconditionError& error) {
        EXPECT_STREQ(error.what(), "Sync auth is not configured.");
    }
}

TEST_F(StorageScopeTest, WithASyncServiceTheSavedSessionIsRestoredFromItsNamespacedKeys)
{
    {
        // The session is saved under the "team.a" namespace. The check below shows the namespace
        // becoming a suffix of the secure-store key name.
        PersistentAuthSessionStore saved(secureValues, preferences, u"team.a"_s);
        AuthStoredSession stored;
        stored.refreshToken = u"refresh-0"_s;
        stored.account = {{"id", "acc-0"}};
        test::waitForFinished(saved.write(stored));
    }
    ASSERT_TRUE(secureValues.values.contains(u"auth.refresh_token.team.a"_s));

    // The namespace is given with surrounding spaces, yet the saved session is found. The scope
    // therefore matches it to the trimmed "team.a". A push URL alone is enough for an auth client
    // to exist.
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
        // Seeds sync metadata that ties entity d1 to account acc-0, so the library already holds
        // data synced with that account before the scope opens it.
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

    // No request is made to bind the library. The scope reaches boundAvailable by itself from the
    // saved session and the existing metadata.
    auto scope = makeScope({.pushUrl = u"https://sync.example.test/api/v1/sync/push"_s,
                            .pullUrl = {},
                            .sessionKeyNamespace = u"team.a"_s});
    const LibraryAccessController& access = scope->libraryAccess();
    ASSERT_TRUE(test::waitUntil(
        [&] { return access.state().status == LibraryAccessStatus::boundAvailable; }));
    // The binding and the access state both take the user email stored in the session.
    EXPECT_EQ(access.state().currentUserEmail, u"me@example.org"_s);
    EXPECT_EQ(scope->librarySyncBinding().binding()->userEmail, u"me@example.org"_s);
    EXPECT_TRUE(scope->librarySyncBinding().isSyncAllowedForCurrentSession());
    // The push context is built from the session: account "acc-0", then "dev-0" twice, both taken
    // from the device's clientDeviceId.
    EXPECT_EQ(test::awaitResult(scope->syncPushContext().getCurrentContext()),
              (SyncPushContext{u"acc-0"_s, u"dev-0"_s, u"dev-0"_s}));
}

TEST_F(StorageScopeTest, WithoutASyncServiceNoSyncRequestCanLeaveAndNothingIsGated)
{
    auto scope = makeScope();

    // Without a sync service there is neither a push context nor an access token, and the legal
    // cloud-access check lets everything through.
    EXPECT_EQ(test::awaitResult(scope->syncPushContext().getCurrentContext()), std::nullopt);
    EXPECT_EQ(test::awaitResult(scope->syncAccessTokens().getAccessToken()), std::nullopt);
    EXPECT_EQ(test::awaitResult(scope->legalCloudAccess().checkCloudAccess(true)).disposition,
              LegalCloudAccessDisposition::allowed);
}

TEST_F(StorageScopeTest, StateAndRestoreClientsCallTheAddressesDerivedFromTheSyncUrl)
{
    // Each call builds a temporary scope that is destroyed at the end of its statement. Without
    // URLs neither client exists.
    EXPECT_EQ(makeScope()->syncStateClient(), nullptr);
    EXPECT_EQ(makeScope()->restoreResetClient(), nullptr);

    test::FakeSyncService service;
    // Only a pull URL is given, yet both clients are created. Their paths below come from the same
    // "/api/v1/sync" base as the fake service's pull address.
    auto scope = makeScope(
        {.pushUrl = {}, .pullUrl = service.pullUri().toString(), .sessionKeyNamespace = {}});
    ASSERT_NE(scope->syncStateClient(), nullptr);
    ASSERT_NE(scope->restoreResetClient(), nullptr);
    // "gen-1" and "r-1" are what the fake service answers when no reply hook is set. Exactly two
    // requests arrive, in call order.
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
    // The temporary folder must exist before the scope is built with these directories.
    QDir().mkpath(*directories.temporary);
    auto scope = std::make_unique<StorageScope>(
        app, layout, 0, SyncEndpointsConfiguration(SyncBuildSettings{}), log.logger(), directories);

    // The marker lies beside the root; while it is pending, nothing may replace the library.
    RestoreResetMarker marker;
    marker.restoreResetRequired = true;
    marker.clientRestoreId = u"c-1"_s;
    marker.phase = RestoreResetMarker::baselineUploading;
    // The marker is written next to the library root, that is, in temp rather than inside the
    // library folder.
    scope->restoreResetMarkers().write(marker);
    EXPECT_TRUE(QFile::exists(temp.filePath(u".vellora_restore_reset_marker.json"_s)));
    // While a marker is pending, the guard throws for any replacement of the local library. After
    // clear() the same call passes.
    EXPECT_THROW(scope->destructiveOperationGuard().assertCanReplaceLocalLibrary(u"x"_s),
                 ActiveRestoreResetBlocksLocalReplacementException);
    scope->restoreResetMarkers().clear();
    EXPECT_NO_THROW(scope->destructiveOperationGuard().assertCanReplaceLocalLibrary(u"x"_s));

    // Without a sync service there is no restore-reset, and the repairs say so.
    EXPECT_EQ(scope->restoreResetService(), nullptr);
    // failureText gives the message of the failed future. This repair fails before any network use
    // because the build has no sync endpoints.
    EXPECT_EQ(test::failureText(scope->syncRepair().useLocalLibraryAsCloud()),
              "Sync repair is not configured for local-to-cloud reset.");

    // Safety backups go to the application-support folder given.
    const QString archive =
        test::awaitResult(scope->safetyBackups().createSafetyBackup()).archivePath;
    // The archive lands in the "Vellora Safety Backups" folder under applicationSupport. Its last
    // entry is the library's database file.
    EXPECT_EQ(QFileInfo(archive).absolutePath(),
              QDir(directories.applicationSupport).filePath(u"Vellora Safety Backups"_s));
    EXPECT_EQ(ZipArchiveReader(archive).entryNames().last(), u"library/data.sqlite"_s);
    // The first scope is disposed before a second scope opens the same library.
    scope->dispose();

    test::FakeSyncService service;
    auto synced = makeScope(
        {.pushUrl = {}, .pullUrl = service.pullUri().toString(), .sessionKeyNamespace = {}});
    EXPECT_NE(synced->restoreResetService(), nullptr);
    // Signed out: no context to repair for.
    EXPECT_EQ(test::failureText(synced->syncRepair().useLocalLibraryAsCloud()),
              "Sync repair requires an authenticated sync context.");
    // With a pull URL the reload is there too, and asks for the same context.
    EXPECT_EQ(test::failureText(synced->syncRepair().replaceLocalLibraryFromCloud()),
              "Sync repair requires an authenticated sync context.");
    // Both repairs fail on the missing signed-in context before sending anything, so the fake
    // service sees no request.
    EXPECT_TRUE(service.requests().empty());
    synced->dispose();

    // A build that pushes but does not pull cannot reload from the cloud.
    auto pushOnly = makeScope(
        {.pushUrl = service.pushUri().toString(), .pullUrl = {}, .sessionKeyNamespace = {}});
    // With only a push URL, the reload path reports that it is not configured, not that a sign-in
    // is missing.
    EXPECT_EQ(test::failureText(pushOnly->syncRepair().replaceLocalLibraryFromCloud()),
              "Sync repair is not configured for cloud reload.");
}

TEST_F(StorageScopeTest, ThePushLeavesOnlyForABuildWithAPushUrlAndASignedInAccount)
{
    test::FakeSyncService service;
    // The same steps run for a build without and with a push URL. Each pass gets a new scope over
    // the same library and a distinct mutation id, so the rows do not collide.
    for (const bool withPushUrl : {false, true}) {
        SCOPED_TRACE(withPushUrl ? "push URL" : "no push URL");
        auto scope = makeScope({.pushUrl = withPushUrl ? service.pushUri().toString() : QString(),
                                .pullUrl = {},
                                .sessionKeyNamespace = {}});
        // An entry ready to go, written on the sync worker's own connection.
        const QString id = withPushUrl ? u"m-push"_s : u"m-none"_s;
        // The entry is queued in a transaction on the sync worker's connection, and its local
        // sequence number is returned. awaitResult waits until the worker has committed it.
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
        // Both passes give skippedMissingContext, since no one is signed in. A push URL alone does
        // not send anything.
        const ForegroundSyncPushOutcome outcome =
            test::awaitResult(scope->foregroundPush().pushNowIfConfigured(true));
        EXPECT_EQ(outcome.disposition, ForegroundSyncPushDisposition::skippedMissingContext);
        // Read back through the main database connection: attemptCount 0 shows no push attempt was
        // recorded for the entry.
        EXPECT_EQ(PendingMutationRepository(StoreContext(scope->database(), app.clock()))
                      .getById(id)
                      ->attemptCount,
                  0);
        // The worker lets go of its connection before the database closes.
        scope->dispose();
    }
    // Neither pass sent a request to the fake service.
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(StorageScopeTest, ThePushSettlesAcknowledgedDeletesStalePushesAndFilesOnTheSyncWorker)
{
    test::FakeSyncService service;
    // The server holds snippet s1 at row version 3 with content "theirs". The local edit below is
    // based on version 1, so the server has moved past it.
    service.putRow("snippet", "s1", 3,
                   {{"includeInNewPrompts", false},
                    {"title", "Snippet"},
                    {"content", "theirs"},
                    {"createdAt", 1},
                    {"updatedAt", 20}});
    auto scope = makeScope(
        {.pushUrl = service.pushUri().toString(), .pullUrl = {}, .sessionKeyNamespace = {}});
    // The start-up resume finishes before the clean-up job below is written, so only the push can
    // be what handles that job.
    test::waitForFinished(scope->pendingAttachmentCleanup());
    // Task c1 with its prompt d1, deleted here; the prompt's older edit failed and was staged. A
    // snippet edited here on a row the server has moved on from. A file whose clean-up waits.
    test::awaitResult(scope->syncDatabaseWorker().run([](const StoreContext& context) {
        sql::Connection& db = context.connection();
        return db.transaction([&] {
            // Account "acc" is in the ready state at generation "gen-1" in this library.
            SyncStateRepository(context).upsertSyncState(u"acc"_s, SyncBootstrapState::ready,
                                                         std::optional<QString>(u"gen-1"_s));
            ProjectsTable::insert(db,
                                  ProjectsCompanion::insert(u"p1"_s, u"Work"_s, u"work"_s, 1, 1));
            ConversationsTable::insert(db,
                                       ConversationsCompanion::insert(u"c1"_s, u"p1"_s, 1, 1, 1));
            DialogsTable::insert(db, DialogsCompanion::insert(u"d1"_s, u"c1"_s, 1, 1));
            SnippetsTable::insert(
                db, SnippetsCompanion::insert(u"s1"_s, u"Snippet"_s, u"mine"_s, 1, 1));
            // Task c1 is marked dirty with a pending delete whose queued mutation is "del". Its
            // last known server row version is 2, and the test later expects the delete barrier to
            // carry that value.
            EntitySyncMetaRepository(context).upsertMetadata(
                {.accountId = u"acc"_s,
                 .entityId = u"c1"_s,
                 .entityType = SyncEntityType::conversation,
                 .lastKnownServerRowVersion = 2,
                 .dirty = true,
                 .lastQueuedMutationId = u"del"_s,
                 .pendingDelete = true});
            // Adds a pending mutation with the given status and base row version 1. The sequence
            // argument fixes the queue order: old-edit 1, del 2, edit 3.
            const auto entry = [&](const QString& id, SyncEntityType type, const QString& entityId,
                                   PendingMutationOperation operation, PendingMutationStatus status,
                                   qint64 sequence) {
                PendingMutationsCompanion optional;
                optional.status = status;
                optional.baseRowVersion = 1;
                PendingMutationsTable::insert(
                    db, PendingMutationsCompanion::insert(id, type, entityId, operation, u"{}"_s,
                                                          sequence, 1, 1, std::move(optional)));
            };
            entry(u"old-edit"_s, SyncEntityType::dialog, u"d1"_s, PendingMutationOperation::update,
                  PendingMutationStatus::failed, 1);
            entry(u"del"_s, SyncEntityType::conversation, u"c1"_s,
                  PendingMutationOperation::deleteEntity, PendingMutationStatus::queued, 2);
            entry(u"edit"_s, SyncEntityType::snippet, u"s1"_s, PendingMutationOperation::update,
                  PendingMutationStatus::queued, 3);
            // A stale-write conflict staged for prompt d1, the one whose older edit failed.
            ConflictStagingEntriesTable::insert(
                db, ConflictStagingEntriesCompanion::insert(u"staged-d1"_s, SyncEntityType::dialog,
                                                            u"d1"_s, ConflictKind::staleWrite,
                                                            u"{}"_s, 1));
            db.executeScript(
                u"INSERT INTO attachment_cleanup_jobs (storage_path, dialog_id, attempt_count,"
                u" created_at, updated_at) VALUES ('attachments/aa/aa_gone.png', 'd1', 0, 1, 1)"_s);
            return true;
        });
    }));
    {
        QFile file(storedFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    ASSERT_NE(scope->syncPush(), nullptr);
    // Pushes the ready mutations for account "acc" from device "dev-1" named "Desk". No push
    // context is needed here, because the account and device are passed directly.
    const LocalSyncPushResult counts = test::awaitResult(
        scope->syncPush()->pushReadyMutations(u"acc"_s, u"dev-1"_s, u"Desk"_s, false));

    // The counts the test expects: one mutation acknowledged and one conflict handled
    // automatically. The push also ran the waiting file clean-up.
    EXPECT_EQ(counts.successCount, 1);
    EXPECT_EQ(counts.autoHandledConflictCount, 1);
    EXPECT_FALSE(QFile::exists(storedFile));
    sql::Connection& db = scope->database().connection();
    // The acknowledged delete: no work of the task or its prompt is left, the task waits for
    // the server's tombstone behind its barrier, its rows still here until then.
    EXPECT_EQ(db.selectValue<qint64>(u"SELECT count(*) FROM pending_mutations"_s), 0);
    EXPECT_EQ(db.selectValue<qint64>(u"SELECT count(*) FROM conflict_staging"_s), 0);
    const std::vector<AcknowledgedDeleteBarrier> barriers =
        AcknowledgedDeleteBarriersTable::select(db, u"1"_s);
    // One barrier for c1, holding version 2 from the seeded metadata, as traced from
    // lastKnownServerRowVersion. The task's metadata stays pendingDelete but is no longer dirty.
    ASSERT_EQ(barriers.size(), 1u);
    EXPECT_EQ(barriers[0].entityId, u"c1"_s);
    EXPECT_EQ(barriers[0].resolvedRootRowVersion, 2);
    const std::optional<EntitySyncMeta> task =
        EntitySyncMetaRepository(StoreContext(scope->database(), app.clock()))
            .getByEntity(SyncEntityType::conversation, u"c1"_s);
    ASSERT_TRUE(task);
    EXPECT_TRUE(task->pendingDelete);
    EXPECT_FALSE(task->dirty);
    EXPECT_EQ(db.selectValue<qint64>(u"SELECT count(*) FROM dialogs WHERE id = 'd1'"_s), 1);
    // The stale snippet edit took the server's row.
    EXPECT_EQ(db.selectValue<QString>(u"SELECT content FROM snippets WHERE id = 's1'"_s),
              u"theirs"_s);
    scope->dispose();
}

TEST_F(StorageScopeTest, ThePullRunsOnlyForABuildWithAPullUrlAndASignedInAccount)
{
    test::FakeSyncService service;
    // Each row pairs a build with the disposition a manual pull must report. A pull URL alone
    // still skips when signed out.
    const struct
    {
        bool withPullUrl;
        ForegroundSyncPullDisposition disposition;
    } cases[] = {
        {false, ForegroundSyncPullDisposition::skippedNotConfigured},
        // Signed out: no account to pull for.
        {true, ForegroundSyncPullDisposition::skippedMissingContext},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.withPullUrl ? "pull URL" : "no pull URL");
        auto scope =
            makeScope({.pushUrl = {},
                       .pullUrl = row.withPullUrl ? service.pullUri().toString() : QString(),
                       .sessionKeyNamespace = {}});
        EXPECT_EQ(
            test::awaitResult(scope->foregroundPull().pullNowIfConfigured(SyncPullTrigger::manual)),
            ForegroundSyncPullOutcome{row.disposition});
        scope->dispose();
    }
    // No request reached the pull route in either case.
    EXPECT_TRUE(service.requestsTo("pull").empty());
}

TEST_F(StorageScopeTest, TheRepairReloadsASignedInLibraryFromTheCloudEndToEnd)
{
    // The cloud is at generation "gen-7" with a task and its prompt; the library, bound to the
    // signed-in account at "gen-0", holds other content and an attachment file.
    test::FakeSyncService service;
    service.putRow("project", "cp", 1, test::projectRowFields("Cloud"));
    service.putRow("conversation", "ct", 1, test::taskRowFields("Cloud task", "cp"));
    service.putRow("dialog", "cd", 1, test::promptRowFields("ct", "from the cloud", 1));
    // The hook answers token refresh with fixed tokens for acc-0 and answers the state route with
    // cloud data at "gen-7". Every other request goes to the fake service's normal handling,
    // including the pull that returns the seeded rows.
    service.setReplyHook([](const test::FakeSyncService::Request& request, const auto& serve) {
        if (request.rawPath.ends_with("/auth/refresh"))
            return test::FakeSyncService::Reply{
                200, R"({"accessToken":"access-1","refreshToken":"refresh-1",)"
                     R"("accessTokenExpiresAt":"2030-01-01T00:00:00Z",)"
                     R"("user":{"id":"user-0","email":"me@example.org"},)"
                     R"("account":{"id":"acc-0"},"device":{"clientDeviceId":"dev-0"}})"};
        if (request.rawPath.ends_with("/state"))
            return test::FakeSyncService::Reply{200, test::stateReplyWithCloudData("gen-7")};
        return serve();
    });
    {
        SystemClock clock;
        AppDatabase database(layout.databaseFilePath(), clock);
        database.connection().executeScript(
            u"INSERT INTO projects (id, name, normalized_name, created_at, updated_at)"
            u" VALUES ('p-old', 'Old work', 'old work', 1, 1);"
            u"INSERT INTO conversations (id, project_id, created_at, updated_at, last_activity_at)"
            u" VALUES ('c-old', 'p-old', 1, 1, 1);"
            u"INSERT INTO dialogs (id, conversation_id, draft_text, created_at, updated_at)"
            u" VALUES ('d-old', 'c-old', 'mine', 1, 1);"
            u"INSERT INTO attachments (id, dialog_id, original_filename, file_size_bytes,"
            u" storage_path, created_at, updated_at) VALUES ('a-old', 'd-old', 'gone.png', 0,"
            u" 'attachments/aa/aa_gone.png', 1, 1);"_s);
        const StoreContext context(database, clock);
        // The library is bound to acc-0 and its sync state is ready at "gen-0". The reload must
        // replace both the content and the generation.
        LibrarySyncBindingRepository(context).upsertBinding(u"acc-0"_s, std::nullopt, 1,
                                                            u"me@example.org"_s, u"user-0"_s);
        SyncStateRepository(context).upsertSyncState(u"acc-0"_s, SyncBootstrapState::ready,
                                                     std::optional<QString>(u"gen-0"_s));
        // The session is saved without a namespace, matching the empty sessionKeyNamespace given
        // to the scope below.
        PersistentAuthSessionStore saved(secureValues, preferences);
        AuthStoredSession stored;
        stored.refreshToken = u"refresh-0"_s;
        stored.user = {{"id", "user-0"}, {"email", "me@example.org"}};
        stored.account = {{"id", "acc-0"}};
        stored.device = {{"clientDeviceId", "dev-0"}};
        test::waitForFinished(saved.write(stored));
    }
    {
        QFile file(storedFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    PlatformDirectories directories;
    directories.applicationSupport = temp.filePath(u"support"_s);
    auto scope = std::make_unique<StorageScope>(
        app, layout, 0,
        SyncEndpointsConfiguration(SyncBuildSettings{.pushUrl = service.pushUri().toString(),
                                                     .pullUrl = service.pullUri().toString(),
                                                     .sessionKeyNamespace = {}}),
        log.logger(), directories);
    const LibraryAccessController& access = scope->libraryAccess();
    ASSERT_TRUE(test::waitUntil(
        [&] { return access.state().status == LibraryAccessStatus::boundAvailable; }));

    // As a sync run does: inside the library operation queue.
    const SyncRepairActionResult result = test::awaitResult(scope->libraryOperations().enqueue(
        [&scope] { return scope->syncRepair().replaceLocalLibraryFromCloud(); }));

    // A default-constructed result is what a repair with nothing to report returns.
    EXPECT_EQ(result, SyncRepairActionResult{});
    sql::Connection& db = scope->database().connection();
    // Joins a table's ids in id order, separated by commas. coalesce turns an empty table into ""
    // instead of NULL, so the attachments check compares with an empty string.
    const auto ids = [&db](const QString& table) {
        return db.selectValue<QString>(u"SELECT coalesce(group_concat(id, ','), '') FROM"
                                       u" (SELECT id FROM %1 ORDER BY id)"_s.arg(table));
    };
    // After the reload, projects holds the cloud's "cp" and "project_no_project". The old "p-old"
    // is gone along with its task, prompt and attachment.
    EXPECT_EQ(ids(u"projects"_s), u"cp,project_no_project"_s);
    EXPECT_EQ(ids(u"conversations"_s), u"ct"_s);
    EXPECT_EQ(ids(u"dialogs"_s), u"cd"_s);
    EXPECT_EQ(ids(u"attachments"_s), QString());
    EXPECT_FALSE(QFile::exists(storedFile));
    EXPECT_EQ(db.selectValue<QString>(u"SELECT account_id || ' ' || bootstrap_state || ' ' ||"
                                      u" sync_generation_id || ' ' || last_applied_commit_id"
                                      u" FROM sync_state"_s),
              u"acc-0 ready gen-7 3"_s);
    EXPECT_EQ(db.selectValue<QString>(u"SELECT account_id FROM library_sync_binding"_s),
              u"acc-0"_s);
    // Still signed in, bound to the same account and open.
    EXPECT_EQ(scope->authSessionManager().accountId(), u"acc-0"_s);
    EXPECT_EQ(access.state().status, LibraryAccessStatus::boundAvailable);
    // The state and the pull went with the session's token.
    for (const char* route : {"state", "pull"}) {
        const auto sent = service.requestsTo(route);
        ASSERT_FALSE(sent.empty()) << route;
        EXPECT_EQ(sent.front().header("authorization"), "Bearer access-1") << route;
    }
    // The old library went into the safety backup first.
    const QDir backups(QDir(directories.applicationSupport).filePath(u"Vellora Safety Backups"_s));
    // Exactly one safety archive was made, and it holds the old attachment file.
    const QStringList archives = backups.entryList({u"*.zip"_s}, QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    const ZipArchiveReader archive(backups.filePath(archives.first()));
    EXPECT_TRUE(archive.entryNames().contains(u"library/attachments/aa/aa_gone.png"_s));
    const QString snapshot = temp.filePath(u"snapshot.sqlite"_s);
    {
        QFile out(snapshot);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The archived database is written out to a file so it can be opened as a separate
        // connection.
        out.write(archive.read(archive.entryNames().indexOf(u"library/data.sqlite"_s)));
    }
    sql::Connection old(snapshot);
    // The snapshot still holds "d-old", which shows the backup was taken before the library was
    // replaced.
    EXPECT_EQ(old.selectValue<QString>(u"SELECT group_concat(id, ',') FROM dialogs"_s), u"d-old"_s);
    scope->dispose();
}

TEST_F(StorageScopeTest, AScopeDisposedWhileTheAccessIsDecidedEndsQuietly)
{
    auto scope = makeScope();
    int changes = 0;
    // The controller itself is the receiver, so the connection goes away with it when the scope is
    // destroyed.
    QObject::connect(&scope->libraryAccess(), &LibraryAccessController::changed,
                     &scope->libraryAccess(), [&changes] { ++changes; });
    // The scope is disposed and destroyed while the access decision may still be pending. Draining
    // events afterwards must not deliver any changed signal.
    scope->dispose();
    scope.reset();
    test::drainEvents();
    EXPECT_EQ(changes, 0);
}

} // namespace
} // namespace vellora
