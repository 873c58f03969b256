/*
 * Tests the acknowledged-delete lifecycle service and the barrier check over the sync engine
 * fixture's database. Acknowledging a deletion root discards the outbox work, staged conflicts and
 * sync metadata of its lineage and writes a barrier. Finalising purges barred rows with their
 * trees and removes the barriers. The check decides whether a pulled change is superseded by a
 * barrier, adding or dropping barrier rows as it goes. Every call runs inside
 * database->transaction, since each method acts within the current transaction. Calls use account
 * "acc", and acknowledgements record time 60.
 */
#include "application/services/acknowledged_delete_lifecycle_service.h"

#include "application/services/acknowledged_delete_barrier_check.h"
#include "application/services/sync_engine_errors.h"
#include "infrastructure/network/auth_session_records.h"
#include "sync_engine_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Json = nlohmann::ordered_json;
using namespace test;

class AcknowledgedDeleteLifecycleTest : public test::SyncEngineFixture
{
protected:
    // Both objects share the fixture's database and clock. The lifecycle also takes the fixture's
    // purge, whose cleanupAttachmentFiles deletes files only when a test calls it.
    AcknowledgedDeleteLifecycleTest()
        : lifecycle(StoreContext(*database, clock), purge)
        , check(StoreContext(*database, clock))
    {}

    // Task c1 in project p1 with prompts d1 and d2, each with outbox work; d1 with a staged
    // conflict; c1 known to the server at 4.
    void buildTask()
    {
        addProject(u"p1"_s);
        addTask(u"c1"_s, u"p1"_s);
        addDialog(u"d1"_s, u"c1"_s);
        addDialog(u"d2"_s, u"c1"_s);
        // m0 is a delete queued for c1. d2 has an outbox entry but no metadata row, which is why
        // its metadata reads null after acknowledgement.
        addMeta(TaskType, u"c1"_s, {.lastKnown = 4, .dirty = true, .lastQueued = u"m0"_s});
        addMeta(PromptType, u"d1"_s,
                {.lastKnown = 2, .dirty = true, .lastQueued = u"m1"_s, .conflictCode = u"x"_s});
        addEntry({.id = u"m0"_s,
                  .type = TaskType,
                  .entityId = u"c1"_s,
                  .operation = PendingMutationOperation::deleteEntity});
        addEntry({.id = u"m1"_s, .type = PromptType, .entityId = u"d1"_s});
        addEntry({.id = u"m2"_s, .type = PromptType, .entityId = u"d2"_s});
        addStaged(PromptType, u"d1"_s);
    }

    std::vector<SyncEntityReference> acknowledge(const QString& id, SyncEntityType type,
                                                 std::optional<qint64> resolved)
    {
        return database->transaction([&] {
            // Passes 60 as the acknowledgement time, which appears as acknowledged_at in the
            // barrier rows.
            return lifecycle.acknowledgeRootInCurrentTransaction(u"acc"_s, 60, id, type, resolved);
        });
    }

    LocalDeletePurgeResult finalize(const QString& id, SyncEntityType type)
    {
        return database->transaction(
            [&] { return lifecycle.finalizeRootInCurrentTransaction(u"acc"_s, id, type); });
    }

    std::optional<AcknowledgedDeleteBarrier> supersedes(const SyncPullChange& change)
    {
        return database->transaction([&] {
            // Dereferences the change's entity type, so every change passed here must carry one.
            // The entity's current metadata and outbox entries are read fresh, so adding an entry
            // between calls changes the answer.
            const SyncEntityType type = *change.entityType;
            return check.supersedingBarrierInCurrentTransaction(
                u"acc"_s, change, type,
                EntitySyncMetaRepository(StoreContext(*database, clock))
                    .getByEntity(type, change.entityId),
                PendingMutationRepository(StoreContext(*database, clock))
                    .listForEntity(type, change.entityId));
        });
    }

    // Minimal snapshot payloads that hold only the parent id the check reads.
    static Json taskIn(const char* projectId) { return Json{{"projectId", projectId}}; }
    static Json promptIn(const char* taskId) { return Json{{"conversationId", taskId}}; }

    AcknowledgedDeleteLifecycleService lifecycle;
    AcknowledgedDeleteBarrierCheck check;
};

TEST_F(AcknowledgedDeleteLifecycleTest, AcknowledgingAPresentTaskDropsTheWorkOfItsSubtree)
{
    buildTask();
    // Acknowledges c1 with resolved version 7.
    const auto lineage = acknowledge(u"c1"_s, TaskType, 7);
    // The lineage is the root followed by its prompts. All three outbox entries go, d2's included,
    // and so does the staged conflict.
    EXPECT_EQ(lineage, (std::vector<SyncEntityReference>{
                           {TaskType, u"c1"_s}, {PromptType, u"d1"_s}, {PromptType, u"d2"_s}}));
    EXPECT_EQ(count(u"pending_mutations"_s), 0);
    EXPECT_EQ(count(u"conflict_staging"_s), 0);
    EXPECT_EQ(metaOf(PromptType, u"d1"_s), Json::parse(R"({"account_id":"acc",
        "last_known_server_row_version":2,"dirty":0,"pending_delete":0,
        "last_queued_mutation_id":null,"last_conflict_code":null})"));
    EXPECT_EQ(metaOf(PromptType, u"d2"_s), nullptr);
    // The root's metadata takes the resolved version 7 and is marked pending delete. Only the root
    // gets a barrier row, not its prompts.
    EXPECT_EQ(metaOf(TaskType, u"c1"_s), Json::parse(R"({"account_id":"acc",
        "last_known_server_row_version":7,"dirty":0,"pending_delete":1,
        "last_queued_mutation_id":null,"last_conflict_code":null})"));
    EXPECT_EQ(barriers(), Json::parse(R"([{"entity_type":"conversation","entity_id":"c1",
        "deletion_root_entity_type":"conversation","deletion_root_entity_id":"c1",
        "resolved_root_row_version":7,"acknowledged_at":60}])"));
    // The rows stay until the tombstone arrives.
    EXPECT_EQ(texts(u"SELECT id FROM dialogs ORDER BY id"_s), (QStringList{u"d1"_s, u"d2"_s}));
}

TEST_F(AcknowledgedDeleteLifecycleTest, AcknowledgingWithoutAResolvedVersionKeepsTheKnownOne)
{
    buildTask();
    // With no resolved version, the known version 4 is kept and the barrier stores null.
    acknowledge(u"c1"_s, TaskType, std::nullopt);
    EXPECT_EQ(metaOf(TaskType, u"c1"_s)["last_known_server_row_version"], 4);
    EXPECT_EQ(barriers()[0]["resolved_root_row_version"], nullptr);
}

TEST_F(AcknowledgedDeleteLifecycleTest, AcknowledgingAGoneTaskDeletesItsMetadataAndBarsIt)
{
    addMeta(TaskType, u"gone"_s, {.lastKnown = 4, .pendingDelete = true});
    addEntry({.id = u"m0"_s, .type = TaskType, .entityId = u"gone"_s});
    // "gone" has no local row, so its lineage is empty: its metadata is deleted and a barrier is
    // still written.
    EXPECT_TRUE(acknowledge(u"gone"_s, TaskType, 5).empty());
    EXPECT_EQ(metaOf(TaskType, u"gone"_s), nullptr);
    EXPECT_EQ(count(u"pending_mutations"_s), 1); // not in the lineage: nothing is discarded
    EXPECT_EQ(barriers().size(), 1u);
    EXPECT_EQ(barriers()[0]["entity_id"], "gone");
}

TEST_F(AcknowledgedDeleteLifecycleTest, AProjectsLineageListsItsTasksThenTheirPrompts)
{
    buildTask();
    addTask(u"c2"_s, u"p1"_s);
    addDialog(u"d3"_s, u"c2"_s);
    const auto lineage = database->transaction(
        [&] { return lifecycle.currentLineageInCurrentTransaction(u"p1"_s, ProjectType); });
    // Six references: p1, tasks c1 and c2, then prompts d1, d2 and d3.
    ASSERT_EQ(lineage.size(), 6u);
    EXPECT_EQ(lineage[0], (SyncEntityReference{ProjectType, u"p1"_s}));
    EXPECT_EQ(
        (std::vector<SyncEntityType>{lineage[1].entityType, lineage[2].entityType,
                                     lineage[3].entityType, lineage[4].entityType,
                                     lineage[5].entityType}),
        (std::vector<SyncEntityType>{TaskType, TaskType, PromptType, PromptType, PromptType}));
}

TEST_F(AcknowledgedDeleteLifecycleTest, FinalisingAProjectPurgesBarredPromptsThenTasksThenItsTree)
{
    buildTask();
    addProject(u"p2"_s);
    // "moved" sits under p2 but is barred under p1. "strayed" is barred under p1 while its task
    // "other" is not. "elsewhere" has its own root and must survive.
    addTask(u"moved"_s, u"p2"_s);
    addDialog(u"dm"_s, u"moved"_s);
    addTask(u"other"_s, u"p2"_s);
    addDialog(u"strayed"_s, u"other"_s);
    addAttachmentFile(u"a1"_s, u"d1"_s, u"attachments/aa/aa_one.png"_s);
    addBarrier(ProjectType, u"p1"_s, ProjectType, u"p1"_s);
    addBarrier(TaskType, u"moved"_s, ProjectType, u"p1"_s);
    addBarrier(PromptType, u"strayed"_s, ProjectType, u"p1"_s);
    addBarrier(TaskType, u"elsewhere"_s, TaskType, u"elsewhere"_s);

    const LocalDeletePurgeResult result = finalize(u"p1"_s, ProjectType);
    // Barred prompts come first, then barred tasks with their prompts (dm under moved), then p1
    // and its own tree. "other" keeps its row while "strayed" is removed.
    EXPECT_EQ(result.purgedEntities, (QList<SyncEntityReference>{{PromptType, u"strayed"_s},
                                                                 {TaskType, u"moved"_s},
                                                                 {PromptType, u"dm"_s},
                                                                 {ProjectType, u"p1"_s},
                                                                 {TaskType, u"c1"_s},
                                                                 {PromptType, u"d1"_s},
                                                                 {PromptType, u"d2"_s}}));
    // Attachment paths are grouped by dialog id so that the caller can delete the files after the
    // transaction.
    EXPECT_EQ(result.attachmentPathsByDialogId.value(u"d1"_s),
              QStringList{u"attachments/aa/aa_one.png"_s});
    EXPECT_EQ(texts(u"SELECT id FROM conversations ORDER BY id"_s), QStringList{u"other"_s});
    EXPECT_EQ(count(u"dialogs"_s), 0);
    EXPECT_EQ(texts(u"SELECT entity_id FROM acknowledged_delete_barriers"_s),
              QStringList{u"elsewhere"_s});
    // Only jobs inside the transaction; the file goes with the caller's clean-up.
    EXPECT_TRUE(fileExists(u"attachments/aa/aa_one.png"_s));
    purge.cleanupAttachmentFiles();
    EXPECT_FALSE(fileExists(u"attachments/aa/aa_one.png"_s));
}

TEST_F(AcknowledgedDeleteLifecycleTest, FinalisingAPromptPurgesItOnceAndRefreshesItsTask)
{
    buildTask();
    addBarrier(PromptType, u"d1"_s, PromptType, u"d1"_s);
    // The barrier names d1 as its own root, so finalising purges d1 alone.
    const LocalDeletePurgeResult result = finalize(u"d1"_s, PromptType);
    EXPECT_EQ(result.purgedEntities, (QList<SyncEntityReference>{{PromptType, u"d1"_s}}));
    EXPECT_EQ(texts(u"SELECT id FROM dialogs"_s), QStringList{u"d2"_s});
    // The task's dialog count is refreshed from 2 to 1 after the purge.
    EXPECT_EQ(*db().selectValue<qint64>(u"SELECT dialog_count FROM conversations"_s), 1);
    EXPECT_EQ(count(u"acknowledged_delete_barriers"_s), 0);
}

TEST_F(AcknowledgedDeleteLifecycleTest, OnlyProjectsTasksAndPromptsAreDeletionRoots)
{
    addSnippet();
    const auto expectRefused = [](const auto& call) {
        try {
            call();
            ADD_FAILURE() << "accepted a snippet root";
        } catch (const SyncEngineArgumentError& error) {
            EXPECT_EQ(error.argumentName(), u"deletionRootEntityType"_s);
            EXPECT_STREQ(error.what(),
                         "Only project, conversation, and dialog deletes have hierarchy state.");
        }
    };
    // A full dump before and after shows that none of the three refused calls changed the library.
    const Json before = libraryDump();
    expectRefused([&] { acknowledge(u"s1"_s, SyncEntityType::snippet, 1); });
    expectRefused([&] { finalize(u"s1"_s, SyncEntityType::snippet); });
    expectRefused([&] {
        database->transaction([&] {
            lifecycle.currentLineageInCurrentTransaction(u"s1"_s, SyncEntityType::snippet);
        });
    });
    EXPECT_EQ(libraryDump(), before);
}

// The barrier checks of pulled snapshots.

TEST_F(AcknowledgedDeleteLifecycleTest, TheAcknowledgedTaskIsSkippedUntilItHasNewLocalWork)
{
    buildTask();
    acknowledge(u"c1"_s, TaskType, 7);
    // A snapshot of c1 in p1 arrives after the acknowledgement and is superseded by c1's own
    // barrier.
    const SyncPullChange change = snapshotChange(TaskType, u"c1"_s, taskIn("p1"));
    ASSERT_TRUE(supersedes(change));
    EXPECT_EQ(supersedes(change)->deletionRootEntityId, u"c1"_s);

    // New local work on c1 lets both the snapshot and a tombstone through the check.
    addEntry({.id = u"new"_s, .type = TaskType, .entityId = u"c1"_s});
    EXPECT_FALSE(supersedes(change));
    EXPECT_FALSE(supersedes(tombstone(TaskType, u"c1"_s)));
}

TEST_F(AcknowledgedDeleteLifecycleTest, DescendantsOfAGoneAcknowledgedProjectAreBarredAndSkipped)
{
    // The barrier carries resolved version 9 and time 50, which the barrier rows written during
    // the check inherit.
    addBarrier(ProjectType, u"gone"_s, ProjectType, u"gone"_s, 9, 50);
    const auto barred = supersedes(snapshotChange(TaskType, u"t1"_s, taskIn("gone")));
    ASSERT_TRUE(barred);
    EXPECT_EQ(barred->entityId, u"t1"_s);
    // The prompt's task is gone locally and barred under the project: the prompt follows.
    ASSERT_TRUE(supersedes(snapshotChange(PromptType, u"d1"_s, promptIn("t1"))));
    EXPECT_EQ(barriers(), Json::parse(R"([
        {"entity_type":"conversation","entity_id":"t1","deletion_root_entity_type":"project",
         "deletion_root_entity_id":"gone","resolved_root_row_version":9,"acknowledged_at":50},
        {"entity_type":"dialog","entity_id":"d1","deletion_root_entity_type":"project",
         "deletion_root_entity_id":"gone","resolved_root_row_version":9,"acknowledged_at":50},
        {"entity_type":"project","entity_id":"gone","deletion_root_entity_type":"project",
         "deletion_root_entity_id":"gone","resolved_root_row_version":9,"acknowledged_at":50}])"));
}

TEST_F(AcknowledgedDeleteLifecycleTest, ABarredDescendantWithLocalWorkIsBarredButWritten)
{
    addBarrier(ProjectType, u"gone"_s, ProjectType, u"gone"_s);
    addMeta(TaskType, u"t1"_s, {.dirty = true});
    // Dirty metadata lets the snapshot through, yet a barrier for t1 is still added, giving two
    // rows.
    EXPECT_FALSE(supersedes(snapshotChange(TaskType, u"t1"_s, taskIn("gone"))));
    EXPECT_EQ(barriers().size(), 2u);
}

TEST_F(AcknowledgedDeleteLifecycleTest, ABarredTaskMovedToAnotherProjectLosesItsBarrier)
{
    addBarrier(ProjectType, u"gone"_s, ProjectType, u"gone"_s);
    addBarrier(TaskType, u"t1"_s, ProjectType, u"gone"_s);
    // Naming a project other than the barred root lets the task through and deletes its barrier,
    // leaving only the root's.
    EXPECT_FALSE(supersedes(snapshotChange(TaskType, u"t1"_s, taskIn("p2"))));
    EXPECT_EQ(texts(u"SELECT entity_id FROM acknowledged_delete_barriers"_s),
              QStringList{u"gone"_s});
}

TEST_F(AcknowledgedDeleteLifecycleTest, APromptEscapesATaskRootOnlyByNamingAnotherTask)
{
    addBarrier(TaskType, u"t1"_s, TaskType, u"t1"_s);
    addBarrier(PromptType, u"d1"_s, TaskType, u"t1"_s);
    addBarrier(PromptType, u"d2"_s, TaskType, u"t1"_s);
    EXPECT_TRUE(supersedes(snapshotChange(PromptType, u"d1"_s, promptIn("t1"))));
    // Naming the barred task keeps d1 barred. Naming another task, t9, lets d2 through and drops
    // its barrier, leaving t1 and d1.
    EXPECT_FALSE(supersedes(snapshotChange(PromptType, u"d2"_s, promptIn("t9"))));
    EXPECT_EQ(barriers().size(), 2u);
}

TEST_F(AcknowledgedDeleteLifecycleTest, APromptEscapesAProjectRootThroughItsLocalTask)
{
    addProject(u"p2"_s);
    addTask(u"here"_s, u"p2"_s);
    addBarrier(ProjectType, u"gone"_s, ProjectType, u"gone"_s);
    addBarrier(PromptType, u"d1"_s, ProjectType, u"gone"_s);
    addBarrier(PromptType, u"d2"_s, ProjectType, u"gone"_s);
    // A task that is not here cannot show where the prompt lives: it stays barred.
    EXPECT_TRUE(supersedes(snapshotChange(PromptType, u"d1"_s, promptIn("absent"))));
    // A locally present task under another project lets d2 through and removes its barrier,
    // leaving gone and d1.
    EXPECT_FALSE(supersedes(snapshotChange(PromptType, u"d2"_s, promptIn("here"))));
    EXPECT_EQ(barriers().size(), 2u);
}

TEST_F(AcknowledgedDeleteLifecycleTest, TheEscapeCheckRefusesAProjectIdOfAnotherKind)
{
    addBarrier(ProjectType, u"gone"_s, ProjectType, u"gone"_s);
    addBarrier(TaskType, u"t1"_s, ProjectType, u"gone"_s);
    try {
        // A numeric projectId is rejected as a malformed reply rather than treated as an escape.
        supersedes(snapshotChange(TaskType, u"t1"_s, Json{{"projectId", 7}}));
        FAIL() << "accepted";
    } catch (const ReplyFormatException& error) {
        EXPECT_STREQ(error.what(), "sync pull field \"projectId\" must be a string or null.");
    }
}

} // namespace
} // namespace vellora
