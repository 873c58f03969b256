/*
 * Tests the sync bookkeeping repositories: the metadata kept for each entity, the restore/reset
 * exclusive lock that blocks local edits, the sync-state row for each account, the single library
 * binding row, and the collection of every account id that ever left a sync trace. Each repository
 * is built from context() over the same database and clock. A test writes through one repository
 * and reads back through it, through another repository or through the raw tables. Lock calls run
 * inside db().transaction because the lock repository checks for a current transaction.
 */
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/library_sync_binding_repository.h"
#include "infrastructure/repositories/local_library_operation_lock_repository.h"
#include "infrastructure/repositories/local_sync_mutation_recorder.h"
#include "infrastructure/repositories/sync_state_repository.h"

#include "sync_store_test_support.h"

#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/pending_mutations_table.h"
#include "infrastructure/database/tables/sync_states_table.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using namespace test;

// Gives these tests their own suite name on the shared sync-store fixture.
class BookkeepingStoreTest : public SyncStoreTest
{};

TEST_F(BookkeepingStoreTest, MetadataWritesEveryColumnAndClearingAConflictCreatesNothing)
{
    const EntitySyncMetaRepository metadata(context());
    // Sets every column, so the checks below can tell which ones a later call keeps.
    metadata.upsertMetadata({.accountId = u"acct"_s,
                             .entityId = u"d1"_s,
                             .entityType = SyncEntityType::dialog,
                             .lastKnownServerRowVersion = 4,
                             .dirty = true,
                             .lastConflictCode = u"stale_row_version"_s,
                             .lastQueuedMutationId = u"m9"_s,
                             .pendingDelete = true});
    clock.advance(10);
    // Clearing the conflict code changes only that column and updatedAt; the dirty, pending-delete
    // and queued-mutation columns keep their values.
    metadata.clearConflictCode(SyncEntityType::dialog, u"d1"_s);
    auto row = metadata.getByEntity(SyncEntityType::dialog, u"d1"_s);
    EXPECT_EQ(row->lastConflictCode, std::nullopt);
    EXPECT_TRUE(row->dirty);
    EXPECT_TRUE(row->pendingDelete);
    EXPECT_EQ(row->lastQueuedMutationId, u"m9"_s);
    EXPECT_EQ(row->updatedAt, clock.nowMs());

    // An upsert naming only the entity replaces the row: each column it omits goes back to its
    // default, and values are not merged.
    metadata.upsertMetadata({.entityId = u"d1"_s, .entityType = SyncEntityType::dialog});
    row = metadata.getByEntity(SyncEntityType::dialog, u"d1"_s);
    EXPECT_FALSE(row->dirty);
    EXPECT_FALSE(row->pendingDelete);
    EXPECT_EQ(row->lastQueuedMutationId, std::nullopt);
    EXPECT_EQ(row->lastKnownServerRowVersion, std::nullopt);
    EXPECT_EQ(row->accountId, std::nullopt);

    // Clearing the conflict code of an entity with no metadata row creates no row.
    metadata.clearConflictCode(SyncEntityType::conversation, u"d1"_s);
    EXPECT_FALSE(metadata.getByEntity(SyncEntityType::conversation, u"d1"_s));
}

TEST_F(BookkeepingStoreTest, TheRestoreResetLockBelongsToOneRunAndFreezesLocalEdits)
{
    const LocalLibraryOperationLockRepository lock(context());
    db().transaction([&] {
        // Acquiring again for the same run changes nothing, so acquiredAt stays 100 rather than
        // 200.
        lock.acquireRestoreResetLockInCurrentTransaction(u"acct"_s, 100, u"run-1"_s);
        lock.acquireRestoreResetLockInCurrentTransaction(u"acct"_s, 200, u"run-1"_s);
    });
    EXPECT_EQ(lock.readExclusiveLock()->acquiredAt, 100);

    try {
        // A different run is refused, and the exception names the operation and the run that owns
        // the lock.
        db().transaction(
            [&] { lock.acquireRestoreResetLockInCurrentTransaction(u"acct"_s, 300, u"run-2"_s); });
        FAIL() << "a second owner took the lock";
    } catch (const LocalLibraryOperationAlreadyLockedException& error) {
        EXPECT_STREQ(error.what(), "local library is already owned by restore_reset (run-1).");
        EXPECT_EQ(error.operation(), u"restore_reset"_s);
        EXPECT_EQ(error.ownerId(), u"run-1"_s);
    }
    // The owning run id under another account is still refused.
    EXPECT_THROW(db().transaction([&] {
        lock.acquireRestoreResetLockInCurrentTransaction(u"other"_s, 300, u"run-1"_s);
    }),
                 LocalLibraryOperationAlreadyLockedException);

    // A release by a run that does not own the lock returns false and keeps the lock, so the
    // recorder below still refuses to record local mutations.
    EXPECT_FALSE(db().transaction(
        [&] { return lock.releaseRestoreResetLockInCurrentTransaction(u"acct"_s, u"run-2"_s); }));
    EXPECT_THROW(LocalSyncMutationRecorder(context(), ids)
                     .recordMutation(SyncEntityType::snippet, u"s1"_s, Update,
                                     nlohmann::ordered_json::object()),
                 LocalLibraryWriteBlockedException);

    // Only the owning run's release returns true and removes the lock row.
    EXPECT_TRUE(db().transaction(
        [&] { return lock.releaseRestoreResetLockInCurrentTransaction(u"acct"_s, u"run-1"_s); }));
    EXPECT_FALSE(lock.readExclusiveLock());
    // With the lock gone the check passes, but only inside a transaction.
    EXPECT_NO_THROW(
        db().transaction([&] { lock.assertLocalMutationsAllowedInCurrentTransaction(); }));
    // The check belongs inside the edit's transaction, where the edit sees the same snapshot.
    EXPECT_THROW(lock.assertLocalMutationsAllowedInCurrentTransaction(), std::exception);
}

// Shows which calls create the account row, which reset pull progress and which keep the creation
// time.
TEST_F(BookkeepingStoreTest, SyncStateResetsKeepCreationAndOnlyAGivenGeneration)
{
    const SyncStateRepository syncState(context());
    const qint64 createdAt = clock.nowMs();
    // Updating the cursor of an unknown account creates its row in notStarted, stamped with the
    // current clock.
    syncState.updateCursor(u"acct"_s, 40, std::nullopt);
    auto row = syncState.getByAccountId(u"acct"_s);
    EXPECT_EQ(row->bootstrapState, SyncBootstrapState::notStarted);
    EXPECT_EQ(row->currentPullWatermarkCommitId, 40);
    EXPECT_EQ(row->createdAt, createdAt);

    clock.advance(100);
    syncState.upsertSyncState(u"acct"_s, SyncBootstrapState::initialSyncPending,
                              std::optional<QString>(u"gen-1"_s));
    // Sets the applied commit to 12 and the last pull time to 555, so that the reset below can be
    // seen.
    syncState.updatePullSuccess(u"acct"_s, 12, 555);
    clock.advance(100);
    // Omitting the generation keeps gen-1, but a state upsert resets the applied commit to 0 and
    // clears the watermark and the last pull time; createdAt stays as it was.
    syncState.upsertSyncState(u"acct"_s, SyncBootstrapState::initialSyncInProgress);
    row = syncState.getByAccountId(u"acct"_s);
    EXPECT_EQ(row->syncGenerationId, u"gen-1"_s);
    EXPECT_EQ(row->lastAppliedCommitId, 0);
    EXPECT_EQ(row->currentPullWatermarkCommitId, std::nullopt);
    EXPECT_EQ(row->lastSuccessfulPullAt, std::nullopt);
    EXPECT_EQ(row->bootstrapState, SyncBootstrapState::initialSyncInProgress);
    EXPECT_EQ(row->createdAt, createdAt);
    EXPECT_EQ(row->updatedAt, clock.nowMs());

    // An explicitly empty optional, unlike an omitted argument, clears the generation.
    syncState.upsertSyncState(u"acct"_s, SyncBootstrapState::ready, std::optional<QString>());
    EXPECT_EQ(syncState.getByAccountId(u"acct"_s)->syncGenerationId, std::nullopt);

    // A pull success on an unknown account creates the row, and updateBootstrapState with no state
    // sets it to ready.
    syncState.updatePullSuccess(u"fresh"_s, 9, 777);
    syncState.updateBootstrapState(u"fresh"_s);
    row = syncState.getByAccountId(u"fresh"_s);
    EXPECT_EQ(row->lastAppliedCommitId, 9);
    EXPECT_EQ(row->lastSuccessfulPullAt, 777);
    EXPECT_EQ(row->bootstrapState, SyncBootstrapState::ready);
}

// The second upsert replaces the one row keyed current_library; the name is trimmed and a blank
// email becomes null.
TEST_F(BookkeepingStoreTest, BindingIsOneRowWithTrimmedDetails)
{
    const LibrarySyncBindingRepository binding(context());
    binding.upsertBinding(u"a1"_s, u"Home"_s, 10, u"me@example.org"_s, u"u1"_s);
    binding.upsertBinding(u"a2"_s, u"  Work  "_s, 20, u"   "_s, std::nullopt);

    EXPECT_EQ(LibrarySyncBindingsTable::select(db()).size(), 1u);
    const auto row = binding.readBinding();
    EXPECT_EQ(row->bindingKey, u"current_library"_s);
    EXPECT_EQ(row->accountId, u"a2"_s);
    EXPECT_EQ(row->accountName, u"Work"_s);
    EXPECT_EQ(row->userEmail, std::nullopt);
    EXPECT_EQ(row->userId, std::nullopt);
    EXPECT_EQ(row->boundAt, 20);
}

TEST_F(BookkeepingStoreTest, HistoricalAccountsComeFromEveryTraceOfSync)
{
    // Writes a raw sync_state row with extra columns and values, and sends the insert notice for
    // that table.
    const auto syncState = [&](const QString& account, const QString& columns,
                               const QString& values) {
        db().execute(u"INSERT INTO sync_state (account_id, created_at, updated_at"_s + columns +
                         u") VALUES (?, 1, 1"_s + values + u')',
                     {sql::insertedInto(SyncStatesTable::tableId)}, account);
    };
    // An account with commit 0 and a pending initial sync counts as no trace, so it is left out of
    // the result.
    syncState(u"no-progress"_s, u", last_applied_commit_id, bootstrap_state"_s,
              u", 0, 'initialSyncPending'"_s);
    syncState(u"pulled"_s, u", last_applied_commit_id"_s, u", 3"_s);
    syncState(u"pushed"_s, u", last_successful_push_at"_s, u", 5"_s);
    syncState(u"Ready"_s, u", bootstrap_state"_s, u", 'ready'"_s);
    store({{.id = u"e1"_s}});
    // Pads the outbox account with blanks to show that ids are trimmed.
    db().execute(u"UPDATE pending_mutations SET account_id = ' outbox '"_s,
                 {sql::updatedIn(PendingMutationsTable::tableId)});
    EntitySyncMetaRepository(context()).upsertMetadata(
        {.accountId = u"meta"_s, .entityId = u"x"_s});
    // A blank account id is dropped, and "pulled " merges with "pulled" once trimmed.
    EntitySyncMetaRepository(context()).upsertMetadata({.accountId = u"  "_s, .entityId = u"y"_s});
    EntitySyncMetaRepository(context()).upsertMetadata(
        {.accountId = u"pulled "_s, .entityId = u"z"_s});
    // The barrier row's account, "barrier", is a trace like any other.
    AcknowledgedDeleteBarriersTable::insert(
        db(), AcknowledgedDeleteBarriersCompanion::insert(
                  u"barrier"_s, SyncEntityType::dialog, u"d"_s, SyncEntityType::dialog, u"d"_s, 1));
    ConflictStagingEntriesTable::insert(db(), [] {
        auto row = ConflictStagingEntriesCompanion::insert(u"c"_s, SyncEntityType::dialog, u"d"_s,
                                                           ConflictKind::staleWrite, u"{}"_s, 1);
        row.accountId = std::optional<QString>(u"conflict"_s);
        return row;
    }());
    db().transaction([&] {
        LocalLibraryOperationLockRepository(context()).acquireRestoreResetLockInCurrentTransaction(
            u"lock"_s, 1, u"run"_s);
    });

    // The result has no duplicates and is sorted without regard to case, so "Ready" comes after
    // "pushed".
    EXPECT_EQ(LibrarySyncBindingRepository(context()).listHistoricalAccountIds(),
              (QStringList{u"barrier"_s, u"conflict"_s, u"lock"_s, u"meta"_s, u"outbox"_s,
                           u"pulled"_s, u"pushed"_s, u"Ready"_s}));
}

} // namespace
} // namespace vellora
