/*
 * Tests how a push that comes back with a stale row version is settled. Each test arranges local
 * rows, sync metadata and queued mutations, and either scripts the server's answer or lets the
 * fixture's sync service answer from the rows it holds. It then pushes through a push service
 * wired with a real StalePushConflictResolver. The checks cover the queue entries' fate, the text
 * a user would see, the metadata, conflict staging entries, conflict copies of tasks, fork jobs,
 * log entries and what finally reaches the server. The table-driven test runs its cases one after
 * another on one fixture, so state from earlier cases stays in the database.
 */
#include "sync_push_test_support.h"

#include "app/recording_log_sink.h"
#include "application/services/stale_push_conflict_resolver.h"
#include "infrastructure/database/tables/snippets_table.h"
#include "infrastructure/media/attachment_storage_service.h"
#include "infrastructure/repositories/conflict_staging_repository.h"
#include "infrastructure/storage/app_storage_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace vellora::test {
namespace {

// The four entity kinds used here; a task lives in the conversations table and a prompt in the
// dialogs table, which is what shownText and copies query.
constexpr auto ProjectType = SyncEntityType::project;
constexpr auto TaskType = SyncEntityType::conversation;
constexpr auto PromptType = SyncEntityType::dialog;
constexpr auto SnippetType = SyncEntityType::snippet;

// A server-side project row as JSON with fixed timestamps, used as a scripted snapshot or as a row
// the service holds.
Json projectRow(const char* name)
{
    return {{"name", name}, {"createdAt", 1}, {"updatedAt", 20}};
}
// A server-side task row placed in project p0, the project the fixture creates, with no notes and
// priority 3.
Json taskRow(const char* title)
{
    return {{"title", title},  {"projectId", "p0"}, {"taskNotes", nullptr}, {"status", "OPEN"},
            {"pinned", false}, {"priority", 3},     {"createdAt", 1},       {"updatedAt", 20}};
}
// A server-side prompt row; the task argument becomes its conversationId, which ties the prompt to
// that task.
Json promptRow(const char* task, const char* text)
{
    return {{"conversationId", task}, {"draftText", text}, {"status", "OPEN"},
            {"sortOrder", 1},         {"createdAt", 1},    {"updatedAt", 20}};
}
// A server-side snippet row titled "Snippet" that is not included in new prompts; only its content
// varies.
Json snippetRow(const char* content)
{
    return {{"includeInNewPrompts", false},
            {"title", "Snippet"},
            {"content", content},
            {"createdAt", 1},
            {"updatedAt", 20}};
}
// Takes the row by value, so the caller's JSON is untouched, and sets or replaces one key. Calls
// nest to add several, e.g. with(with(taskRow("Theirs"), "id", "c3"), "rowVersion", 4) yields the
// task row plus an id and row version 4.
Json with(Json row, const char* key, Json value)
{
    row[key] = std::move(value);
    return row;
}

// The push with the real settling of stale results, against the fake sync service. Every task
// lives in project p0.
class StalePushConflictTest : public SyncPushTest
{
protected:
    // Creates p0 up front because localTask and taskRow both put every task in it.
    StalePushConflictTest()
    {
        ProjectsTable::insert(db(), ProjectsCompanion::insert(u"p0"_s, u"Home"_s, u"home"_s, 1, 1));
    }

    // Pushes through resolvingPusher, not the base fixture's pusher, so stale results reach the
    // resolver. The device name "Desk" is what later shows up in a conflict copy's title. The call
    // waits for the asynchronous result.
    LocalSyncPushResult pushSettling()
    {
        return awaitResult(
            resolvingPusher.pushReadyMutations(account, u"dev-1"_s, u"Desk"_s, false));
    }

    void localProject(const QString& id)
    {
        // Local projects are named "Mine", so an unchanged local name shows as "Mine".
        ProjectsTable::insert(db(), ProjectsCompanion::insert(id, u"Mine"_s, u"mine"_s, 1, 1));
    }
    void localTask(const QString& id, const QString& title)
    {
        // Every task made here goes into p0; a test that needs another project inserts the
        // conversation itself.
        ConversationsTable::insert(
            db(), ConversationsCompanion::insert(id, u"p0"_s, 1, 1, 1,
                                                 {.title = std::optional<QString>(title)}));
    }
    // The order argument becomes sortOrder, which copies() uses to list a copy's prompt texts.
    void localPrompt(const QString& id, const QString& task, const QString& text, int order = 1)
    {
        DialogsTable::insert(db(), DialogsCompanion::insert(
                                       id, task, 1, 1, {.draftText = text, .sortOrder = order}));
    }
    void localSnippet(const QString& id)
    {
        // Local snippets have content "mine", in contrast to the "theirs" content of server rows.
        SnippetsTable::insert(db(), SnippetsCompanion::insert(id, u"Snippet"_s, u"mine"_s, 1, 1));
    }
    // Known to the server at row version 1, with unsent work.
    void dirty(SyncEntityType type, const QString& id, const QString& lastQueued,
               bool pendingDelete = false)
    {
        // Without this call a create has no known server row version, which the expected metadata
        // strings show as a dash.
        putMetadata({.accountId = account,
                     .entityId = id,
                     .entityType = type,
                     .lastKnownServerRowVersion = 1,
                     .dirty = true,
                     .lastQueuedMutationId = lastQueued,
                     .pendingDelete = pendingDelete});
    }
    // The server's answer to the next push: the one entry is stale, with `remote` as the row.
    void answerStale(const char* entryId, std::optional<Json> remote, qint64 resolved)
    {
        // A permanent failure carrying the stale_row_version code and the row version the server
        // resolved to. The snapshot is attached only when one is given, so passing nullopt
        // exercises the path with no remote row.
        Json result = {{"status", "permanentFailure"},
                       {"clientMutationId", entryId},
                       {"errorCode", "stale_row_version"},
                       {"errorMessage", "behind"},
                       {"resolvedRowVersion", resolved}};
        if (remote)
            result["remoteSnapshot"] = *remote;
        // The answer array holds one result, so exactly one entry of the next push is scripted.
        scriptResults(Json::array({result}));
    }

    // The entity's text as a user sees it, or "absent".
    std::string shownText(SyncEntityType type, const QString& id)
    {
        // Built once for all calls. queries.at throws for a type missing from the map, which only
        // these four types avoid.
        static const std::map<SyncEntityType, QString> queries{
            {ProjectType, u"SELECT name FROM projects WHERE id = ?"_s},
            {TaskType, u"SELECT title FROM conversations WHERE id = ?"_s},
            {PromptType, u"SELECT draft_text FROM dialogs WHERE id = ?"_s},
            {SnippetType, u"SELECT content FROM snippets WHERE id = ?"_s},
        };
        const std::optional<QString> text = db().selectValue<QString>(queries.at(type), id);
        // Any query that yields no value, such as for a deleted row, reads as "absent".
        return text ? text->toStdString() : std::string("absent");
    }

    // Every conflict copy: its title and its prompts' texts in order.
    std::set<std::string> copies()
    {
        // A std::set, so two copies with the same title and prompt texts would count as one.
        std::set<std::string> described;
        for (const Conversation& copy :
             ConversationsTable::select(db(), u"conflict_origin_conversation_id IS NOT NULL"_s)) {
            // Each copy is described as its title, a colon, then each prompt's text after a space.
            // A copy "Plan" with prompts "mine a" and "mine b" becomes "Plan: mine a mine b".
            std::string text = copy.title.value_or(QString()).toStdString() + ":";
            for (const Dialog& prompt :
                 DialogsTable::select(db(), u"conversation_id = ? ORDER BY sort_order"_s, copy.id))
                text += " " + prompt.draftText.toStdString();
            described.insert(text);
        }
        return described;
    }

    qint64 pendingForkJobs()
    {
        // count(*) always returns one row, so dereferencing the optional is sound here.
        return *db().selectValue<qint64>(
            u"SELECT count(*) FROM conflict_fork_jobs WHERE status = 'pending'"_s);
    }

    // Members are initialized in declaration order, and each of these is built from the ones above
    // it, so reordering them would hand uninitialized objects to the constructors. dir, ids,
    // worker, transport, cleanup and deletes come from the base fixture.
    AppStorageLayout layout{dir.filePath(u"library"_s)};
    AttachmentStorageService storage{ids, layout};
    RecordingLogger log;
    StalePushConflictResolver resolver{storage, ids, log.logger()};
    // Same collaborators as a plain push service, plus the resolver that settles stale results.
    LocalSyncPushService resolvingPusher{worker, transport, cleanup, deletes, resolver};
};

TEST_F(StalePushConflictTest, AStalePushIsSettledByTheServersRowOrStagedForTheUser)
{
    // One scenario: its setup, the entries it queues, and what the push must leave behind.
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        // The queue entries whose end state is compared with outcome.
        std::vector<QString> entries;
        // "gone" or "failed" for every entry.
        std::string outcome;
        SyncEntityType type;
        // The entity whose shown text, metadata and staging entry are checked; for cases with
        // several entries it is one of them.
        QString entityId;
        std::string shown;
        // Metadata rendered by metadataOf, e.g. "acc|6|clean|pendingDelete|-|-". A dash marks a
        // field with no value in these expectations.
        std::string metadata;
        // The remote side of the staged conflict; none when nothing is staged.
        std::optional<Json> staged;
        // The conflict copies this case made.
        std::set<std::string> copies;
        // Change in pending fork jobs caused by this case alone.
        qint64 pendingForkJobs = 0;
        // Expected counts from the push result; together they cover every entry of the case that
        // was sent.
        int autoHandled = 0;
        int permanent = 0;
    };
    // The answers of the first cases are scripted; the rest are the fake service's own, from the
    // rows it holds (the conflict copies of earlier cases are pushed along with them).
    const std::vector<Case> cases{
        {"project create: staged, failed",
         [this] {
             // A create has no metadata from dirty(), so the row version shows as a dash. The
             // scripted snapshot is staged exactly as sent, and the local name "Mine" stays.
             localProject(u"p3"_s);
             store({{.id = u"pc"_s,
                     .operation = Create,
                     .entityType = ProjectType,
                     .entityId = u"p3"_s}});
             answerStale("pc", with(projectRow("Theirs"), "rowVersion", 2), 2);
         },
         {u"pc"_s},
         "failed",
         ProjectType,
         u"p3"_s,
         "Mine",
         "acc|-|dirty|live|pc|stale_row_version",
         with(projectRow("Theirs"), "rowVersion", 2),
         {},
         0,
         0,
         1},
        {"snippet create: staged, failed",
         [this] {
             // A snippet create behaves like the project create; the snapshot, which has no
             // rowVersion, is staged unchanged.
             localSnippet(u"s2"_s);
             store({{.id = u"sc"_s,
                     .operation = Create,
                     .entityType = SnippetType,
                     .entityId = u"s2"_s}});
             answerStale("sc", snippetRow("theirs"), 2);
         },
         {u"sc"_s},
         "failed",
         SnippetType,
         u"s2"_s,
         "mine",
         "acc|-|dirty|live|sc|stale_row_version",
         snippetRow("theirs"),
         {},
         0,
         0,
         1},
        {"no snapshot: staged as unavailable",
         [this] {
             // With no remoteSnapshot, the staged remote side becomes an "unavailable" marker with
             // a reason. The metadata keeps row version 1 even though the server resolved to 4.
             localSnippet(u"s3"_s);
             dirty(SnippetType, u"s3"_s, u"ns"_s);
             store({{.id = u"ns"_s,
                     .operation = Update,
                     .baseRowVersion = 1,
                     .entityType = SnippetType,
                     .entityId = u"s3"_s}});
             answerStale("ns", std::nullopt, 4);
         },
         {u"ns"_s},
         "failed",
         SnippetType,
         u"s3"_s,
         "mine",
         "acc|1|dirty|live|ns|stale_row_version",
         Json{{"unavailable", true}, {"reason", "stale_row_version_from_push_result"}},
         {},
         0,
         0,
         1},
        {"deletedAt as decimal text: the snippet goes",
         [this] {
             // The text "17000" is read as a deletion time. The snippet row is removed, and the
             // metadata takes the resolved row version 6, clean and pending delete, with no queued
             // id or error.
             localSnippet(u"s4"_s);
             dirty(SnippetType, u"s4"_s, u"dt"_s);
             store({{.id = u"dt"_s,
                     .operation = Update,
                     .baseRowVersion = 1,
                     .entityType = SnippetType,
                     .entityId = u"s4"_s}});
             answerStale("dt", with(snippetRow("theirs"), "deletedAt", "17000"), 6);
         },
         {u"dt"_s},
         "gone",
         SnippetType,
         u"s4"_s,
         "absent",
         "acc|6|clean|pendingDelete|-|-",
         std::nullopt,
         {},
         0,
         1,
         0},
        {"deletedAt as a number: the same",
         [this] {
             // A numeric deletedAt must give the same result as the decimal text in the previous
             // case.
             localSnippet(u"s5"_s);
             dirty(SnippetType, u"s5"_s, u"dn"_s);
             store({{.id = u"dn"_s,
                     .operation = Update,
                     .baseRowVersion = 1,
                     .entityType = SnippetType,
                     .entityId = u"s5"_s}});
             answerStale("dn", with(snippetRow("theirs"), "deletedAt", 17000), 6);
         },
         {u"dn"_s},
         "gone",
         SnippetType,
         u"s5"_s,
         "absent",
         "acc|6|clean|pendingDelete|-|-",
         std::nullopt,
         {},
         0,
         1,
         0},
        {"deletedAt a word: staged",
         [this] {
             // "soon" is not a number, so the snapshot does not count as a delete; the conflict is
             // staged and the entry fails with the metadata unchanged.
             localSnippet(u"s6"_s);
             dirty(SnippetType, u"s6"_s, u"dw"_s);
             store({{.id = u"dw"_s,
                     .operation = Update,
                     .baseRowVersion = 1,
                     .entityType = SnippetType,
                     .entityId = u"s6"_s}});
             answerStale("dw", with(snippetRow("theirs"), "deletedAt", "soon"), 6);
         },
         {u"dw"_s},
         "failed",
         SnippetType,
         u"s6"_s,
         "mine",
         "acc|1|dirty|live|dw|stale_row_version",
         with(snippetRow("theirs"), "deletedAt", "soon"),
         {},
         0,
         0,
         1},
        {"project update, deleted on the server: acknowledged, its row kept until the pull",
         [this] {
             // Unlike the snippet, the deleted project's row stays ("Mine" is still shown) while
             // its metadata goes to version 6, pending delete. The final check of the test shows
             // p5 is the only one held behind a delete barrier.
             localProject(u"p5"_s);
             dirty(ProjectType, u"p5"_s, u"px"_s);
             store({{.id = u"px"_s,
                     .operation = Update,
                     .baseRowVersion = 1,
                     .entityType = ProjectType,
                     .entityId = u"p5"_s}});
             answerStale("px", with(projectRow("Theirs"), "deletedAt", 17000), 6);
         },
         {u"px"_s},
         "gone",
         ProjectType,
         u"p5"_s,
         "Mine",
         "acc|6|clean|pendingDelete|-|-",
         std::nullopt,
         {},
         0,
         1,
         0},
        // The name typed here stays in a sync alert.
        {"project update: the server's row wins, the local name kept in an alert",
         [this] {
             // From here on no answer is scripted: the service holds p1 at version 3, so the push
             // based on version 1 comes back stale. The server's name wins, and the alert's remote
             // side is the service's row with its id and version 3 added.
             localProject(u"p1"_s);
             dirty(ProjectType, u"p1"_s, u"pu"_s);
             store({{.id = u"pu"_s,
                     .operation = Update,
                     .baseRowVersion = 1,
                     .changedFieldsJson = uR"({"name":"Mine"})"_s,
                     .entityType = ProjectType,
                     .entityId = u"p1"_s}});
             service.putRow("project", "p1", 3, projectRow("Theirs"));
         },
         {u"pu"_s},
         "gone",
         ProjectType,
         u"p1"_s,
         "Theirs",
         "acc|3|clean|live|-|-",
         with(with(projectRow("Theirs"), "id", "p1"), "rowVersion", 3),
         {},
         0,
         1,
         0},
        {"project delete: the project stays as the server has it",
         [this] {
             // A local delete over a live server row is dropped: the pending delete is cleared and
             // the row shows the server's name.
             localProject(u"p2"_s);
             dirty(ProjectType, u"p2"_s, u"pd"_s, true);
             store({{.id = u"pd"_s,
                     .operation = Delete,
                     .baseRowVersion = 1,
                     .entityType = ProjectType,
                     .entityId = u"p2"_s}});
             service.putRow("project", "p2", 3, projectRow("Theirs"));
         },
         {u"pd"_s},
         "gone",
         ProjectType,
         u"p2"_s,
         "Theirs",
         "acc|3|clean|live|-|-",
         std::nullopt,
         {},
         0,
         1,
         0},
        {"snippet update: the server's content",
         [this] {
             // The server's content replaces the local one and nothing is staged; the copy a
             // snippet conflict makes is checked in AStaleEditKeepsTheTextTypedHere.
             localSnippet(u"s1"_s);
             dirty(SnippetType, u"s1"_s, u"su"_s);
             store({{.id = u"su"_s,
                     .operation = Update,
                     .baseRowVersion = 1,
                     .changedFieldsJson = uR"({"content":"mine"})"_s,
                     .entityType = SnippetType,
                     .entityId = u"s1"_s}});
             service.putRow("snippet", "s1", 3, snippetRow("theirs"));
         },
         {u"su"_s},
         "gone",
         SnippetType,
         u"s1"_s,
         "theirs",
         "acc|3|clean|live|-|-",
         std::nullopt,
         {},
         0,
         1,
         0},
        {"task update: a copy keeps the local side, the task takes the server's",
         [this] {
             // The task takes the server's title, and one conflict copy keeps the local title with
             // its prompt, described as "Mine: draft".
             localTask(u"c1"_s, u"Mine"_s);
             localPrompt(u"d1"_s, u"c1"_s, u"draft"_s);
             dirty(TaskType, u"c1"_s, u"tu"_s);
             store({{.id = u"tu"_s,
                     .operation = Update,
                     .baseRowVersion = 1,
                     .changedFieldsJson = uR"({"title":"Mine"})"_s,
                     .entityType = TaskType,
                     .entityId = u"c1"_s}});
             service.putRow("conversation", "c1", 4, taskRow("Theirs"));
         },
         {u"tu"_s},
         "gone",
         TaskType,
         u"c1"_s,
         "Theirs",
         "acc|4|clean|live|-|-",
         std::nullopt,
         {"Mine: draft"},
         0,
         1,
         0},
        {"two prompt updates of one task: one copy",
         [this] {
             // Two stale prompts of one task are both auto-handled (count 2) but make a single
             // copy holding both local texts in sort order. Only d3's text and metadata are
             // checked.
             localTask(u"c2"_s, u"Plan"_s);
             localPrompt(u"d2"_s, u"c2"_s, u"mine a"_s, 1);
             localPrompt(u"d3"_s, u"c2"_s, u"mine b"_s, 2);
             dirty(PromptType, u"d2"_s, u"pa"_s);
             dirty(PromptType, u"d3"_s, u"pb"_s);
             store({{.id = u"pa"_s,
                     .operation = Update,
                     .baseRowVersion = 1,
                     .entityType = PromptType,
                     .entityId = u"d2"_s},
                    {.id = u"pb"_s,
                     .operation = Update,
                     .baseRowVersion = 1,
                     .entityType = PromptType,
                     .entityId = u"d3"_s}});
             service.putRow("dialog", "d2", 5, promptRow("c2", "theirs a"));
             service.putRow("dialog", "d3", 5, promptRow("c2", "theirs b"));
         },
         {u"pa"_s, u"pb"_s},
         "gone",
         PromptType,
         u"d3"_s,
         "theirs b",
         "acc|5|clean|live|-|-",
         std::nullopt,
         {"Plan: mine a mine b"},
         0,
         2,
         0},
        {"task row gone: staged for a repair, the fork job kept",
         [this] {
             // No local conversation c3 is inserted, so the copy cannot be made. The conflict is
             // staged with a repair marker, the entry fails and one fork job stays pending.
             dirty(TaskType, u"c3"_s, u"tg"_s);
             store({{.id = u"tg"_s,
                     .operation = Update,
                     .baseRowVersion = 1,
                     .entityType = TaskType,
                     .entityId = u"c3"_s}});
             service.putRow("conversation", "c3", 4, taskRow("Theirs"));
         },
         {u"tg"_s},
         "failed",
         TaskType,
         u"c3"_s,
         "absent",
         "acc|1|dirty|live|tg|stale_row_version",
         with(with(taskRow("Theirs"), "id", "c3"), "rowVersion", 4),
         {},
         1,
         0,
         1},
        {"prompt delete: no entry left, the server's prompt back",
         [this] {
             // An older failed update sits before the delete; both entries leave the queue and the
             // prompt shows the server's text at version 3, live again.
             localTask(u"c4"_s, u"Keep"_s);
             localPrompt(u"d4"_s, u"c4"_s, u"mine"_s);
             dirty(PromptType, u"d4"_s, u"dd"_s, true);
             store({{.id = u"dd-old"_s,
                     .operation = Update,
                     .status = Failed,
                     .baseRowVersion = 1,
                     .entityType = PromptType,
                     .entityId = u"d4"_s},
                    {.id = u"dd"_s,
                     .operation = Delete,
                     .baseRowVersion = 1,
                     .entityType = PromptType,
                     .entityId = u"d4"_s}});
             service.putRow("dialog", "d4", 3, promptRow("c4", "theirs"));
         },
         {u"dd-old"_s, u"dd"_s},
         "gone",
         PromptType,
         u"d4"_s,
         "theirs",
         "acc|3|clean|live|-|-",
         std::nullopt,
         {},
         0,
         1,
         0},
    };

    // Cases share the fixture and run in order, so copies and pending fork jobs are snapshotted
    // before each push and compared as differences. SCOPED_TRACE names the case in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const std::set<std::string> copiesBefore = copies();
        const qint64 forkJobsBefore = pendingForkJobs();

        const LocalSyncPushResult counts = pushSettling();

        EXPECT_EQ(counts.autoHandledConflictCount, c.autoHandled);
        EXPECT_EQ(counts.permanentFailureCount, c.permanent);
        for (const QString& id : c.entries) {
            const std::optional<PendingMutation> left = entry(id);
            // An entry no longer in the queue reads as "gone", otherwise as its status's storage
            // name, e.g. "failed".
            EXPECT_EQ(left ? toStorageName(left->status).toStdString() : std::string("gone"),
                      c.outcome)
                << id.toStdString();
        }
        EXPECT_EQ(shownText(c.type, c.entityId), c.shown);
        EXPECT_EQ(metadataOf(c.type, c.entityId), c.metadata);
        // Staging ids take the form "stale-write:<type>:<entity id>", e.g.
        // "stale-write:project:p1" for a project.
        const std::optional<ConflictStagingEntry> staged =
            ConflictStagingRepository(context()).getById(u"stale-write:"_s + toStorageName(c.type) +
                                                         u':' + c.entityId);
        // ASSERT rather than EXPECT, because the block below reads the staged entry only when it
        // exists.
        ASSERT_EQ(staged.has_value(), c.staged.has_value());
        if (staged) {
            EXPECT_EQ(Json::parse(staged->remoteSnapshotJson.toStdString()), *c.staged);
            const Json local = Json::parse(staged->localSnapshotJson->toStdString());
            // Of the staged cases, only the task one (c3) must carry the fork-fallback repair
            // marker in its local snapshot; the project and snippet ones must not.
            EXPECT_EQ(local.contains("autoForkFallbackRepair"),
                      c.type == TaskType || c.type == PromptType);
        }
        std::set<std::string> made;
        // set_difference needs sorted input, which std::set provides; the result is the copies
        // this case made.
        std::ranges::set_difference(copies(), copiesBefore, std::inserter(made, made.end()));
        EXPECT_EQ(made, c.copies);
        EXPECT_EQ(pendingForkJobs() - forkJobsBefore, c.pendingForkJobs);
    }
    // Only the project deleted on the server waits behind a barrier for its tombstone.
    EXPECT_EQ(db().selectValue<QString>(
                  u"SELECT group_concat(entity_id) FROM acknowledged_delete_barriers"_s),
              u"p5"_s);
}

// The project was deleted on the server while a prompt of one of its tasks was edited here: the
// delete wins, but the typed text goes on in a copy of the task outside the project.
TEST_F(StalePushConflictTest, AStaleProjectRenameOverARemoteDeleteKeepsItsTasksUnsentWork)
{
    // The task is inserted directly because it must belong to p8, while localTask always uses p0.
    localProject(u"p8"_s);
    ConversationsTable::insert(
        db(), ConversationsCompanion::insert(u"t8"_s, u"p8"_s, 1, 1, 1,
                                             {.title = std::optional<QString>(u"Plan"_s)}));
    localPrompt(u"d8"_s, u"t8"_s, u"typed here"_s);
    dirty(ProjectType, u"p8"_s, u"rename"_s);
    dirty(PromptType, u"d8"_s, u"edit"_s);
    // The prompt edit is retry-scheduled a minute ahead, so only the rename goes out in this push.
    store({{.id = u"rename"_s,
            .operation = Update,
            .baseRowVersion = 1,
            .entityType = ProjectType,
            .entityId = u"p8"_s},
           {.id = u"edit"_s,
            .operation = Update,
            .status = PendingMutationStatus::retryScheduled,
            .baseRowVersion = 1,
            .entityType = PromptType,
            .entityId = u"d8"_s,
            .retryAfterAt = clock.nowMs() + 60'000}});
    // The server's snapshot says the project was deleted, so the rename is stale over a remote
    // delete.
    answerStale("rename", with(projectRow("Mine"), "deletedAt", 30), 3);

    // One conflict is auto-handled. The copy keeps the task's title and the typed prompt, and
    // lands in project_no_project instead of the deleted project.
    EXPECT_EQ(pushSettling().autoHandledConflictCount, 1);
    EXPECT_EQ(copies(), (std::set<std::string>{"Plan: typed here"}));
    EXPECT_EQ(db().selectValue<QString>(
                  u"SELECT project_id FROM conversations WHERE conflict_origin_conversation_id"
                  u" = 't8'"_s),
              u"project_no_project"_s);
    // The copy and its prompt are on their way to the server; the original's work is gone.
    EXPECT_EQ(db().selectValue<QString>(u"SELECT group_concat(entity_type || ' ' || operation)"
                                        u" FROM pending_mutations"_s),
              u"conversation create,dialog create"_s);
}

// A task edited here whose project is on its way out (deleted here, the delete not yet sent)
// while the server deleted the task. The copy that keeps the edit must not go into that
// project, where the server would refuse it.
TEST_F(StalePushConflictTest, AConflictCopyOfATaskWhoseProjectIsGoingLandsInTheDefaultProject)
{
    // Task ta lives in pa, whose local delete is queued but retry-scheduled, so the edit is the
    // only entry sent.
    localProject(u"pa"_s);
    ConversationsTable::insert(
        db(), ConversationsCompanion::insert(u"ta"_s, u"pa"_s, 1, 1, 1,
                                             {.title = std::optional<QString>(u"Typed"_s)}));
    dirty(TaskType, u"ta"_s, u"edit"_s);
    store({{.id = u"edit"_s,
            .operation = Update,
            .baseRowVersion = 1,
            .entityType = TaskType,
            .entityId = u"ta"_s},
           {.id = u"drop-project"_s,
            .operation = Delete,
            .status = PendingMutationStatus::retryScheduled,
            .baseRowVersion = 1,
            .entityType = ProjectType,
            .entityId = u"pa"_s,
            .retryAfterAt = clock.nowMs() + 60'000}});
    // The snapshot shows the task in pa and deleted on the server, which calls for a copy of the
    // local task.
    answerStale("edit", with(with(taskRow("Typed"), "projectId", "pa"), "deletedAt", 30), 3);

    // The copy goes to project_no_project, not to pa, which is about to be deleted.
    EXPECT_EQ(pushSettling().autoHandledConflictCount, 1);
    EXPECT_EQ(db().selectValue<QString>(u"SELECT project_id FROM conversations"
                                        u" WHERE conflict_origin_conversation_id = 'ta'"_s),
              u"project_no_project"_s);
}

// Edited on two devices, the server's snippet and project win, but the text typed here stays:
// the snippet's beside it as a conflict copy that goes out as a new snippet, the project's name
// in the log and in a sync alert.
TEST_F(StalePushConflictTest, AStaleEditKeepsTheTextTypedHere)
{
    // No answers are scripted here: the service holds both rows at version 3, so both version-1
    // updates come back stale.
    localSnippet(u"s1"_s);
    dirty(SnippetType, u"s1"_s, u"su"_s);
    localProject(u"p1"_s);
    dirty(ProjectType, u"p1"_s, u"pu"_s);
    store({{.id = u"su"_s,
            .operation = Update,
            .baseRowVersion = 1,
            .changedFieldsJson = uR"({"content":"mine"})"_s,
            .entityType = SnippetType,
            .entityId = u"s1"_s},
           {.id = u"pu"_s,
            .operation = Update,
            .baseRowVersion = 1,
            .changedFieldsJson = uR"({"name":"Mine"})"_s,
            .entityType = ProjectType,
            .entityId = u"p1"_s}});
    service.putRow("snippet", "s1", 3, snippetRow("theirs"));
    service.putRow("project", "p1", 3, projectRow("Theirs"));

    EXPECT_EQ(pushSettling().autoHandledConflictCount, 2);
    EXPECT_EQ(shownText(SnippetType, u"s1"_s), "theirs");
    EXPECT_EQ(shownText(ProjectType, u"p1"_s), "Theirs");
    // Every snippet other than s1 is a copy made by this push; exactly one must exist.
    const auto snippetCopies = SnippetsTable::select(db(), u"id <> 's1' ORDER BY title"_s);
    ASSERT_EQ(snippetCopies.size(), 1u);
    // The copy's title is the original title plus the device name passed by pushSettling.
    EXPECT_EQ(snippetCopies.front().title, u"Snippet (Conflict copy from Desk)"_s);
    EXPECT_EQ(snippetCopies.front().content, u"mine"_s);
    EXPECT_FALSE(snippetCopies.front().includeInNewPrompts);

    const std::optional<ConflictStagingEntry> alert =
        ConflictStagingRepository(context()).getById(u"stale-write:project:p1"_s);
    ASSERT_TRUE(alert);
    EXPECT_EQ(Json::parse(alert->localSnapshotJson->toStdString())["entity"]["name"], "Mine");
    const std::vector<AppLogEntry> entries = log.entries();
    // The log entry must carry the local name in its details, not just the message.
    EXPECT_TRUE(std::ranges::any_of(entries, [](const AppLogEntry& entry) {
        return entry.message == u"sync replaced a local project name with the server's"_s &&
               detailsToJson(entry.details).contains(u"\"localName\":\"Mine\""_s);
    }));

    // The copy reaches the server as a snippet of its own.
    EXPECT_EQ(pushSettling().successCount, 1);
    // value returns "" if the server row lacks content, which would fail the comparison.
    EXPECT_EQ(service.row("snippet", snippetCopies.front().id.toStdString()).value("content", ""),
              "mine");
}

// A rename whose answer was lost reaches the server, then comes back stale on its retry while a
// later rename waits behind it. The later rename still goes out over the remote row, so the
// library must show it, not the remote row, to end where the server does.
TEST_F(StalePushConflictTest, AnEditQueuedBehindAStaleOneStaysShownAndReachesTheServer)
{
    // The same scenario is run for a project and a snippet, each with the later value the local
    // row must end with.
    const struct
    {
        SyncEntityType type;
        const char* wireType;
        QString entityId;
        Json remote;
        QString laterFields;
        std::string later;
    } cases[] = {
        {ProjectType, "project", u"p7"_s, projectRow("Second"), uR"({"name":"Third"})"_s, "Third"},
        {SnippetType, "snippet", u"s7"_s, snippetRow("second"),
         uR"({"title":"Snippet","content":"third"})"_s, "third"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wireType);
        if (c.type == ProjectType)
            localProject(c.entityId);
        else
            localSnippet(c.entityId);
        // The local row already holds the later value, as it would after the later edit was made
        // here.
        db().execute(
            c.type == ProjectType ? u"UPDATE projects SET name = 'Third' WHERE id = ?"_s
                                  : u"UPDATE snippets SET content = 'third' WHERE id = ?"_s,
            {sql::wroteTo(c.type == ProjectType ? ProjectsTable::tableId : SnippetsTable::tableId)},
            c.entityId);
        // The metadata records the later entry as the last one queued.
        dirty(c.type, c.entityId, c.entityId + u"-later"_s);
        // The stale entry goes first; the later one is blocked behind it through its dependency.
        store({{.id = c.entityId + u"-stale"_s,
                .operation = Update,
                .baseRowVersion = 1,
                .entityType = c.type,
                .entityId = c.entityId},
               {.id = c.entityId + u"-later"_s,
                .operation = Update,
                .status = PendingMutationStatus::blocked,
                .dependency = c.entityId + u"-stale"_s,
                .changedFieldsJson = c.laterFields,
                .entityType = c.type,
                .entityId = c.entityId}});
        // The first attempt committed row version 2; its answer never arrived.
        service.putRow(c.wireType, c.entityId.toStdString(), 2, c.remote);

        // The first push settles the stale entry. The row keeps the later value, and the metadata
        // moves to version 2 while staying dirty with the later entry queued.
        EXPECT_EQ(pushSettling().autoHandledConflictCount, 1);
        EXPECT_EQ(shownText(c.type, c.entityId), c.later);
        EXPECT_EQ(metadataOf(c.type, c.entityId),
                  "acc|2|dirty|live|" + c.entityId.toStdString() + "-later|-");

        // The second push sends the later edit over version 2, so the server ends at version 3
        // with the value the library shows.
        EXPECT_EQ(pushSettling().successCount, 1);
        EXPECT_EQ(shownText(c.type, c.entityId), c.later);
        const Json server = service.row(c.wireType, c.entityId.toStdString());
        EXPECT_EQ(server.value(c.type == ProjectType ? "name" : "content", ""), c.later);
        EXPECT_EQ(server["rowVersion"], 3);
    }
}

} // namespace
} // namespace vellora::test
