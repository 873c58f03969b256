/*
 * Tests the pull conflict keeper, which works inside a caller's transaction. It either stages a
 * pulled change as one conflict record, holding a JSON picture of the local entity, its sync
 * metadata and its outbox entries, or it queues a fork job for a dirty local version. The fixture
 * sets the clock to 1000 and adds project p1 with task t1. stage reads the metadata and outbox
 * through repositories and calls the keeper in the same transaction; forkFor returns whether a
 * fork job was queued.
 */
#include "application/services/sync_pull_conflict_keeper.h"

#include "sync_engine_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Json = nlohmann::ordered_json;
using namespace test;

class SyncPullConflictKeeperTest : public SyncEngineFixture
{
protected:
    // Setting the clock to 1000 is what makes detected_at 1000 in the records below.
    SyncPullConflictKeeperTest()
        : keeper(StoreContext(*database, clock), idGenerator)
    {
        clock.setNowMs(1000);
        addProject(u"p1"_s);
        addTask(u"t1"_s, u"p1"_s,
                {.title = std::optional<QString>(u"Plan"_s),
                 .derivedTitle = u"Plan"_s,
                 .previewText = u"pre"_s,
                 .priority = 4});
    }

    // Stages under account "pull-account" with a fixed conflict code. The change must carry an
    // entity type, because it is dereferenced here.
    void stage(const SyncPullChange& change, ConflictKind kind = ConflictKind::staleWrite)
    {
        database->transaction([&] {
            const SyncEntityType type = *change.entityType;
            keeper.stageConflictInCurrentTransaction(
                u"pull-account"_s, change, u"remote_change_while_local_dirty"_s, kind, type,
                EntitySyncMetaRepository(StoreContext(*database, clock))
                    .getByEntity(type, change.entityId),
                PendingMutationRepository(StoreContext(*database, clock))
                    .listForEntity(type, change.entityId));
        });
    }

    bool forkFor(const SyncPullChange& change, const QString& deviceId)
    {
        return database->transaction([&] {
            return keeper.forkDirtyLocalVersionInCurrentTransaction(u"acc"_s, change, deviceId,
                                                                    u"Desk"_s);
        });
    }

    SyncPullConflictKeeper keeper;
};

TEST_F(SyncPullConflictKeeperTest, StagesTheRemoteSnapshotWithTheWholeLocalPicture)
{
    addMeta(TaskType, u"t1"_s, {.lastKnown = 3, .dirty = false, .lastQueued = std::nullopt});
    addEntry({.id = u"m1"_s,
              .type = TaskType,
              .entityId = u"t1"_s,
              .changedFieldsJson = uR"({"title":"Mine"})"_s,
              .baseRowVersion = 3});
    // The record id joins "pull-", the kind, the storage type and the id. The existing metadata's
    // account "acc" is kept over "pull-account".
    stage(snapshotChange(TaskType, u"t1"_s, Json{{"title", "Theirs"}}, 10));

    EXPECT_EQ(rowsJson(u"SELECT id, entity_type, entity_id, account_id, conflict_kind,"
                       u" remote_row_version, remote_snapshot_json, detected_at, resolved_at"
                       u" FROM conflict_staging"_s),
              Json::parse(R"([{"id":"pull-staleWrite:conversation:t1",
        "entity_type":"conversation","entity_id":"t1","account_id":"acc",
        "conflict_kind":"staleWrite","remote_row_version":10,
        "remote_snapshot_json":"{\"title\":\"Theirs\"}","detected_at":1000,
        "resolved_at":null}])"));
    // The local picture holds every column of the task, the metadata row, and each outbox entry
    // with its changed fields parsed into an object.
    EXPECT_EQ(
        texts(u"SELECT local_snapshot_json FROM conflict_staging"_s).value(0),
        uR"({"autoForkFallbackRepair":true,"entity":{"id":"t1","projectId":"p1","title":"Plan",)"
        uR"("taskNotes":null,"status":"OPEN","derivedTitle":"Plan","previewText":"pre",)"
        uR"("dialogCount":0,"openDialogCount":0,"pinned":false,"priority":4,"createdAt":1,)"
        uR"("updatedAt":1,"lastActivityAt":1,"completedAt":null,"archivedAt":null,)"
        uR"("conflictGroupId":null,"conflictOriginConversationId":null,)"
        uR"("conflictSourceDeviceId":null,"conflictSourceDeviceName":null,)"
        uR"("conflictCreatedAt":null,"conflictReason":null},"metadata":{"accountId":"acc",)"
        uR"("lastKnownServerRowVersion":3,"dirty":false,"pendingDelete":false,)"
        uR"("lastQueuedMutationId":null,"lastConflictCode":null},"pendingMutations":[)"
        uR"({"clientMutationId":"m1","operation":"update","status":"queued","baseRowVersion":3,)"
        uR"("dependencyMutationId":null,"localEnqueueSeq":1,"changedFields":{"title":"Mine"},)"
        uR"("lastErrorCode":null,"lastErrorMessage":null}]})"_s);
    // The server's version counts as not seen yet; the outbox entry makes the task dirty.
    EXPECT_EQ(metaOf(TaskType, u"t1"_s), Json::parse(R"({"account_id":"acc",
        "last_known_server_row_version":3,"dirty":1,"pending_delete":0,
        "last_queued_mutation_id":"m1","last_conflict_code":"remote_change_while_local_dirty"})"));
    // Staging leaves the local task untouched, so its title is still the local one.
    EXPECT_EQ(rowJson(u"conversations"_s, u"t1"_s)["title"], "Plan");
}

TEST_F(SyncPullConflictKeeperTest, StagingAgainUpdatesTheOneRecordAndKeepsItsFirstDetection)
{
    stage(snapshotChange(TaskType, u"t1"_s, Json{{"title", "A"}}, 10));
    clock.setNowMs(2000);
    // The second staging is at clock 2000 and row version 11. It replaces the remote version and
    // snapshot but keeps detected_at at 1000 and the first account.
    stage(snapshotChange(TaskType, u"t1"_s, Json{{"title", "B"}}, 11));
    EXPECT_EQ(rowsJson(u"SELECT remote_row_version, remote_snapshot_json, detected_at,"
                       u" account_id FROM conflict_staging"_s),
              Json::parse(R"([{"remote_row_version":11,
        "remote_snapshot_json":"{\"title\":\"B\"}","detected_at":1000,
        "account_id":"pull-account"}])"));
}

TEST_F(SyncPullConflictKeeperTest, WithoutMetadataOrOutboxTheLocalPictureSaysSo)
{
    stage(snapshotChange(TaskType, u"t1"_s, Json::object()));
    const Json local =
        Json::parse(texts(u"SELECT local_snapshot_json FROM conflict_staging"_s)[0].toStdString());
    EXPECT_EQ(local["metadata"], nullptr);
    EXPECT_EQ(local["pendingMutations"], Json::array());
    // With no metadata row, one is created under the staging account, not dirty and with no known
    // server version.
    EXPECT_EQ(metaOf(TaskType, u"t1"_s), Json::parse(R"({"account_id":"pull-account",
        "last_known_server_row_version":null,"dirty":0,"pending_delete":0,
        "last_queued_mutation_id":null,"last_conflict_code":"remote_change_while_local_dirty"})"));
}

TEST_F(SyncPullConflictKeeperTest, ChangedFieldsThatAreNotAnObjectAreStagedAsAnEmptyObject)
{
    // Changed fields of "[1,2]" are valid JSON but not an object, so they are stored as {}.
    addEntry(
        {.id = u"m1"_s, .type = TaskType, .entityId = u"t1"_s, .changedFieldsJson = u"[1,2]"_s});
    stage(tombstone(TaskType, u"t1"_s), ConflictKind::remoteDeleted);
    const Json local =
        Json::parse(texts(u"SELECT local_snapshot_json FROM conflict_staging"_s)[0].toStdString());
    EXPECT_EQ(local["pendingMutations"][0]["changedFields"], Json::object());
    // A delete staged as remoteDeleted puts that kind into the record id.
    EXPECT_EQ(texts(u"SELECT id FROM conflict_staging"_s),
              QStringList{u"pull-remoteDeleted:conversation:t1"_s});
}

TEST_F(SyncPullConflictKeeperTest, ABrokenOutboxEntryFailsTheStagingWithoutAnyWrite)
{
    // "{" does not parse, so the staging throws and the transaction leaves the library exactly as
    // it was.
    addEntry({.id = u"m1"_s, .type = TaskType, .entityId = u"t1"_s, .changedFieldsJson = u"{"_s});
    const Json before = libraryDump();
    EXPECT_ANY_THROW(stage(snapshotChange(TaskType, u"t1"_s, Json::object())));
    EXPECT_EQ(libraryDump(), before);
}

TEST_F(SyncPullConflictKeeperTest, ABlankDeviceIdForksAsTheUnknownDevice)
{
    addEntry({.id = u"m1"_s, .type = TaskType, .entityId = u"t1"_s});
    // A device id of only spaces is recorded as "unknown-device". An upsert forks as
    // stale_row_version, taking commit 100 from snapshotChange.
    EXPECT_TRUE(forkFor(snapshotChange(TaskType, u"t1"_s, Json::object(), 10), u"   "_s));
    EXPECT_EQ(rowsJson(u"SELECT source_device_id, source_device_name, conflict_kind,"
                       u" remote_commit_id FROM conflict_fork_jobs"_s),
              Json::parse(R"([{"source_device_id":"unknown-device","source_device_name":"Desk",
        "conflict_kind":"stale_row_version","remote_commit_id":100}])"));
}

TEST_F(SyncPullConflictKeeperTest, ARemotePromptNamesItsTaskOnlyWithNonBlankText)
{
    // The prompt is not here: only the task its change names can be copied.
    EXPECT_FALSE(
        forkFor(snapshotChange(PromptType, u"gone"_s, Json{{"conversationId", " "}}), u"dev"_s));
    EXPECT_EQ(count(u"conflict_fork_jobs"_s), 0);
    // The conversationId "t1" names an existing task, so a fork job is queued for it.
    EXPECT_TRUE(
        forkFor(snapshotChange(PromptType, u"gone"_s, Json{{"conversationId", "t1"}}), u"dev"_s));
    EXPECT_EQ(texts(u"SELECT conflict_kind FROM conflict_fork_jobs"_s),
              QStringList{u"stale_row_version"_s});
}

TEST_F(SyncPullConflictKeeperTest, TombstonesForkWithTheirReasonAndProjectsNever)
{
    addDialog(u"d1"_s, u"t1"_s);
    // A dialog tombstone forks as remote_deleted_dialog and a conversation tombstone as
    // remote_deleted_conversation.
    EXPECT_TRUE(forkFor(tombstone(PromptType, u"d1"_s), u"dev"_s));
    EXPECT_TRUE(forkFor(tombstone(TaskType, u"t1"_s), u"dev"_s));
    EXPECT_EQ(texts(u"SELECT conflict_kind FROM conflict_fork_jobs ORDER BY created_at, rowid"_s),
              (QStringList{u"remote_deleted_dialog"_s, u"remote_deleted_conversation"_s}));
    // A project change queues no fork job, so the count stays at the two from the tombstones.
    EXPECT_FALSE(forkFor(snapshotChange(ProjectType, u"p1"_s, Json::object()), u"dev"_s));
    EXPECT_EQ(count(u"conflict_fork_jobs"_s), 2);
}

} // namespace
} // namespace vellora
