/*
 * Checks how failed outbox entries are listed and settled. Entries are stored in the outbox and
 * pushed against scripted server results, then listed, retried or dropped through a
 * FailedSyncChangeService built on the same store context. The fixture's helper stores a task's
 * create, a rename that depends on it and one more entry, so a test can follow how settling one
 * failed entry changes the entries chained to it. After each call the tests read entries back to
 * check their status, dependency and error fields.
 */
#include "application/services/failed_sync_change_service.h"

#include "sync_push_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora::test {
namespace {

// Failed entries pushed for real, then settled the two ways the sync alerts offer.
class FailedSyncChangeServiceTest : public SyncPushTest
{
protected:
    // A task's create, a rename of it that waits for the create, then `third`: the chain whose
    // settling the tests follow.
    void storeCreateRenameAnd(PendingMutationStatus createStatus,
                              PendingMutationStatus renameStatus, qint64 renameBase,
                              const StoredEntry& third)
    {
        // The rename's dependency names the create, so what is done to the create decides what
        // happens to the rename.
        store({{.id = u"create"_s, .operation = Create, .status = createStatus},
               {.id = u"rename"_s,
                .operation = Update,
                .status = renameStatus,
                .dependency = u"create"_s,
                .baseRowVersion = renameBase},
               third});
    }

    // Built on the fixture's context(), so it sees the entries that store() writes and push()
    // settles.
    FailedSyncChangeService failed{context()};
};

TEST_F(FailedSyncChangeServiceTest, AChangeTheServerRefusedIsListedByItsItemAndCanBeSentAgain)
{
    insertPromptChain(); // p1 "Work" > c1 > d1
    // The title written here is what the listing must report as the item's name, for the task and
    // also for its prompt.
    db().execute(u"UPDATE conversations SET title = 'Release notes' WHERE id = 'c1'"_s,
                 {sql::wroteTo(ConversationsTable::tableId)});
    // m1 updates the default entity, which the test expects to be the conversation c1; m2 updates
    // prompt d1. Both are based on row version 1.
    store({{.id = u"m1"_s, .operation = Update, .baseRowVersion = 1},
           {.id = u"m2"_s,
            .operation = Update,
            .baseRowVersion = 1,
            .entityType = SyncEntityType::dialog,
            .entityId = u"d1"_s}});
    // One refusal body is copied for each entry and tagged with that entry's clientMutationId, so
    // the two results differ only in which entry they settle.
    const Json refused = {{"status", "permanentFailure"},
                          {"errorCode", "invalid_status"},
                          {"errorMessage", "Status BLOCKED_ON_REVIEW is not allowed."}};
    Json first = refused;
    first["clientMutationId"] = "m1";
    Json second = refused;
    second["clientMutationId"] = "m2";
    scriptResults(Json::array({first, second}));
    // The listing below depends on this push having failed both entries.
    ASSERT_EQ(push().permanentFailureCount, 2);

    const std::vector<FailedSyncChange> listed = failed.listFailedChanges();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_TRUE(failed.hasFailedChanges());
    // The test does not rely on the listing's order: each change is picked out by its client
    // mutation id.
    const FailedSyncChange& task =
        listed[0].entry.clientMutationId == u"m1" ? listed[0] : listed[1];
    const FailedSyncChange& prompt =
        listed[0].entry.clientMutationId == u"m1" ? listed[1] : listed[0];
    EXPECT_EQ(task.entityType, SyncEntityType::conversation);
    EXPECT_EQ(task.itemName, u"Release notes"_s);
    EXPECT_EQ(task.entry.operation, u"update"_s);
    EXPECT_EQ(task.entry.errorCode, u"invalid_status"_s);
    EXPECT_EQ(task.entry.errorMessage, u"Status BLOCKED_ON_REVIEW is not allowed."_s);
    // A prompt is known by its task.
    EXPECT_EQ(prompt.itemName, u"Release notes"_s);

    // retry succeeds only while the entry is failed; the second call finds it queued again and
    // returns false.
    EXPECT_TRUE(failed.retry(task));
    EXPECT_FALSE(failed.retry(task)); // no longer failed
    // A retry queues the entry again and clears its last error, so only m2 is still listed.
    EXPECT_EQ(entry(u"m1"_s)->status, Queued);
    EXPECT_EQ(entry(u"m1"_s)->lastErrorCode, std::nullopt);
    EXPECT_EQ(failed.listFailedChanges().size(), 1u);
    // A success that resolves row version 2 completes m1, and a completed entry leaves the outbox.
    scriptResults(Json::array(
        {{{"status", "success"}, {"clientMutationId", "m1"}, {"resolvedRowVersion", 2}}}));
    EXPECT_EQ(push().successCount, 1);
    EXPECT_FALSE(entry(u"m1"_s));
}

TEST_F(FailedSyncChangeServiceTest, DroppingAFailedChangeLetsTheChangesWaitingForItGo)
{
    // The item is gone from here too: the change is listed by its entity alone.
    storeCreateRenameAnd(Failed, Blocked, 3,
                         {.id = u"needsBase"_s,
                          .operation = Update,
                          .status = Blocked,
                          .dependency = u"create"_s,
                          .entityId = u"c2"_s});
    // Only the create is Failed; the rename and needsBase are Blocked, so they are not listed.
    const std::vector<FailedSyncChange> listed = failed.listFailedChanges();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].itemName, std::nullopt);

    // A drop deletes the create; a second drop finds nothing to settle and returns false.
    EXPECT_TRUE(failed.drop(listed[0]));
    EXPECT_FALSE(failed.drop(listed[0]));
    EXPECT_FALSE(entry(u"create"_s));
    // The rename has a base row version (3), so once its dependency is gone it is queued with no
    // dependency.
    EXPECT_EQ(entry(u"rename"_s)->status, Queued);
    EXPECT_EQ(entry(u"rename"_s)->dependencyMutationId, std::nullopt);
    // As when its dependency completes without a row version: it cannot go out.
    EXPECT_EQ(entry(u"needsBase"_s)->status, Failed);
}

TEST_F(FailedSyncChangeServiceTest, ARetriedChangeWaitsForTheEntryItDependsOnWhileThatIsHere)
{
    // The create is only RetryScheduled, not failed, so it stays stored; the orphan's dependency
    // "gone" names no stored entry.
    storeCreateRenameAnd(RetryScheduled, Failed, 1,
                         {.id = u"orphan"_s,
                          .operation = Update,
                          .status = Failed,
                          .dependency = u"gone"_s,
                          .baseRowVersion = 2,
                          .entityId = u"c2"_s});
    for (const FailedSyncChange& change : failed.listFailedChanges())
        EXPECT_TRUE(failed.retry(change));
    // The create is still stored, so the retried rename goes back to waiting on it as Blocked
    // rather than Queued.
    EXPECT_EQ(entry(u"rename"_s)->status, Blocked);
    EXPECT_EQ(entry(u"rename"_s)->dependencyMutationId, u"create"_s);
    // With no stored dependency, the orphan is queued and its dependency is cleared.
    EXPECT_EQ(entry(u"orphan"_s)->status, Queued);
    EXPECT_EQ(entry(u"orphan"_s)->dependencyMutationId, std::nullopt);
    // Once both failed entries have been retried, nothing is left failed.
    EXPECT_FALSE(failed.hasFailedChanges());
}

} // namespace
} // namespace vellora::test
