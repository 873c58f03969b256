/*
 * Tests three sync stores that share the fixture's database and controllable clock: staged
 * conflicts, conflict fork jobs and the barriers left by acknowledged deletes. Conflicts are keyed
 * by id, and staging the same id again refreshes its row. Fork jobs are keyed by a dedupe key and
 * are created at most once. Barriers belong to an account, a deletion root and a target entity,
 * and are written and removed inside a transaction the caller opens with db().transaction.
 */
#include "core/utils/json_payload.h"
#include "infrastructure/repositories/acknowledged_delete_barrier_repository.h"
#include "infrastructure/repositories/conflict_fork_job_repository.h"
#include "infrastructure/repositories/conflict_staging_repository.h"

#include "sync_store_test_support.h"

#include "infrastructure/database/sql/connection.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using namespace test;

class ConflictStoreTest : public SyncStoreTest
{
protected:
    // Every conflict built here points at conversation c1 of account "acct" with remote row
    // version 8; only the id and the snapshots vary, and the local snapshot is absent unless
    // given.
    StagedConflict conflict(const QString& id, const QString& remote,
                            std::optional<QString> local = std::nullopt)
    {
        return {.id = id,
                .accountId = u"acct"_s,
                .conflictKind = ConflictKind::staleWrite,
                .entityType = SyncEntityType::conversation,
                .entityId = u"c1"_s,
                .remoteRowVersion = 8,
                .remoteSnapshotJson = remote,
                .localSnapshotJson = std::move(local)};
    }
};

TEST_F(ConflictStoreTest, StagingAgainRefreshesAndReopensButKeepsTheFirstDetection)
{
    const ConflictStagingRepository staging(context());
    const qint64 firstSeen = clock.nowMs();
    // Two ids for the same entity are separate rows, so resolving the first leaves only the second
    // open.
    staging.stageConflict(conflict(u"pull-staleWrite:conversation:c1"_s, uR"({"v":1})"_s));
    clock.advance(50);
    staging.stageConflict(conflict(u"stale-write:conversation:c1"_s, u"{}"_s, u"{}"_s));
    staging.markResolved(u"pull-staleWrite:conversation:c1"_s, clock.nowMs());
    EXPECT_EQ(staging.listUnresolvedConflicts().size(), 1u);

    clock.advance(50);
    // Staging the resolved id again, later, replaces its snapshots and reopens it, but detectedAt
    // stays at the first staging; the local snapshot becomes null because this call gave none.
    staging.stageConflict(conflict(u"pull-staleWrite:conversation:c1"_s, uR"({"v":2})"_s));

    const auto row = staging.getById(u"pull-staleWrite:conversation:c1"_s);
    EXPECT_EQ(row->detectedAt, firstSeen);
    EXPECT_EQ(row->resolvedAt, std::nullopt);
    EXPECT_EQ(row->remoteSnapshotJson, uR"({"v":2})"_s);
    EXPECT_EQ(row->localSnapshotJson, std::nullopt);
    const auto open = staging.listUnresolvedConflicts();
    ASSERT_EQ(open.size(), 2u);
    // Both rows are open again, and the row staged under the other id is expected first even
    // though the reopened row was detected earlier.
    EXPECT_EQ(open[0].id, u"stale-write:conversation:c1"_s);

    staging.markResolved(u"pull-staleWrite:conversation:c1"_s, 1);
    staging.markResolved(u"stale-write:conversation:c1"_s, 1);
    EXPECT_TRUE(staging.listUnresolvedConflicts().empty());
}

TEST_F(ConflictStoreTest, SnapshotsThatAreNotJsonStageNothing)
{
    const ConflictStagingRepository staging(context());
    const struct
    {
        StagedConflict conflict;
        const char* label;
    } cases[] = {
        {conflict(u"a"_s, u"{"_s), "conflict_staging.remote_snapshot_json"},
        {conflict(u"a"_s, u"{}"_s, u"nope"_s), "conflict_staging.local_snapshot_json"},
    };
    for (const auto& c : cases) {
        try {
            staging.stageConflict(c.conflict);
            FAIL() << c.label;
        } catch (const JsonFormatException& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what())
                            .startsWith(u"Invalid JSON for "_s + QString::fromUtf8(c.label)))
                << error.what();
        }
    }
    // Neither call left a row, so a bad local snapshot blocks the whole stage even when the remote
    // one is valid.
    EXPECT_FALSE(staging.getById(u"a"_s));
}

TEST_F(ConflictStoreTest, AForkJobIsMadeOnceAndRemembersItsCopy)
{
    const ConflictForkJobRepository jobs(context());
    const ConflictForkJobRequest request{.dedupeKey = u"acct:c1:conversation:c1:dev:row-8:commit-0:"
                                                      u"stale_row_version"_s,
                                         .accountId = u"acct"_s,
                                         .conflictKind = u"stale_row_version"_s,
                                         .originalConversationId = u"c1"_s,
                                         .remoteRowVersion = 8,
                                         .sourceDeviceId = u"dev"_s};
    // A new job starts pending, with no copy and no remote commit.
    const ConflictForkJob first = jobs.ensurePendingJob(request);
    EXPECT_EQ(first.status, ConflictForkJobStatus::pending);
    EXPECT_EQ(first.forkedConversationId, std::nullopt);
    EXPECT_EQ(first.remoteCommitId, std::nullopt);
    clock.advance(5);
    // Asking again with the same dedupe key, even later, returns the stored job unchanged rather
    // than a new or touched one.
    EXPECT_EQ(jobs.ensurePendingJob(request), first);

    jobs.markCompleted(request.dedupeKey, u"c1-copy"_s);
    // After completion the same request returns the completed job with its copy's id instead of
    // making a pending one; createdAt is kept, updatedAt is the time of markCompleted, and the
    // table still holds one row.
    const ConflictForkJob completed = jobs.ensurePendingJob(request);
    EXPECT_EQ(completed.status, ConflictForkJobStatus::completed);
    EXPECT_EQ(completed.forkedConversationId, u"c1-copy"_s);
    EXPECT_EQ(completed.createdAt, first.createdAt);
    EXPECT_EQ(completed.updatedAt, clock.nowMs());
    EXPECT_EQ(ConflictForkJobsTable::select(db()).size(), 1u);
}

TEST_F(ConflictStoreTest, BarriersOfOneDeleteAreWrittenAndRemovedTogether)
{
    const AcknowledgedDeleteBarrierRepository barriers(context());
    const SyncEntityReference task{SyncEntityType::conversation, u"c1"_s};
    const SyncEntityReference prompt{SyncEntityType::dialog, u"d1"_s};
    db().transaction([&] {
        // The target list names the task twice and includes the root itself, yet three barriers
        // result, so duplicate targets collapse. The second account passes an empty list and no
        // row version, and the final check still finds one barrier under it.
        barriers.replaceForAcknowledgedDeleteInCurrentTransaction(
            u"acct"_s, 100, u"p1"_s, SyncEntityType::project,
            {task, prompt, {SyncEntityType::project, u"p1"_s}, task}, 12);
        barriers.replaceForAcknowledgedDeleteInCurrentTransaction(
            u"other"_s, 100, u"p1"_s, SyncEntityType::project, {}, std::nullopt);
    });
    EXPECT_EQ(barriers.listForDeletionRoot(u"acct"_s, u"p1"_s, SyncEntityType::project).size(), 3u);
    const auto promptBarrier = barriers.getForEntity(u"acct"_s, u"d1"_s, SyncEntityType::dialog);
    EXPECT_EQ(promptBarrier->deletionRootEntityId, u"p1"_s);
    EXPECT_EQ(promptBarrier->resolvedRootRowVersion, 12);
    // Each barrier records the acknowledgement time and the resolved root row version passed with
    // the call.
    EXPECT_EQ(promptBarrier->acknowledgedAt, 100);

    // The task's own delete is acknowledged later: its barrier moves to the new root.
    db().transaction([&] {
        barriers.replaceForAcknowledgedDeleteInCurrentTransaction(
            u"acct"_s, 200, u"c1"_s, SyncEntityType::conversation, {}, 13);
    });
    // Replacing for root c1 moves c1's barrier off p1, which leaves two barriers under the
    // project.
    EXPECT_EQ(barriers.getForEntity(u"acct"_s, u"c1"_s, SyncEntityType::conversation)
                  ->deletionRootEntityId,
              u"c1"_s);
    EXPECT_EQ(barriers.listForDeletionRoot(u"acct"_s, u"p1"_s, SyncEntityType::project).size(), 2u);

    db().transaction([&] {
        barriers.deleteTargetInCurrentTransaction(u"acct"_s, u"p1"_s, SyncEntityType::project,
                                                  u"d1"_s, SyncEntityType::dialog);
        // Deleting a target only matches barriers under the given root, so d1's barrier goes while
        // c1's, now under root c1, stays.
        barriers.deleteTargetInCurrentTransaction(u"acct"_s, u"p1"_s, SyncEntityType::project,
                                                  u"c1"_s, SyncEntityType::conversation);
    });
    EXPECT_FALSE(barriers.getForEntity(u"acct"_s, u"d1"_s, SyncEntityType::dialog));
    EXPECT_TRUE(barriers.getForEntity(u"acct"_s, u"c1"_s, SyncEntityType::conversation));

    db().transaction([&] {
        // Removing by root clears only this account's barriers for p1; the other account's barrier
        // and c1's barrier under its own root remain.
        barriers.deleteForDeletionRootInCurrentTransaction(u"acct"_s, u"p1"_s,
                                                           SyncEntityType::project);
    });
    EXPECT_TRUE(barriers.listForDeletionRoot(u"acct"_s, u"p1"_s, SyncEntityType::project).empty());
    EXPECT_EQ(barriers.listForDeletionRoot(u"other"_s, u"p1"_s, SyncEntityType::project).size(),
              1u);
    EXPECT_TRUE(barriers.getForEntity(u"acct"_s, u"c1"_s, SyncEntityType::conversation));
}

} // namespace
} // namespace vellora
