/*
 * Drives the sync orchestrator of a real storage scope against the fake sync service, and checks
 * what a run reports and what it leaves in the library database. prepareLibrary writes the account
 * binding, a ready sync state with a generation, and a stored session before any scope exists, so
 * it has to be called before makeScope. run blocks on the run's future and returns its single
 * result. pushedIds and count read back the requests the service recorded and values from the
 * scope's database, and every test disposes each scope it builds.
 */
#include "app/app_scope.h"
#include "app/storage_scope.h"

#include "recording_log_sink.h"

#include "application/services/library_operation_coordinator.h"
#include "application/services/sync_activity_controller.h"
#include "application/sync_orchestration/sync_orchestrator.h"
#include "application/sync_orchestration/sync_run_result_text.h"
#include "core/utils/clock.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/pending_mutations_table.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/database/tables/snippets_table.h"
#include "infrastructure/network/auth_session_records.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/preferences/persistent_auth_session_store.h"
#include "infrastructure/repositories/library_sync_binding_repository.h"
#include "infrastructure/repositories/pending_mutation_repository.h"
#include "infrastructure/repositories/store_context.h"
#include "infrastructure/repositories/sync_state_repository.h"
#include "infrastructure/windowing/window_mode_geometry_coordinator.h"
#include "support/fake_sync_service.h"
#include "support/future_wait.h"
#include "support/in_memory_secure_value_store.h"
#include "support/signed_in_account_replies.h"
#include "support/temp_dir.h"

#include <QDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Json = nlohmann::ordered_json;
using Disposition = SyncOrchestratorResultDisposition;

// A library of account "acc" on this device, signed in, over the fake sync service for the
// sync and the account calls, with the scope's own services throughout.
class SyncOrchestratorScopeTest : public testing::Test
{
protected:
    // The AppScope is built over the fixture's own preference and secure value stores; they are
    // declared before it, so they exist by the time it is constructed.
    SyncOrchestratorScopeTest()
        : app(preferences, nullptr, nullptr, &secureValues)
    {
        directories.applicationSupport = temp.filePath(u"support"_s);
        directories.temporary = temp.filePath(u"tmp"_s);
        // Only the temporary directory is created here; the backup checks below look for a folder
        // under the support path.
        QDir().mkpath(*directories.temporary);
        // The account calls share the host: a fresh token on refresh, the legal terms accepted.
        service.setReplyHook([](const test::FakeSyncService::Request& request,
                                const std::function<test::FakeSyncService::Reply()>& serve)
                                 -> test::FakeSyncService::Reply {
            // Requests the signed-in account helper recognises get its canned reply. Everything
            // else, including push and pull, falls through to the fake service's own serving,
            // scripted replies included.
            if (std::optional<test::FakeSyncService::Reply> reply =
                    test::signedInAccountReply(request))
                return *reply;
            return serve();
        });
    }

    // Signed in as "acc", the library bound to it under `generation`, with `prepare` run on
    // the library first.
    void prepareLibrary(const QString& generation,
                        const std::function<void(const StoreContext&)>& prepare = {})
    {
        // A separate database handle on the file the scope will open. The rows it writes are in
        // place before makeScope is called, and the handle goes away when this function returns.
        SystemClock clock;
        AppDatabase database(layout.databaseFilePath(), clock);
        const StoreContext context(database, clock);
        // The account, user id and email match the session written below, so the scope finds the
        // stored session bound to this library.
        LibrarySyncBindingRepository(context).upsertBinding(u"acc"_s, std::nullopt, 1,
                                                            u"me@example.org"_s, u"user-1"_s);
        // A ready state under the given generation. The replaced-generation test passes one that
        // differs from the generation the run ends with.
        SyncStateRepository(context).upsertSyncState(u"acc"_s, SyncBootstrapState::ready,
                                                     std::optional<QString>(generation));
        if (prepare)
            prepare(context);
        // Writes the session through the same secure value and preference stores the AppScope
        // reads, so a scope built afterwards starts signed in.
        PersistentAuthSessionStore saved(secureValues, preferences);
        AuthStoredSession stored;
        stored.refreshToken = u"refresh-0"_s;
        stored.user = {{"id", "user-1"}, {"email", "me@example.org"}};
        stored.account = {{"id", "acc"}};
        stored.device = {{"clientDeviceId", "dev-1"}};
        // write returns a future; waiting on it guarantees the session is stored before the test
        // builds a scope.
        test::waitForFinished(saved.write(stored));
    }

    // With withSync false the push and pull URLs stay unset, which is the "no sync service" case
    // of the first test.
    std::unique_ptr<StorageScope> makeScope(bool withSync = true)
    {
        SyncBuildSettings sync;
        if (withSync) {
            sync.pushUrl = service.pushUri().toString();
            sync.pullUrl = service.pullUri().toString();
        }
        // Each call builds a fresh scope over the same layout, so a second scope sees what the
        // first one left on disk.
        return std::make_unique<StorageScope>(app, layout, 0, SyncEndpointsConfiguration(sync),
                                              log.logger(), directories);
    }

    // Starts a run with no extra option and waits for it. A missing result is reported as a test
    // failure, and a default result is returned so the caller can still read its fields.
    static SyncOrchestratorRunResult run(StorageScope& scope, SyncOrchestratorTrigger trigger)
    {
        const QFuture<SyncOrchestratorRunResult> running =
            scope.syncOrchestrator().run({trigger, std::nullopt});
        test::waitForFinished(running);
        EXPECT_EQ(running.resultCount(), 1) << "a run always ends with a result";
        return running.resultCount() == 1 ? running.result() : SyncOrchestratorRunResult{};
    }

    // The client mutation ids of the push request `index`.
    std::vector<std::string> pushedIds(std::size_t index) const
    {
        // An index past the recorded pushes gives an empty list instead of failing.
        std::vector<std::string> ids;
        const auto requests = service.requestsTo("push");
        if (index < requests.size()) {
            // Ids come back in the order the push body lists its mutations.
            const Json body = Json::parse(requests[index].body);
            for (const Json& mutation : body["mutations"])
                ids.push_back(mutation["clientMutationId"].get<std::string>());
        }
        return ids;
    }

    // -1 stands for a query that yields no value, so it can never pass for a real count.
    static qint64 count(StorageScope& scope, const QString& query)
    {
        return scope.database().connection().selectValue<qint64>(query).value_or(-1);
    }

    test::TempDir temp;
    AppStorageLayout layout{temp.filePath(u"library"_s)};
    PlatformDirectories directories;
    InMemoryPreferenceStore preferences;
    test::InMemorySecureValueStore secureValues;
    AppScope app;
    test::RecordingLogger log;
    test::FakeSyncService service;
};

// No prepareLibrary call here, so in the withSync case the scope has a service but no stored
// session. Both cases must end blocked as not configured and must not leave the activity marked as
// syncing.
TEST_F(SyncOrchestratorScopeTest, ARunOfTheScopeEndsWithoutASessionOrASyncService)
{
    for (const bool withSync : {false, true}) {
        SCOPED_TRACE(withSync ? "signed out" : "no sync service");
        auto scope = makeScope(withSync);

        EXPECT_EQ(run(*scope, SyncOrchestratorTrigger::manualSync).disposition,
                  Disposition::blockedNotConfigured);
        EXPECT_FALSE(scope->syncActivity().isSyncing());
        scope->dispose();
    }
    // Neither case reaches the service at all, not even for the account calls.
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(SyncOrchestratorScopeTest, OnlyTheFirstBatchOfAManualSyncClaimsEntriesNotYetDue)
{
    // An hour ahead, far enough that neither retry comes due while the test runs.
    const qint64 later = QDateTime::currentMSecsSinceEpoch() + 3'600'000;
    prepareLibrary(u"gen-1"_s, [later](const StoreContext& context) {
        sql::Connection& db = context.connection();
        // One hundred entries fill the first batch: the oldest waits for a retry an hour away,
        // and so does one behind them, before the last queued entry.
        for (int index = 1; index <= 102; ++index) {
            const QString id = u"m%1"_s.arg(index);
            SnippetsTable::insert(
                db, SnippetsCompanion::insert(u"s%1"_s.arg(index), u"T"_s, u"C"_s, 1, 1));
            PendingMutationsCompanion optional;
            // Only m1, first in the queue, and m101, just past the first batch of one hundred,
            // wait for a retry.
            if (index == 1 || index == 101) {
                optional.status = PendingMutationStatus::retryScheduled;
                optional.retryAfterAt = later;
                optional.attemptCount = 1;
            }
            PendingMutationsTable::insert(
                db, PendingMutationsCompanion::insert(
                        id, SyncEntityType::snippet, u"s%1"_s.arg(index),
                        PendingMutationOperation::create,
                        uR"({"title":"T","content":"C","includeInNewPrompts":false,)"
                        uR"("createdAt":1,"updatedAt":1})"_s,
                        index, 1, 1, std::move(optional)));
        }
    });
    auto scope = makeScope();

    const SyncOrchestratorRunResult result = run(*scope, SyncOrchestratorTrigger::manualSync);

    EXPECT_EQ(test::describeRunResult(result), "SyncOrchestratorResultDisposition.synced");
    ASSERT_TRUE(result.normalSync);
    EXPECT_EQ(result.normalSync->pushSummary.batchCount, 2);
    ASSERT_EQ(service.requestsTo("push").size(), 2u);
    // The first batch is m1 through m100. The manual sync claims m1 even though its retry is an
    // hour away.
    EXPECT_EQ(pushedIds(0).front(), "m1");
    EXPECT_EQ(pushedIds(0).size(), 100u);
    // The second batch skips m101, which is not yet due, so only m102 goes out.
    EXPECT_EQ(pushedIds(1), std::vector<std::string>{"m102"});
    const std::optional<PendingMutation> waiting =
        PendingMutationRepository(StoreContext(scope->database(), app.clock())).getById(u"m101"_s);
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->status, PendingMutationStatus::retryScheduled);
    EXPECT_EQ(waiting->retryAfterAt, later);
    // Only m101 is left in the queue; every pushed entry has been removed.
    EXPECT_EQ(count(*scope, u"SELECT count(*) FROM pending_mutations"_s), 1);
    scope->dispose();
}

TEST_F(SyncOrchestratorScopeTest, APushRefusedForTheLegalTermsStillAsksThePull)
{
    prepareLibrary(u"gen-1"_s, [](const StoreContext& context) {
        SnippetsTable::insert(context.connection(),
                              SnippetsCompanion::insert(u"s1"_s, u"T"_s, u"C"_s, 1, 1));
        PendingMutationsTable::insert(
            context.connection(),
            PendingMutationsCompanion::insert(u"m1"_s, SyncEntityType::snippet, u"s1"_s,
                                              PendingMutationOperation::create,
                                              uR"({"title":"T","content":"C"})"_s, 1, 1, 1));
    });
    // Only the push is scripted, with a 428 reply carrying the legal-acceptance error code.
    service.script("push", {428, R"({"errorCode":"legal_acceptance_required"})"});
    auto scope = makeScope();

    const SyncOrchestratorRunResult result = run(*scope, SyncOrchestratorTrigger::foregroundAuto);

    // The refused push makes the run as a whole a no-op rather than a failure.
    EXPECT_EQ(test::describeRunResult(result), "SyncOrchestratorResultDisposition.noOp");
    ASSERT_TRUE(result.normalSync);
    EXPECT_EQ(result.normalSync->pushDisposition,
              ForegroundSyncPushDisposition::blockedLegalAcceptanceRequired);
    EXPECT_EQ(result.normalSync->pullPhase, SyncOrchestratorPullPhase::skipped);
    EXPECT_EQ(result.normalSync->pullDisposition,
              ForegroundSyncPullDisposition::blockedLegalAcceptanceRequired);
    // The refusal the push met keeps the pull from asking the server again.
    EXPECT_TRUE(service.requestsTo("pull").empty());
    // The refused mutation stays queued for a later run.
    EXPECT_EQ(count(*scope, u"SELECT count(*) FROM pending_mutations"_s), 1);
    scope->dispose();
}

TEST_F(SyncOrchestratorScopeTest, OnlyAManualSyncReloadsALibraryOfAReplacedGeneration)
{
    const auto addProject = [](const StoreContext& context) {
        ProjectsTable::insert(context.connection(),
                              ProjectsCompanion::insert(u"p1"_s, u"Work"_s, u"work"_s, 1, 1));
    };
    prepareLibrary(u"gen-old"_s, addProject);
    const QString projects = u"SELECT count(*) FROM projects WHERE id = 'p1'"_s;
    {
        // The inner block destroys the first scope before the second one is built on the same
        // library.
        auto scope = makeScope();
        const SyncOrchestratorRunResult result =
            run(*scope, SyncOrchestratorTrigger::foregroundAuto);

        EXPECT_EQ(test::describeRunResult(result),
                  "SyncOrchestratorResultDisposition.needsSyncRecovery");
        // The automatic run changed nothing: the local project is still there, the old generation
        // is kept, and no backup folder is made.
        EXPECT_EQ(count(*scope, projects), 1);
        EXPECT_EQ(SyncStateRepository(StoreContext(scope->database(), app.clock()))
                      .getByAccountId(u"acc"_s)
                      ->syncGenerationId,
                  u"gen-old"_s);
        EXPECT_FALSE(QDir(directories.applicationSupport).exists(u"Vellora Safety Backups"_s));
        scope->dispose();
    }

    auto scope = makeScope();
    const SyncOrchestratorRunResult result = run(*scope, SyncOrchestratorTrigger::manualSync);

    // The wipe is queued from inside the run and runs at once instead of behind it.
    EXPECT_EQ(test::describeRunResult(result),
              "SyncOrchestratorResultDisposition.pulledCloudLibrary");
    // The manual run wiped the local project and took on the server's generation.
    EXPECT_EQ(count(*scope, projects), 0);
    EXPECT_EQ(SyncStateRepository(StoreContext(scope->database(), app.clock()))
                  .getByAccountId(u"acc"_s)
                  ->syncGenerationId,
              u"gen-1"_s);
    // A safety backup folder exists after the reload, and the automatic run above made none.
    EXPECT_TRUE(QDir(directories.applicationSupport).exists(u"Vellora Safety Backups"_s));
    EXPECT_FALSE(scope->syncActivity().isSyncing());
    // No library operation is left waiting, since the wipe ran within the run.
    EXPECT_EQ(scope->libraryOperations().waitingCount(), 0);
    scope->dispose();
}

} // namespace
} // namespace vellora
