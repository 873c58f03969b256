/*
 * Checks SyncConflictForkService, which copies a conflicted task with its prompts, versions, tags,
 * attachments and cache rows under newly generated ids and queues create entries for the copies.
 * It also cleans the original's outbox work in a chosen scope and records a conflict_fork_jobs row
 * under a dedupe key. forkConflictedEntityInCurrentTransaction must run inside an open
 * transaction, which forkOf supplies. With the fixture's id generator the new ids come out as m1,
 * m2 and so on, in the order the service asks for them. Also covers
 * normalizeConflictSourceDeviceName, which trims and cuts device names.
 */
#include "application/services/sync_conflict_fork_service.h"

#include "application/services/sync_conflict_metadata.h"
#include "application/services/sync_engine_errors.h"
#include "sync_engine_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Json = nlohmann::ordered_json;
using namespace test;

class SyncConflictForkTest : public test::SyncEngineFixture
{
protected:
    // The service takes the fixture's database, clock and id generator, so ids and times are
    // deterministic.
    SyncConflictForkTest()
        : fork(StoreContext(*database, clock), idGenerator)
    {
        // Fixed time that appears as conflict_created_at on every copy.
        clock.setNowMs(5000);
    }

    // Task c1 ("Plan", project p1) with prompts d1 (a version, a tag, an attachment with its
    // cache row) and d2 (sorted first); each has outbox work, c1 too.
    void buildTask()
    {
        addProject(u"p1"_s);
        addTask(u"c1"_s, u"p1"_s,
                {.title = std::optional<QString>(u"Plan"_s),
                 .taskNotes = std::optional<QString>(u"n"_s),
                 .priority = 2});
        addDialog(u"d1"_s, u"c1"_s, {.draftText = u"first"_s, .sortOrder = 2});
        addDialog(u"d2"_s, u"c1"_s,
                  {.status = u"DONE"_s, .draftText = u"second"_s, .sortOrder = 1});
        db().executeScript(
            u"INSERT INTO dialog_versions (id, dialog_id, version_number, text, reason, created_at)"
            u" VALUES ('v1', 'd1', 1, 'first', 'manual', 3);"
            u"INSERT INTO tags (id, name, normalized_name, created_at, updated_at)"
            u" VALUES ('t1', 'x', 'x', 1, 1);"
            u"INSERT INTO dialog_tags (dialog_id, tag_id, created_at) VALUES ('d1', 't1', 4);"
            u"INSERT INTO attachments (id, dialog_id, original_filename, file_size_bytes,"
            u" storage_path, created_at, updated_at) VALUES ('a1', 'd1', 'f.png', 1,"
            u" 'attachments/aa/aa_f.png', 1, 1);"
            u"INSERT INTO attachment_local_cache (attachment_id, local_path, created_at,"
            u" updated_at) VALUES ('a1', '/cache/f.png', 1, 1);"_s);
        // The original task's metadata is dirty and points at o1, so the tests can see the fork
        // clear both.
        addMeta(TaskType, u"c1"_s, {.lastKnown = 3, .dirty = true, .lastQueued = u"o1"_s});
        addEntry({.id = u"o1"_s, .type = TaskType, .entityId = u"c1"_s});
        addEntry({.id = u"o2"_s, .type = PromptType, .entityId = u"d1"_s});
        addEntry({.id = u"o3"_s, .type = PromptType, .entityId = u"d2"_s});
        addEntry({.id = u"o4"_s,
                  .type = VersionType,
                  .entityId = u"v1"_s,
                  .operation = PendingMutationOperation::create});
    }

    // Defaults describe a stale-row conflict on c1 at remote row version 8 from dev-1;
    // remoteCommitId is left unset, which the dedupe key shows as commit-0. The padded device name
    // exercises trimming.
    SyncConflictForkRequest
    request(SyncEntityType type = TaskType, const QString& id = u"c1"_s,
            SyncConflictForkCleanupScope scope = SyncConflictForkCleanupScope::conversationOnly)
    {
        return {.accountId = u"acc"_s,
                .cleanupScope = scope,
                .conflictKind = u"stale_row_version"_s,
                .conflictReason = u"stale_row_version"_s,
                .entityId = id,
                .entityType = type,
                .remoteRowVersion = 8,
                .sourceDeviceId = u"dev-1"_s,
                .sourceDeviceName = u" Laptop "_s};
    }

    // Wraps the call in a transaction because the method works only in the current one; returns
    // the copy's id, or nullopt when nothing was copied.
    std::optional<QString> forkOf(const SyncConflictForkRequest& forkRequest)
    {
        return database->transaction(
            [&] { return fork.forkConflictedEntityInCurrentTransaction(forkRequest); });
    }

    // Outbox entry ids in the order they were enqueued.
    QStringList outboxIds()
    {
        return texts(
            u"SELECT client_mutation_id FROM pending_mutations ORDER BY local_enqueue_seq"_s);
    }

    SyncConflictForkService fork;
};

TEST_F(SyncConflictForkTest, CopiesTheTaskWithItsPromptsAndRecordsTheCopyForSync)
{
    buildTask();
    // Traced through the id order below: m1 task copy, m2 its create, m3 d2's copy, m4 its create,
    // m5 d1's copy, m6 its version, m7 its attachment, m8 d1's create.
    const std::optional<QString> copy = forkOf(request());
    // Ids in order: the copy, its create entry, prompt d2's copy, then d1's copy, version and
    // attachment, and the prompts' create entries after each.
    ASSERT_EQ(copy, u"m1"_s);
    Json task = rowJson(u"conversations"_s, u"m1"_s);
    EXPECT_EQ(task["project_id"], "p1");
    EXPECT_EQ(task["title"], "Plan");
    EXPECT_EQ(task["task_notes"], "n");
    EXPECT_EQ(task["priority"], 2);
    // The count reflects the two copied prompts.
    EXPECT_EQ(task["dialog_count"], 2);
    // c1 belongs to no group, so it becomes both the group and the origin of its copy.
    EXPECT_EQ(task["conflict_group_id"], "c1");
    EXPECT_EQ(task["conflict_origin_conversation_id"], "c1");
    EXPECT_EQ(task["conflict_source_device_id"], "dev-1");
    // Stored trimmed from " Laptop ".
    EXPECT_EQ(task["conflict_source_device_name"], "Laptop");
    EXPECT_EQ(task["conflict_created_at"], 5000);
    EXPECT_EQ(task["conflict_reason"], "stale_row_version");

    // Copies keep the originals' status, text and sort order; d1's OPEN comes from the fixture's
    // default.
    EXPECT_EQ(rowsJson(u"SELECT id, conversation_id, status, draft_text, sort_order FROM dialogs"
                       u" WHERE conversation_id = 'm1' ORDER BY sort_order"_s),
              Json::parse(R"([
        {"id":"m3","conversation_id":"m1","status":"DONE","draft_text":"second","sort_order":1},
        {"id":"m5","conversation_id":"m1","status":"OPEN","draft_text":"first","sort_order":2}])"));
    EXPECT_EQ(rowsJson(u"SELECT id, version_number, text, created_at FROM dialog_versions"
                       u" WHERE dialog_id = 'm5'"_s),
              Json::parse(R"([{"id":"m6","version_number":1,"text":"first","created_at":3}])"));
    EXPECT_EQ(
        texts(u"SELECT tag_id || '@' || created_at FROM dialog_tags WHERE dialog_id = 'm5'"_s),
        QStringList{u"t1@4"_s});
    EXPECT_EQ(
        texts(u"SELECT a.storage_path || ' ' || c.local_path FROM attachments a JOIN"
              u" attachment_local_cache c ON c.attachment_id = a.id WHERE a.dialog_id = 'm5'"_s),
        QStringList{u"attachments/aa/aa_f.png /cache/f.png"_s});
    // The search index gets rows for the copies; the fixture's originals have none, so only m3 and
    // m5 appear.
    EXPECT_EQ(texts(u"SELECT dialog_id FROM dialog_fts ORDER BY dialog_id"_s),
              (QStringList{u"m3"_s, u"m5"_s}));

    // The copy's entries; the original keeps only its prompts' and version's work
    // (conversationOnly), and the task is clean.
    EXPECT_EQ(rowsJson(u"SELECT client_mutation_id, entity_id, operation, status,"
                       u" dependency_mutation_id, account_id, device_id FROM pending_mutations"
                       u" WHERE entity_id LIKE 'm%' ORDER BY local_enqueue_seq"_s),
              Json::parse(R"([
        {"client_mutation_id":"m2","entity_id":"m1","operation":"create","status":"queued",
         "dependency_mutation_id":null,"account_id":"acc","device_id":"dev-1"},
        {"client_mutation_id":"m4","entity_id":"m3","operation":"create","status":"blocked",
         "dependency_mutation_id":"m2","account_id":"acc","device_id":"dev-1"},
        {"client_mutation_id":"m8","entity_id":"m5","operation":"create","status":"blocked",
         "dependency_mutation_id":"m2","account_id":"acc","device_id":"dev-1"}])"));
    // Above, the task's create is queued with no dependency, since p1 has no pending create, while
    // each prompt's create is blocked on m2 so it goes out after the task. The task's create
    // carries every field, conflict fields included.
    EXPECT_EQ(Json::parse(texts(u"SELECT changed_fields_json FROM pending_mutations"
                                u" WHERE client_mutation_id = 'm2'"_s)
                              .value(0)
                              .toStdString()),
              Json::parse(R"({"projectId":"p1","title":"Plan","taskNotes":"n","status":"OPEN",
        "pinned":false,"priority":2,"createdAt":1,"updatedAt":1,"lastActivityAt":1,
        "completedAt":null,"conflictGroupId":"c1","conflictOriginConversationId":"c1",
        "conflictSourceDeviceId":"dev-1","conflictSourceDeviceName":"Laptop",
        "conflictCreatedAt":5000,"conflictReason":"stale_row_version"})"));
    // A prompt's copy goes out whole, as stored, unset times as null.
    EXPECT_EQ(texts(u"SELECT changed_fields_json FROM pending_mutations"
                    u" WHERE client_mutation_id = 'm8'"_s)
                  .value(0)
                  .toStdString(),
              R"({"conversationId":"m1","status":"OPEN","draftText":"first",)"
              R"("sortOrder":2,"createdAt":1,"updatedAt":1,"completedAt":null,"reopenedAt":null})");
    // conversationOnly removes only the task's own entry o1; prompt and version work stays.
    EXPECT_EQ(texts(u"SELECT client_mutation_id FROM pending_mutations WHERE entity_id NOT LIKE"
                    u" 'm%' ORDER BY local_enqueue_seq"_s),
              (QStringList{u"o2"_s, u"o3"_s, u"o4"_s}));
    // The task's dirty flag and queued-mutation pointer are cleared, while the known server
    // version 3 is kept.
    EXPECT_EQ(metaOf(TaskType, u"c1"_s), Json::parse(R"({"account_id":"acc",
        "last_known_server_row_version":3,"dirty":0,"pending_delete":0,
        "last_queued_mutation_id":null,"last_conflict_code":null})"));
    // The key joins account, task, scope word, conflicted entity, device, row version, commit and
    // reason: acc, c1, conversation, c1, dev-1, row-8, commit-0, stale_row_version.
    EXPECT_EQ(rowsJson(u"SELECT dedupe_key, forked_conversation_id, status, source_device_name"
                       u" FROM conflict_fork_jobs"_s),
              Json::parse(R"([{"dedupe_key":
        "acc:c1:conversation:c1:dev-1:row-8:commit-0:stale_row_version",
        "forked_conversation_id":"m1","status":"completed","source_device_name":"Laptop"}])"));
}

TEST_F(SyncConflictForkTest, TheSameConflictAgainReturnsTheFirstCopyAndCopiesNothing)
{
    buildTask();
    const std::optional<QString> first = forkOf(request());
    // A new entry for c1 after the first fork must survive the repeat, which shows a deduplicated
    // call cleans nothing.
    addEntry({.id = u"later"_s, .type = TaskType, .entityId = u"c1"_s});
    const Json before = libraryDump();
    EXPECT_EQ(forkOf(request()), first);
    EXPECT_EQ(libraryDump(), before);

    SyncConflictForkRequest otherCommit = request();
    // A different commit changes the key to commit-12, so a second copy is made.
    otherCommit.remoteCommitId = 12;
    EXPECT_NE(forkOf(otherCommit), first);
}

TEST_F(SyncConflictForkTest, PromptsBeingDeletedAreNotCopiedButTheirWorkIsCleaned)
{
    buildTask();
    // A pending delete of d2 keeps it out of the copy.
    addEntry({.id = u"del"_s,
              .type = PromptType,
              .entityId = u"d2"_s,
              .operation = PendingMutationOperation::deleteEntity});
    addMeta(PromptType, u"d1"_s, {.lastKnown = 6, .dirty = true});
    // conversationSubtree removes the outbox work of the task, all its prompts and the version.
    const std::optional<QString> copy =
        forkOf(request(TaskType, u"c1"_s, SyncConflictForkCleanupScope::conversationSubtree));
    ASSERT_TRUE(copy);
    EXPECT_EQ(texts(u"SELECT draft_text FROM dialogs WHERE conversation_id = '"_s + *copy + u"'"_s),
              QStringList{u"first"_s});
    EXPECT_EQ(texts(u"SELECT entity_id FROM pending_mutations WHERE entity_id NOT LIKE 'm%'"_s),
              QStringList{});
    // d1's metadata is cleaned of its dirty flag, but its known server version 6 stays.
    EXPECT_EQ(metaOf(PromptType, u"d1"_s)["dirty"], 0);
    EXPECT_EQ(metaOf(PromptType, u"d1"_s)["last_known_server_row_version"], 6);
    // v1 had no metadata before; after cleanup it has a row under the request's account.
    EXPECT_EQ(metaOf(VersionType, u"v1"_s)["account_id"], "acc");
}

TEST_F(SyncConflictForkTest, APromptConflictCleansOnlyThatPromptAndItsVersions)
{
    buildTask();
    // dialogOnly on d1 removes d1's entry o2 and its version's o4, keeping the task's o1 and d2's
    // o3.
    ASSERT_TRUE(forkOf(request(PromptType, u"d1"_s, SyncConflictForkCleanupScope::dialogOnly)));
    EXPECT_EQ(texts(u"SELECT client_mutation_id FROM pending_mutations WHERE entity_id NOT LIKE"
                    u" 'm%' ORDER BY local_enqueue_seq"_s),
              (QStringList{u"o1"_s, u"o3"_s}));
    // The key still starts with the task c1, while the scope and entity name the prompt.
    EXPECT_EQ(rowsJson(u"SELECT dedupe_key FROM conflict_fork_jobs"_s)[0]["dedupe_key"],
              "acc:c1:dialog:d1:dev-1:row-8:commit-0:stale_row_version");
}

TEST_F(SyncConflictForkTest, ACopyLandsInALiveProjectAndIsPinnedWithItsPack)
{
    buildTask();
    // With p1 archived, the copy is placed in project_no_project instead.
    db().executeScript(u"UPDATE projects SET archived_at = 9 WHERE id = 'p1'"_s);
    // A pinned member of the same conflict group makes the copy pinned too.
    addTask(u"sibling"_s, u"p1"_s,
            {.pinned = true, .conflictGroupId = std::optional<QString>(u"c1"_s)});
    const std::optional<QString> copy = forkOf(request());
    ASSERT_TRUE(copy);
    EXPECT_EQ(rowJson(u"conversations"_s, *copy)["project_id"], "project_no_project");
    EXPECT_EQ(rowJson(u"conversations"_s, *copy)["pinned"], 1);
}

// The server refuses nothing out of order, so a copy placed in a project that has not reached
// it yet waits for the project's create, as a task made in that project does.
TEST_F(SyncConflictForkTest, ACopyInAProjectNotYetOnTheServerWaitsForItsCreate)
{
    const struct
    {
        std::optional<PendingMutationStatus> projectCreate;
        std::optional<QString> dependency;
        std::string status;
    } cases[] = {
        {PendingMutationStatus::queued, u"pc"_s, "blocked"},
        {PendingMutationStatus::retryScheduled, u"pc"_s, "blocked"},
        // A create given up for good never goes out: nothing to wait for.
        {PendingMutationStatus::failed, std::nullopt, "queued"},
        {std::nullopt, std::nullopt, "queued"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status + (c.projectCreate ? " after a create" : " without one"));
        // Each case starts from an empty outbox, job table and task list, and a freshly added p1.
        db().executeScript(u"DELETE FROM pending_mutations; DELETE FROM conflict_fork_jobs;"
                           u" DELETE FROM conversations; DELETE FROM projects WHERE id = 'p1';"_s);
        addProject(u"p1"_s);
        addTask(u"c1"_s, u"p1"_s, {.title = std::optional<QString>(u"Plan"_s)});
        if (c.projectCreate) {
            addEntry({.id = u"pc"_s,
                      .type = ProjectType,
                      .entityId = u"p1"_s,
                      .operation = PendingMutationOperation::create,
                      .status = *c.projectCreate});
        }
        addEntry({.id = u"o1"_s, .type = TaskType, .entityId = u"c1"_s});

        const std::optional<QString> copy = forkOf(request());
        ASSERT_TRUE(copy);
        // The copy's own create entry, whose dependency and status depend on the project's create.
        const std::optional<PendingMutation> created = PendingMutationsTable::selectFirst(
            db(), u"entity_id = ? AND operation = 'create'"_s, *copy);
        ASSERT_TRUE(created);
        EXPECT_EQ(created->dependencyMutationId, c.dependency);
        EXPECT_EQ(toStorageName(created->status).toStdString(), c.status);
    }
}

TEST_F(SyncConflictForkTest, APinnedMemberOnItsWayOutDoesNotPinTheCopy)
{
    buildTask();
    addTask(u"sibling"_s, u"p1"_s,
            {.pinned = true, .conflictGroupId = std::optional<QString>(u"c1"_s)});
    // The sibling is pinned but pending deletion, so it does not count toward pinning.
    addMeta(TaskType, u"sibling"_s, {.pendingDelete = true});
    const std::optional<QString> copy = forkOf(request());
    ASSERT_TRUE(copy);
    EXPECT_EQ(rowJson(u"conversations"_s, *copy)["pinned"], 0);
}

TEST_F(SyncConflictForkTest, ACopyOfACopyStaysInTheFirstOriginalsPack)
{
    buildTask();
    const std::optional<QString> first = forkOf(request());
    ASSERT_TRUE(first);
    // Forking the copy m1: the group stays c1, taken from m1, while the origin becomes m1 itself.
    const std::optional<QString> second = forkOf(request(TaskType, *first));
    ASSERT_TRUE(second);
    EXPECT_EQ(rowJson(u"conversations"_s, *second)["conflict_group_id"], "c1");
    EXPECT_EQ(rowJson(u"conversations"_s, *second)["conflict_origin_conversation_id"],
              jsonString(*first));
}

TEST_F(SyncConflictForkTest, AnUntitledTaskIsSentUnderTheUntitledTitleAndStoredEmpty)
{
    addProject(u"p1"_s);
    // Stored title empty and derived title only whitespace.
    addTask(u"c1"_s, u"p1"_s, {.title = std::optional<QString>(u""_s), .derivedTitle = u"  \n "_s});
    const std::optional<QString> copy = forkOf(request());
    ASSERT_TRUE(copy);
    EXPECT_EQ(rowJson(u"conversations"_s, *copy)["title"], "");
    // No entries were added beforehand, so the only outbox row is the copy's create, which is sent
    // under a fallback title.
    EXPECT_EQ(Json::parse(texts(u"SELECT changed_fields_json FROM pending_mutations"_s)
                              .value(0)
                              .toStdString())["title"],
              "Untitled conversation");
}

TEST_F(SyncConflictForkTest, NoCopyWithoutATaskButTheJobWaitsForTheNextTry)
{
    // A missing task yields no copy, but its job row is left pending with no forked id.
    EXPECT_EQ(forkOf(request(TaskType, u"absent"_s)), std::nullopt);
    EXPECT_EQ(rowsJson(u"SELECT status, forked_conversation_id FROM conflict_fork_jobs"_s),
              Json::parse(R"([{"status":"pending","forked_conversation_id":null}])"));
    // A prompt that is not here names its task through the remote change, or nothing.
    EXPECT_EQ(forkOf(request(PromptType, u"gone"_s)), std::nullopt);
    EXPECT_EQ(count(u"conflict_fork_jobs"_s), 1);
    // A snippet conflict forks nothing and records no job.
    EXPECT_EQ(forkOf(request(SyncEntityType::snippet, u"s1"_s)), std::nullopt);
    EXPECT_EQ(count(u"conflict_fork_jobs"_s), 1);
    EXPECT_EQ(count(u"conversations"_s), 0);
}

TEST_F(SyncConflictForkTest, ARefusedOutboxWriteLeavesNoHalfCopy)
{
    buildTask();
    // Makes the outbox write fail; the call throws, and the unchanged dump shows no partial copy
    // survives.
    holdLibraryLock();
    const Json before = libraryDump();
    EXPECT_ANY_THROW(forkOf(request()));
    EXPECT_EQ(libraryDump(), before);
}

TEST_F(SyncConflictForkTest, DialogOnlyCleanupNeedsAPrompt)
{
    // dialogOnly without a dialog id must throw SyncEngineArgumentError with this message; FAIL
    // fires if the call returns.
    try {
        database->transaction([&] {
            fork.cleanupOriginalPendingWorkInCurrentTransaction(
                u"acc"_s, SyncConflictForkCleanupScope::dialogOnly, std::nullopt, u"c1"_s, {});
        });
        FAIL() << "accepted";
    } catch (const SyncEngineArgumentError& error) {
        EXPECT_STREQ(error.what(), "dialogOnly cleanup requires a conflicted dialog id.");
    }
}

TEST(ConflictSourceDeviceNameTest, IsTrimmedAndCutWithoutSplittingASurrogatePair)
{
    // Only whitespace normalizes to no name.
    EXPECT_EQ(normalizeConflictSourceDeviceName(u"  \t "_s), std::nullopt);
    EXPECT_EQ(normalizeConflictSourceDeviceName(u" Laptop "_s), u"Laptop"_s);
    const QString long300 = QString(300, u'a');
    // 300 units are cut to the first 255.
    EXPECT_EQ(normalizeConflictSourceDeviceName(long300), QString(255, u'a'));
    const QString exactly255 = QString(254, u'b') + u'c';
    EXPECT_EQ(normalizeConflictSourceDeviceName(exactly255), exactly255);
    // Unit 255 opens a pair: the pair goes whole.
    const QString pairAtTheEdge = QString(254, u'a') + QString::fromUcs4(U"\U0001F600") + u"zz"_s;
    // Units 255 and 256 form the pair; cutting at 255 would split it, so the pair is dropped and
    // 254 units remain.
    EXPECT_EQ(normalizeConflictSourceDeviceName(pairAtTheEdge), QString(254, u'a'));
    const QString pairBefore = QString(253, u'a') + QString::fromUcs4(U"\U0001F600") + u"zz"_s;
    // 253 units plus the pair is exactly 255, so the pair is kept whole.
    EXPECT_EQ(normalizeConflictSourceDeviceName(pairBefore)->size(), 255);
}

TEST_F(SyncConflictForkTest, ALongDeviceNameIsStoredAndSentCut)
{
    buildTask();
    SyncConflictForkRequest longName = request();
    longName.sourceDeviceName = QString(300, u'n');
    const std::optional<QString> copy = forkOf(longName);
    ASSERT_TRUE(copy);
    // The cut name goes both into the copy and into the job row.
    EXPECT_EQ(rowJson(u"conversations"_s, *copy)["conflict_source_device_name"],
              std::string(255, 'n'));
    EXPECT_EQ(
        rowsJson(u"SELECT source_device_name FROM conflict_fork_jobs"_s)[0]["source_device_name"],
        std::string(255, 'n'));
    SyncConflictForkRequest blankName = request();
    blankName.sourceDeviceName = u"   "_s;
    // A new row version gives a new dedupe key, so a second copy is made, and its blank name is
    // stored as null.
    blankName.remoteRowVersion = 9;
    const std::optional<QString> second = forkOf(blankName);
    ASSERT_TRUE(second);
    EXPECT_EQ(rowJson(u"conversations"_s, *second)["conflict_source_device_name"], nullptr);
}

} // namespace
} // namespace vellora
