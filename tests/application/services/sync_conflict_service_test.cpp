/*
 * Checks SyncConflictService over staged conflicts. It covers which unresolved records are listed
 * and which count as automatic-fork fallback repairs. It also covers how acknowledging resolves a
 * record and clears only the conflict code, and how opening the affected item moves the editor.
 * The stage helper sets the clock to the detection time and stages through the repository. It then
 * writes local_snapshot_json directly with SQL, so snapshots the stager itself would reject can be
 * tested.
 */
#include "application/services/sync_conflict_service.h"

#include "editor_test_support.h"
#include "infrastructure/database/tables/conflict_staging_entries_table.h"
#include "infrastructure/repositories/conflict_staging_repository.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora::test {
namespace {

class SyncConflictServiceTest : public EditorTest
{
protected:
    // The service shares the editor, task and prompt repositories and store context with the
    // fixture, so its effects show up in the editor and staging tables.
    SyncConflictServiceTest()
        : service(makeEditor(), conversations, StoreContext(*database, clock), dialogs)
    {}

    // Stages a conflict detected `detectedAfterMs` after the start, with the given local snapshot.
    ConflictStagingEntry stage(const QString& id, SyncEntityType type, const QString& entityId,
                               std::optional<QString> local, qint64 detectedAfterMs = 0)
    {
        // The clock at staging time becomes the detection time that orders the list.
        clock.setNowMs(start + detectedAfterMs);
        staging.stageConflict({.id = id,
                               .accountId = u"acc"_s,
                               .conflictKind = ConflictKind::staleWrite,
                               .entityType = type,
                               .entityId = entityId,
                               .remoteSnapshotJson = u"{}"_s});
        // Written as stored, also text that a stager would refuse (an older build's rows).
        db().execute(u"UPDATE conflict_staging SET local_snapshot_json = ? WHERE id = ?"_s,
                     {sql::wroteTo(ConflictStagingEntriesTable::tableId)}, local, id);
        return *staging.getById(id);
    }

    QStringList listedIds()
    {
        QStringList ids;
        for (const ConflictStagingEntry& record : service.listUnresolvedConflicts())
            ids.append(record.id);
        return ids;
    }

    // Declared before staging and service, so it is set before they are built; all offsets are
    // taken from it.
    const qint64 start = clock.nowMs();
    ConflictStagingRepository staging{StoreContext(*database, clock)};
    SyncConflictService service;
};

// A local snapshot object whose autoForkFallbackRepair is the boolean true.
const QString repairMark = uR"({"clientMutationId":"m1","autoForkFallbackRepair":true})"_s;

TEST_F(SyncConflictServiceTest, TasksAndPromptsAreListedOnlyWhenTheirAutomaticCopyFailed)
{
    const struct
    {
        const char* name;
        SyncEntityType type;
        std::optional<QString> local;
        bool repair;
        bool listed;
    } cases[] = {
        {"task with the mark", SyncEntityType::conversation, repairMark, true, true},
        {"prompt with the mark, padded", SyncEntityType::dialog, u"  "_s + repairMark + u"\n"_s,
         true, true},
        {"task without the mark", SyncEntityType::conversation, uR"({"clientMutationId":"m1"})"_s,
         false, false},
        {"task marked false", SyncEntityType::conversation,
         uR"({"autoForkFallbackRepair":false})"_s, false, false},
        {"task marked with text", SyncEntityType::conversation,
         uR"({"autoForkFallbackRepair":"true"})"_s, false, false},
        {"prompt whose snapshot is a list", SyncEntityType::dialog,
         uR"([{"autoForkFallbackRepair":true}])"_s, false, false},
        {"prompt whose snapshot is no JSON", SyncEntityType::dialog, u"{autoForkFallbackRepair"_s,
         false, false},
        {"task without a local snapshot", SyncEntityType::conversation, std::nullopt, false, false},
        {"task with a blank snapshot", SyncEntityType::conversation, u"  "_s, false, false},
        {"snippet without the mark", SyncEntityType::snippet, uR"({"a":1})"_s, false, true},
        {"project without a snapshot", SyncEntityType::project, std::nullopt, false, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const ConflictStagingEntry record = stage(u"r"_s, row.type, u"e1"_s, row.local);
        EXPECT_EQ(SyncConflictService::isAutoForkFallbackRepair(record), row.repair);
        // Tasks and prompts are listed only when marked as a repair, while snippets and projects
        // are listed and never count as repairs. The mark counts only as boolean true inside a
        // JSON object, surrounding whitespace allowed.
        EXPECT_EQ(listedIds(), row.listed ? QStringList{u"r"_s} : QStringList());
    }
}

TEST_F(SyncConflictServiceTest, TheListIsNewestFirstAndLeavesResolvedRecordsOut)
{
    stage(u"old"_s, SyncEntityType::snippet, u"s1"_s, std::nullopt, 0);
    stage(u"new"_s, SyncEntityType::project, u"p1"_s, std::nullopt, 5'000);
    const ConflictStagingEntry done =
        stage(u"done"_s, SyncEntityType::snippet, u"s2"_s, std::nullopt, 9'000);
    service.acknowledgeConflict(done);
    // Newest detection first: new at 5000 before old at 0; the acknowledged record is left out.
    EXPECT_EQ(listedIds(), (QStringList{u"new"_s, u"old"_s}));
}

TEST_F(SyncConflictServiceTest, AcknowledgingResolvesTheRecordAndOnlyTheConflictMark)
{
    // Every field is set so the test can show acknowledgment clears only lastConflictCode.
    syncMeta.upsertMetadata({.accountId = u"acc"_s,
                             .entityId = u"s1"_s,
                             .entityType = SyncEntityType::snippet,
                             .lastKnownServerRowVersion = 4,
                             .dirty = true,
                             .lastConflictCode = u"stale_row_version"_s,
                             .lastQueuedMutationId = u"m9"_s,
                             .pendingDelete = true});
    const ConflictStagingEntry record =
        stage(u"r"_s, SyncEntityType::snippet, u"s1"_s, std::nullopt);
    // resolvedAt is taken from the clock at acknowledgment, 1000 ms after the start.
    clock.setNowMs(start + 1'000);

    service.acknowledgeConflict(record);

    EXPECT_TRUE(listedIds().isEmpty());
    EXPECT_EQ(staging.getById(u"r"_s)->resolvedAt, start + 1'000);
    const EntitySyncMeta meta = *syncMeta.getByEntity(SyncEntityType::snippet, u"s1"_s);
    EXPECT_EQ(meta.lastConflictCode, std::nullopt);
    EXPECT_TRUE(meta.dirty);
    EXPECT_TRUE(meta.pendingDelete);
    EXPECT_EQ(meta.lastKnownServerRowVersion, 4);
    EXPECT_EQ(meta.lastQueuedMutationId, u"m9"_s);

    // A record whose entity has no metadata is resolved all the same, and none is made.
    const ConflictStagingEntry bare =
        stage(u"bare"_s, SyncEntityType::project, u"p9"_s, std::nullopt);
    service.acknowledgeConflict(bare);
    EXPECT_TRUE(staging.getById(u"bare"_s)->resolvedAt);
    EXPECT_FALSE(syncMeta.getByEntity(SyncEntityType::project, u"p9"_s));
}

TEST_F(SyncConflictServiceTest, AnAutomaticRepairCannotBeAcknowledged)
{
    syncMeta.upsertMetadata({.entityId = u"c1"_s,
                             .entityType = SyncEntityType::conversation,
                             .lastConflictCode = u"stale_row_version"_s});
    const ConflictStagingEntry repair =
        stage(u"r"_s, SyncEntityType::conversation, u"c1"_s, repairMark);

    // Acknowledging a repair record changes nothing: it stays listed, unresolved, and the entity
    // keeps its conflict code.
    service.acknowledgeConflict(repair);

    EXPECT_EQ(listedIds(), QStringList{u"r"_s});
    EXPECT_EQ(staging.getById(u"r"_s)->resolvedAt, std::nullopt);
    EXPECT_EQ(syncMeta.getByEntity(SyncEntityType::conversation, u"c1"_s)->lastConflictCode,
              u"stale_row_version"_s);

    // A task record that is no repair is hidden, and acknowledging it resolves it.
    const ConflictStagingEntry plain =
        stage(u"plain"_s, SyncEntityType::conversation, u"c1"_s, u"[1]"_s);
    service.acknowledgeConflict(plain);
    EXPECT_TRUE(staging.getById(u"plain"_s)->resolvedAt);
}

TEST_F(SyncConflictServiceTest, OpeningShowsTheTaskOrPromptWhileItIsStillHere)
{
    // Gives the prompt case a prompt d2 inside task c2.
    addTask(u"c2"_s, u"p1"_s);
    addDialog(u"d2"_s, u"c2"_s);
    const struct
    {
        const char* name;
        SyncEntityType type;
        QString entityId;
        SyncConflictOpenOutcome outcome;
        std::optional<QString> selectedTask; // none: the selection stays as it was
        std::optional<QString> openPrompt;
    } cases[] = {
        {"purged task",
         SyncEntityType::conversation,
         u"gone"_s,
         {false, u"This task is no longer available locally."_s},
         std::nullopt,
         std::nullopt},
        {"purged prompt",
         SyncEntityType::dialog,
         u"gone"_s,
         {false, u"This prompt is no longer available locally."_s},
         std::nullopt,
         std::nullopt},
        {"snippet",
         SyncEntityType::snippet,
         u"s1"_s,
         {false, u"Open unavailable for this item type yet."_s},
         std::nullopt,
         std::nullopt},
        {"project",
         SyncEntityType::project,
         u"p1"_s,
         {false, u"Open unavailable for this item type yet."_s},
         std::nullopt,
         std::nullopt},
        {"task",
         SyncEntityType::conversation,
         u"c1"_s,
         {true, std::nullopt},
         u"c1"_s,
         std::nullopt},
        {"prompt", SyncEntityType::dialog, u"d2"_s, {true, std::nullopt}, u"c2"_s, u"d2"_s},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::optional<QString> before = editor->selectedConversationId();
        // The outcome depends on the entity's type and whether it still exists; missing items and
        // other types report a message and leave the selection alone.
        const SyncConflictOpenOutcome outcome =
            service.openAffectedItem(stage(u"r"_s, row.type, row.entityId, repairMark));
        EXPECT_EQ(outcome, row.outcome);
        // With no expected selection, the selected task must be what it was before this case.
        EXPECT_EQ(editor->selectedConversationId(), row.selectedTask ? row.selectedTask : before);
        if (row.openPrompt) {
            // Opening a prompt selects its task c2 and makes the prompt the active one.
            EXPECT_EQ(activeId(), *row.openPrompt);
        }
    }
}

} // namespace
} // namespace vellora::test
