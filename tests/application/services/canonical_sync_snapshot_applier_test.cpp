/*
 * Tests CanonicalSyncSnapshotApplier. Each test builds a small library through the
 * SyncEngineFixture helpers and adds local work, either as outbox entries with sync metadata or as
 * direct row edits. It then applies one pulled snapshot or tombstone through `apply` and reads
 * back rows, metadata, outbox, barriers, staged conflicts, fork jobs and warnings. Two
 * parameterised tables share the fixture. OutcomeCase compares one JSON summary per case against a
 * shared baseline; TypedTextCase checks that text typed here survives a remote win. The remaining
 * tests cover stale, unsupported, orphaned, barrier, wrong-type, rollback and worker-connection
 * paths.
 */
#include "application/services/canonical_sync_snapshot_applier.h"

#include "app/recording_log_sink.h"
#include "application/services/sync_engine_errors.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/database/tables/snippets_table.h"
#include "infrastructure/network/auth_session_records.h"
#include "infrastructure/repositories/conflict_staging_repository.h"
#include "infrastructure/repositories/sync_entity_rows.h"
#include "sync_engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Json = nlohmann::ordered_json;
using namespace test;

// The server's side of each supported type. Its texts ("Renamed", "Remote", "remote text") differ
// from what buildLibrary writes, so a case can tell whose value won; createdAt 1 and updatedAt 20
// are shared by all four.
const Json projectSnapshot = Json::parse(R"({"name":"Renamed","createdAt":1,"updatedAt":20})");
// projectId "p1" keeps the task in the built project; tests about a missing project copy this and
// overwrite projectId.
const Json taskSnapshot = Json::parse(R"({"title":"Remote","projectId":"p1","taskNotes":null,
    "status":"OPEN","pinned":false,"priority":3,"createdAt":1,"updatedAt":20})");
// conversationId "t1" hangs the prompt under the built task; orphan tests replace it with
// "purged".
const Json promptSnapshot = Json::parse(R"({"conversationId":"t1","draftText":"remote text",
    "status":"OPEN","sortOrder":1,"createdAt":1,"updatedAt":20})");
// includeInNewPrompts false is why every snippet row in the typed-text table ends in "|0".
const Json snippetSnapshot = Json::parse(R"({"includeInNewPrompts":false,"title":"Remote",
    "content":"c","createdAt":1,"updatedAt":20})");

// Picks the server snapshot for a type: project, conversation and dialog get their own, and any
// other type falls to the snippet snapshot. The tables pass only the four supported types, so that
// default only ever serves snippets.
const Json& snapshotOf(SyncEntityType type)
{
    switch (type) {
    case SyncEntityType::project:
        return projectSnapshot;
    case SyncEntityType::conversation:
        return taskSnapshot;
    case SyncEntityType::dialog:
        return promptSnapshot;
    default:
        return snippetSnapshot;
    }
}

// Shared fixture: the applier is wired to the fixture's database, clock, purge service, id
// generator and the recording logger, so assertions can read both the tables and the warnings it
// logged.
class CanonicalSyncSnapshotApplierTest : public SyncEngineFixture
{
protected:
    CanonicalSyncSnapshotApplierTest()
        : applier(StoreContext(*database, clock), purge, idGenerator, log.logger())
    {
        // Timestamps the applier writes itself come from this clock, e.g. the updatedAt 3000 in
        // movedToNoProject.
        clock.setNowMs(3000);
    }

    // Project p1 "Work" with task t1 "Plan" and its prompt d1 "local text", and snippet s1
    // "Local"; each known to the server at row version 5 and clean.
    void buildLibrary()
    {
        // Local texts "Work", "Plan", "local text" and "Local" are the ones a remote win must
        // replace.
        addProject(u"p1"_s, u"Work"_s);
        addTask(u"t1"_s, u"p1"_s, {.title = std::optional<QString>(u"Plan"_s)});
        addDialog(u"d1"_s, u"t1"_s, {.draftText = u"local text"_s});
        // The snippet goes in through the table helpers directly, since the fixture has no
        // addSnippet like the other three.
        SnippetsTable::insert(db(), SnippetsCompanion::insert(u"s1"_s, u"Local"_s, u"c"_s, 1, 1));
        // Every entity starts known at row version 5 and clean, so a change at 10 is newer, one at
        // 5 is stale, and one at 3 is below the known version.
        for (const auto& [type, id] : {std::pair{ProjectType, u"p1"_s},
                                       {TaskType, u"t1"_s},
                                       {PromptType, u"d1"_s},
                                       {SnippetType, u"s1"_s}})
            addMeta(type, id, {.lastKnown = 5});
    }

    // Task t2 "Moved here", moved into p1 from row version 5 by entry o2, which went out once
    // and was not answered; the server was last seen at `lastKnown`.
    void addSentMoveIntoP1(qint64 lastKnown)
    {
        // The task sits in p1 locally only because of the unanswered move below.
        addTask(u"t2"_s, u"p1"_s, {.title = std::optional<QString>(u"Moved here"_s)});
        // retryScheduled with attemptCount 1 marks an entry that went out once and got no answer;
        // base 5 is where the move started.
        addEntry({.id = u"o2"_s,
                  .type = TaskType,
                  .entityId = u"t2"_s,
                  .status = PendingMutationStatus::retryScheduled,
                  .changedFieldsJson = uR"({"projectId":"p1","updatedAt":2})"_s,
                  .baseRowVersion = 5,
                  .attemptCount = 1});
        // With lastKnown 5 the server is not seen past the move's base; with 6 it is, which the
        // test at the end reads as the server having taken the move.
        addMeta(TaskType, u"t2"_s, {.lastKnown = lastKnown, .dirty = true, .lastQueued = u"o2"_s});
    }

    // Applies as this device, id "here" named "Desk"; the tables send snapshots with origin
    // "other", so they count as another device's. "Desk" is the name that appears in conflict copy
    // titles.
    SyncPullApplyResult apply(const SyncPullChange& change, const QString& deviceId = u"here"_s)
    {
        return applier.applyChange(u"acc"_s, change, {deviceId, u"Desk"_s});
    }

    // What a case checks of the library after the change, as one JSON value.
    Json outcome(SyncEntityType type, const QString& id, const SyncPullApplyResult& result)
    {
        // Indexed by the disposition's integer value, so the order must follow
        // SyncPullApplyResult's enumerators.
        static const char* const dispositions[] = {"applied", "stagedConflict", "skippedStale",
                                                   "skippedUnsupported"};
        // The one column per type a case compares; snippets fall through to title.
        const QString field = type == ProjectType  ? u"name"_s
                              : type == TaskType   ? u"title"_s
                              : type == PromptType ? u"draft_text"_s
                                                   : u"title"_s;
        // Null when the change deleted or never created the row; the "row" key then holds null.
        const Json row = rowJson(*syncEntityTableName(type), id);
        // Null once the change removed the metadata; otherwise five values in the order of
        // writtenClean's "meta", e.g. [10,0,0,null,null] is version 10, clean, not deleting,
        // nothing queued, no conflict.
        Json meta = metaOf(type, id);
        Json metaValues =
            meta.is_null() ? Json(nullptr)
                           : Json::array({meta["last_known_server_row_version"], meta["dirty"],
                                          meta["pending_delete"], meta["last_queued_mutation_id"],
                                          meta["last_conflict_code"]});
        // Keys match writtenClean's, so a case's expected JSON, merged over the baseline, names
        // the same fields.
        return Json{
            {"result", dispositions[int(result.disposition)]},
            {"row", row.is_null() ? Json(nullptr) : row[field.toStdString()]},
            {"meta", metaValues},
            {"outbox", textsJson(u"SELECT client_mutation_id FROM pending_mutations"
                                 u" ORDER BY local_enqueue_seq"_s)},
            {"tasks", textsJson(u"SELECT id FROM conversations ORDER BY id"_s)},
            {"barriers", textsJson(u"SELECT entity_id FROM acknowledged_delete_barriers"
                                   u" ORDER BY entity_id"_s)},
            {"staged", textsJson(u"SELECT id FROM conflict_staging ORDER BY id"_s)},
            {"forkJobs", count(u"conflict_fork_jobs"_s)},
        };
    }

    // Turns a one-column query into a JSON array of strings, keeping the query's order.
    Json textsJson(const QString& query)
    {
        Json list = Json::array();
        for (const QString& text : texts(query))
            list.push_back(jsonString(text));
        return list;
    }

    // Keeps only warning-level entries; tests count these, so info or debug logging does not
    // change their expectations.
    std::vector<AppLogEntry> warnings()
    {
        std::vector<AppLogEntry> entries = log.entries();
        std::erase_if(entries,
                      [](const AppLogEntry& entry) { return entry.level != AppLogLevel::warning; });
        return entries;
    }

    // Declared before applier: members initialise in declaration order, so log exists when the
    // applier's constructor takes log.logger().
    RecordingLogger log;
    CanonicalSyncSnapshotApplier applier;

public:
    // Unsent edits of the entity: a queued update in the outbox, the metadata dirty.
    void addLocalEdit(SyncEntityType type, const QString& id)
    {
        // Fixed id o1 and base 5: a test may call this once, and the entry's base matches the
        // known version.
        addEntry({.id = u"o1"_s, .type = type, .entityId = id, .baseRowVersion = 5});
        addMeta(type, id, {.lastKnown = 5, .dirty = true, .lastQueued = u"o1"_s});
    }

    // A delete made here that has not reached the server yet.
    void addLocalDelete(SyncEntityType type, const QString& id)
    {
        // Same fixed id o1 as addLocalEdit, so a test uses one or the other for a given library.
        addEntry({.id = u"o1"_s,
                  .type = type,
                  .entityId = id,
                  .operation = PendingMutationOperation::deleteEntity,
                  .baseRowVersion = 5});
        // Dirty and pending delete together, with o1 as the last queued entry, is how a waiting
        // local delete looks to the applier.
        addMeta(type, id,
                {.lastKnown = 5, .dirty = true, .pendingDelete = true, .lastQueued = u"o1"_s});
        // Only a snippet's row goes at once; other types keep their row while the delete waits,
        // which ThisDevicesOwnSnapshotIsReconciledWhileItsDeleteWaits relies on when it reads the
        // title "Plan".
        if (type == SnippetType)
            db().executeScript(u"DELETE FROM snippets WHERE id = '"_s + id + u"'"_s);
    }

    // A task deleted here whose delete the server acknowledged; its row is purged already.
    void addAcknowledgedGoneTask(const QString& id)
    {
        // No row and no outbox entry: only metadata marked deleted and a barrier rooted at the
        // task itself.
        addMeta(TaskType, id, {.lastKnown = 5, .pendingDelete = true});
        addBarrier(TaskType, id, TaskType, id);
    }
};

// One cell of the outcome table: the local state before, the change, and what the library
// holds after it.
struct OutcomeCase
{
    // Test name, used by PrintTo and the instantiation's name generator, so each must be a unique
    // identifier.
    const char* name;
    SyncEntityType type;
    QString id;
    // Selects a tombstone over a snapshot change of the type's server values.
    bool tombstone;
    // The change's row version, compared with the known version 5.
    qint64 rowVersion;
    // Adds local work after buildLibrary and before the change.
    std::function<void(CanonicalSyncSnapshotApplierTest&)> localState;
    // JSON object merged over writtenClean; it names only keys that differ from the baseline, but
    // must always name "row", which the baseline leaves out.
    const char* expected;
};

// gtest prints a parameter with this, so failures show the case name rather than raw bytes.
void PrintTo(const OutcomeCase& outcomeCase, std::ostream* out)
{
    *out << outcomeCase.name;
}

using Fixture = CanonicalSyncSnapshotApplierTest;

// Leaves the built library as it is.
void noLocalWork(Fixture&) {}

// Captures type and id by value: the table is built during static initialisation and the function
// runs later inside each test.
std::function<void(Fixture&)> localEditOf(SyncEntityType type, QString id)
{
    return [type, id](Fixture& f) {
        f.addLocalEdit(type, id);
    };
}

// Same capture by value as localEditOf, for a waiting local delete.
std::function<void(Fixture&)> localDeleteOf(SyncEntityType type, QString id)
{
    return [type, id](Fixture& f) {
        f.addLocalDelete(type, id);
    };
}

// Baseline outcome: metadata clean at version 10, empty outbox, t1 the only task, no barriers,
// staged entries or fork jobs, result applied.
constexpr const char* writtenClean = R"({"meta":[10,0,0,null,null],"outbox":[],"tasks":["t1"],
    "barriers":[],"staged":[],"forkJobs":0,"result":"applied"})";

// In the t9 case the entity has metadata and an outbox entry but no row, so there is nothing to
// copy: the change is staged under "pull-staleWrite:conversation:t9", the row stays absent, and o1
// stays queued. The m ids come from the fixture's id generator in call order.
const OutcomeCase outcomeCases[] = {
    // A snapshot, no local work: written, metadata clean at the change's version.
    {"ProjectSnapshot", ProjectType, u"p1"_s, false, 10, noLocalWork, R"({"row":"Renamed"})"},
    {"TaskSnapshot", TaskType, u"t1"_s, false, 10, noLocalWork, R"({"row":"Remote"})"},
    {"PromptSnapshot", PromptType, u"d1"_s, false, 10, noLocalWork, R"({"row":"remote text"})"},
    {"SnippetSnapshot", SnippetType, u"s1"_s, false, 10, noLocalWork, R"({"row":"Remote"})"},

    // A snapshot meets local edits: projects and snippets take the server's; tasks and prompts
    // are copied first (m1 the copy, m2 its create, m3 the copied prompt, m4 its create).
    {"ProjectSnapshotOverLocalEdits", ProjectType, u"p1"_s, false, 10,
     localEditOf(ProjectType, u"p1"_s), R"({"row":"Renamed"})"},
    {"TaskSnapshotOverLocalEditsIsCopiedFirst", TaskType, u"t1"_s, false, 10,
     localEditOf(TaskType, u"t1"_s),
     R"({"row":"Remote","outbox":["m2","m4"],"tasks":["m1","t1"],"forkJobs":1})"},
    {"PromptSnapshotOverLocalEditsIsCopiedFirst", PromptType, u"d1"_s, false, 10,
     localEditOf(PromptType, u"d1"_s),
     R"({"row":"remote text","outbox":["m2","m4"],"tasks":["m1","t1"],"forkJobs":1})"},
    {"SnippetSnapshotOverLocalEdits", SnippetType, u"s1"_s, false, 10,
     localEditOf(SnippetType, u"s1"_s), R"({"row":"Remote"})"},
    {"TaskSnapshotOverLocalEditsWithoutACopyIsStaged", TaskType, u"t9"_s, false, 10,
     localEditOf(TaskType, u"t9"_s),
     R"({"row":null,"meta":[5,1,0,"o1","remote_change_while_local_dirty"],"outbox":["o1"],
         "staged":["pull-staleWrite:conversation:t9"],"forkJobs":1,"result":"stagedConflict"})"},

    // A snapshot of another device meets a delete made here: the entity is restored.
    {"ProjectSnapshotRestoresALocalDelete", ProjectType, u"p1"_s, false, 10,
     localDeleteOf(ProjectType, u"p1"_s), R"({"row":"Renamed"})"},
    {"TaskSnapshotRestoresALocalDelete", TaskType, u"t1"_s, false, 10,
     localDeleteOf(TaskType, u"t1"_s), R"({"row":"Remote"})"},
    {"PromptSnapshotRestoresALocalDelete", PromptType, u"d1"_s, false, 10,
     localDeleteOf(PromptType, u"d1"_s), R"({"row":"remote text"})"},
    {"SnippetSnapshotRestoresALocalDeleteByRemoteWins", SnippetType, u"s1"_s, false, 10,
     localDeleteOf(SnippetType, u"s1"_s), R"({"row":"Remote"})"},

    // A tombstone of a present row without local work.
    {"ProjectTombstonePurgesItsSubtree", ProjectType, u"p1"_s, true, 10, noLocalWork,
     R"({"row":null,"meta":null,"tasks":[]})"},
    {"TaskTombstonePurgesItsSubtree", TaskType, u"t1"_s, true, 10, noLocalWork,
     R"({"row":null,"meta":null,"tasks":[]})"},
    {"PromptTombstonePurgesIt", PromptType, u"d1"_s, true, 10, noLocalWork,
     R"({"row":null,"meta":null})"},
    {"SnippetTombstoneDeletesTheRowAndMarksItDeleted", SnippetType, u"s1"_s, true, 10, noLocalWork,
     R"({"row":null,"meta":[10,0,1,null,null]})"},

    // A tombstone meets local work.
    // The project's delete wins, but the task with unsent work is copied out of it first.
    {"ProjectTombstoneOverADirtyPromptCopiesItsTaskOutThenPurges", ProjectType, u"p1"_s, true, 10,
     localEditOf(PromptType, u"d1"_s),
     R"({"row":null,"meta":null,"outbox":["m2","m4"],"tasks":["m1"],"forkJobs":0})"},
    // The purge of the task takes its fork job with it.
    {"TaskTombstoneOverADirtyPromptCopiesThenPurges", TaskType, u"t1"_s, true, 10,
     localEditOf(PromptType, u"d1"_s),
     R"({"row":null,"meta":null,"outbox":["m2","m4"],"tasks":["m1"],"forkJobs":0})"},
    {"PromptTombstoneOverLocalEditsCopiesThenPurges", PromptType, u"d1"_s, true, 10,
     localEditOf(PromptType, u"d1"_s),
     R"({"row":null,"meta":null,"outbox":["m2","m4"],"tasks":["m1","t1"],"forkJobs":1})"},
    {"SnippetTombstoneOverLocalEditsWins", SnippetType, u"s1"_s, true, 10,
     localEditOf(SnippetType, u"s1"_s), R"({"row":null,"meta":[10,0,1,null,null]})"},

    // A tombstone of what is gone here, or deleted here too: finalised whatever its version.
    {"ProjectTombstoneOverALocalDeleteIsFinalisedBelowTheKnownVersion", ProjectType, u"p1"_s, true,
     3, localDeleteOf(ProjectType, u"p1"_s), R"({"row":null,"meta":null,"tasks":[]})"},
    {"TaskTombstoneOfAGoneTaskIsFinalisedBelowTheKnownVersion", TaskType, u"t9"_s, true, 3,
     [](Fixture& f) { f.addAcknowledgedGoneTask(u"t9"_s); }, R"({"row":null,"meta":null})"},
    {"PromptTombstoneOverALocalDeleteIsFinalised", PromptType, u"d1"_s, true, 10,
     localDeleteOf(PromptType, u"d1"_s), R"({"row":null,"meta":null})"},
    {"SnippetTombstoneOfAGoneSnippetTakesTheNormalRoute", SnippetType, u"s9"_s, true, 10,
     noLocalWork, R"({"row":null,"meta":[10,0,1,null,null]})"},
};

// Joins the fixture with gtest's parameter interface so each OutcomeCase runs on a fresh library.
class OutcomeTableTest : public CanonicalSyncSnapshotApplierTest,
                         public ::testing::WithParamInterface<OutcomeCase>
{};

// One run per cell: build, add local work, apply, compare the whole outcome.
TEST_P(OutcomeTableTest, TheChangeEndsAsTheTableSays)
{
    const OutcomeCase& outcomeCase = GetParam();
    buildLibrary();
    outcomeCase.localState(*this);
    // Snapshots come from "other", so none of these cases takes the same-device path.
    const SyncPullChange change =
        outcomeCase.tombstone
            ? tombstone(outcomeCase.type, outcomeCase.id, outcomeCase.rowVersion)
            : snapshotChange(outcomeCase.type, outcomeCase.id, snapshotOf(outcomeCase.type),
                             outcomeCase.rowVersion, u"other"_s);
    // The baseline first; update then replaces whole top-level keys, so a case's "meta" or
    // "outbox" array replaces the baseline's, not merges into it.
    Json expected = Json::parse(writtenClean);
    expected.update(Json::parse(outcomeCase.expected));
    // Compared as unordered objects: a case names only the values it changes.
    const auto unordered = [](const Json& value) {
        // Round-trips through the unordered nlohmann::json, whose objects compare regardless of
        // key order; ordered_json would also compare insertion order, which outcome and the merged
        // expectation do not share.
        return nlohmann::json::parse(value.dump());
    };
    EXPECT_EQ(unordered(outcome(outcomeCase.type, outcomeCase.id, apply(change))),
              unordered(expected));
}

// The name generator takes the case name, so duplicate or non-identifier names would break
// instantiation.
INSTANTIATE_TEST_SUITE_P(Cells, OutcomeTableTest, ::testing::ValuesIn(outcomeCases),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The server's snippet or project wins over local edits, but what was typed here stays: a
// snippet's text in a conflict copy beside it, a project's name in the log and a sync alert.
struct TypedTextCase
{
    // Test name for PrintTo and the generated test name.
    const char* name;
    SyncEntityType type;
    QString id;
    // The local row's text after the edit, and the edit's changed fields.
    const char* localText;
    // The queued edit's changed fields; whether a text field appears here decides if typed text
    // must survive.
    const char* changedFields;
    // Selects a tombstone over the snapshot at version 10.
    bool tombstone;
    // Every snippet afterwards as "title|content|included", and the staged alerts.
    std::vector<std::string> snippets;
    // Ids of conflict_staging rows expected after the change.
    std::vector<std::string> alerts;
    // Whether exactly one warning is expected; otherwise none.
    bool logged;
};

// Prints the case name in gtest output.
void PrintTo(const TypedTextCase& typedCase, std::ostream* out)
{
    *out << typedCase.name;
}

// Text is kept only when a text field was edited and differs from the server's:
// ProjectRenamedHereToTheServersName types the server's own name and expects no alert and no
// warning, while SnippetFlagChangedHereNoTextTyped has "mine" in the row but changed only a flag,
// so the server's "c" replaces it without a copy. A project rename is staged as an alert unless
// the project was deleted there.
const TypedTextCase typedTextCases[] = {
    {"SnippetContentTypedHere",
     SnippetType,
     u"s1"_s,
     "mine",
     R"({"content":"mine"})",
     false,
     {"Local (Conflict copy from Desk)|mine|0", "Remote|c|0"},
     {},
     true},
    {"SnippetDeletedThereAfterItsContentWasTypedHere",
     SnippetType,
     u"s1"_s,
     "mine",
     R"({"content":"mine"})",
     true,
     {"Local (Conflict copy from Desk)|mine|0"},
     {},
     true},
    {"ProjectRenamedHereToTheServersName",
     ProjectType,
     u"p1"_s,
     "Renamed",
     R"({"name":"Renamed"})",
     false,
     {"Local|c|0"},
     {},
     false},
    {"SnippetFlagChangedHereNoTextTyped",
     SnippetType,
     u"s1"_s,
     "mine",
     R"({"includeInNewPrompts":true})",
     false,
     {"Remote|c|0"},
     {},
     false},
    {"ProjectRenamedHere",
     ProjectType,
     u"p1"_s,
     "Mine",
     R"({"name":"Mine"})",
     false,
     {"Local|c|0"},
     {"pull-staleWrite:project:p1"},
     true},
    {"ProjectDeletedThereAfterItsRenameHere",
     ProjectType,
     u"p1"_s,
     "Mine",
     R"({"name":"Mine"})",
     true,
     {"Local|c|0"},
     {},
     true},
};

// Joins the fixture with the typed-text parameters.
class TypedTextTest : public CanonicalSyncSnapshotApplierTest,
                      public ::testing::WithParamInterface<TypedTextCase>
{};

// Each case ends applied; the assertions below check where the typed text went.
TEST_P(TypedTextTest, OutlivesTheServersSnippetOrProject)
{
    const TypedTextCase& c = GetParam();
    buildLibrary();
    // Writes the local text straight into the row, naming the written table through sql::wroteTo.
    db().execute(
        c.type == SnippetType ? u"UPDATE snippets SET content = ?1 WHERE id = ?2"_s
                              : u"UPDATE projects SET name = ?1 WHERE id = ?2"_s,
        {sql::wroteTo(c.type == SnippetType ? SnippetsTable::tableId : ProjectsTable::tableId)},
        QString::fromUtf8(c.localText), c.id);
    // Entry o1 carries the case's changed fields at base 5, the known version.
    addEntry({.id = u"o1"_s,
              .type = c.type,
              .entityId = c.id,
              .changedFieldsJson = QString::fromUtf8(c.changedFields),
              .baseRowVersion = 5});
    // Dirty metadata with o1 as the last queued entry, as addLocalEdit sets it.
    addMeta(c.type, c.id, {.lastKnown = 5, .dirty = true, .lastQueued = u"o1"_s});

    // A tombstone uses the fixture's default version; a snapshot comes at version 10 from "other".
    const SyncPullChange change =
        c.tombstone ? tombstone(c.type, c.id)
                    : snapshotChange(c.type, c.id, snapshotOf(c.type), 10, u"other"_s);
    // Remote wins in every case, so the disposition is always applied.
    EXPECT_EQ(apply(change), SyncPullApplyResult::applied);

    std::vector<std::string> snippets;
    // SQLite concatenates the flag as 0 or 1, matching the "|0" suffixes.
    for (const QString& row : texts(u"SELECT title || '|' || content || '|' ||"
                                    u" include_in_new_prompts FROM snippets ORDER BY title"_s))
        snippets.push_back(row.toStdString());
    EXPECT_EQ(snippets, c.snippets);
    // Alerts are read without ORDER BY; each case expects at most one.
    std::vector<std::string> alerts;
    for (const QString& id : texts(u"SELECT id FROM conflict_staging"_s))
        alerts.push_back(id.toStdString());
    EXPECT_EQ(alerts, c.alerts);

    // A copy goes to the server as a new snippet of this account and device.
    const bool copied = std::ranges::any_of(
        snippets, [](const std::string& row) { return row.find("Conflict copy") != row.npos; });
    // The copy's create carries the account "acc" and device "here" that apply passes, and only a
    // copy queues a snippet create.
    EXPECT_EQ(texts(u"SELECT account_id || '|' || device_id FROM pending_mutations"
                    u" WHERE entity_type = 'snippet' AND operation = 'create'"_s),
              copied ? QStringList{u"acc|here"_s} : QStringList{});
    // The full-text index finds "mine" only when a copy holds it; otherwise the row's text became
    // the server's "c".
    EXPECT_EQ(texts(u"SELECT count(*) FROM snippet_fts WHERE snippet_fts MATCH 'mine'"_s),
              QStringList{copied ? u"1"_s : u"0"_s});
    // Only ProjectRenamedHere stages an alert; its id is fixed here to that project.
    if (!c.alerts.empty()) {
        const std::optional<ConflictStagingEntry> alert =
            ConflictStagingRepository(StoreContext(*database, clock))
                .getById(u"pull-staleWrite:project:p1"_s);
        ASSERT_TRUE(alert);
        // The alert keeps the typed name in its local snapshot, under entity.name.
        EXPECT_EQ(Json::parse(alert->localSnapshotJson->toStdString())["entity"]["name"],
                  c.localText);
        // While the row itself takes the server's name.
        EXPECT_EQ(texts(u"SELECT name FROM projects WHERE id = 'p1'"_s), QStringList{u"Renamed"_s});
    }
    // One warning when text was kept, none when nothing typed was at stake.
    const std::vector<AppLogEntry> logged = warnings();
    ASSERT_EQ(logged.size(), c.logged ? 1u : 0u);
    if (c.logged && c.type == ProjectType) {
        // For projects the warning's details record the name typed here.
        EXPECT_TRUE(detailsToJson(logged.front().details).contains(u"\"localName\":\"Mine\""_s))
            << detailsToJson(logged.front().details).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TypedTextTest, ::testing::ValuesIn(typedTextCases),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Title and device name are trimmed; a blank device drops "from …", and an empty title leaves just
// "Conflict copy".
TEST(RemoteWinsLocalTextKeeperTitle, NamesTheCopyAsTaskConflictCopiesAreNamed)
{
    EXPECT_EQ(RemoteWinsLocalTextKeeper::conflictCopyTitle(u" Greeting "_s, u" Laptop "_s),
              u"Greeting (Conflict copy from Laptop)"_s);
    EXPECT_EQ(RemoteWinsLocalTextKeeper::conflictCopyTitle(u"Greeting"_s, u"  "_s),
              u"Greeting (Conflict copy)"_s);
    EXPECT_EQ(RemoteWinsLocalTextKeeper::conflictCopyTitle(u""_s, std::nullopt),
              u"Conflict copy"_s);
}

// Row version 5 equals the known version 5: the change is stale and the whole library dump stays
// equal.
TEST_F(CanonicalSyncSnapshotApplierTest, ASnapshotAtTheKnownVersionIsStaleAndWritesNothing)
{
    buildLibrary();
    const Json before = libraryDump();
    EXPECT_EQ(apply(snapshotChange(TaskType, u"t1"_s, taskSnapshot, 5, u"other"_s)),
              SyncPullApplyResult::skippedStale);
    EXPECT_EQ(libraryDump(), before);
}

// Each unsupported type, and a type text the client cannot map, is skipped with a warning and no
// write.
TEST_F(CanonicalSyncSnapshotApplierTest, UnsupportedTypesAreSkippedWithOneWarningEach)
{
    buildLibrary();
    const Json before = libraryDump();
    for (const SyncEntityType type : {SyncEntityType::tag, SyncEntityType::attachment,
                                      SyncEntityType::dialogVersion, SyncEntityType::dialogTagLink})
        EXPECT_EQ(apply(snapshotChange(type, u"x"_s, Json::object())),
                  SyncPullApplyResult::skippedUnsupported);
    // An unknown type is modelled by clearing the parsed type and keeping only its text.
    SyncPullChange unknown = tombstone(TaskType, u"x"_s);
    unknown.entityType.reset();
    unknown.entityTypeText = u"folder"_s;
    EXPECT_EQ(apply(unknown), SyncPullApplyResult::skippedUnsupported);
    EXPECT_EQ(libraryDump(), before);

    const std::vector<AppLogEntry> logged = warnings();
    // Four known unsupported types plus the unknown one make five warnings.
    ASSERT_EQ(logged.size(), 5u);
    EXPECT_EQ(logged[4].message, u"sync pull skipped unsupported entity type"_s);
    EXPECT_EQ(logged[4].category, u"sync"_s);
    Json details = Json::object();
    // Details are flattened to JSON; commitId 100 and rowVersion 10 are what tombstone() sets when
    // given no version.
    for (const auto& [key, value] : logged[4].details)
        details[key.toStdString()] = value.toJson();
    EXPECT_EQ(details, Json::parse(R"({"entityType":"folder","entityId":"x",
        "operation":"delete","commitId":100,"rowVersion":10,"isDeleted":true})"));
}

// The snapshot's origin " here " carries spaces, yet it is treated as this device's own change.
TEST_F(CanonicalSyncSnapshotApplierTest, ThisDevicesOwnSnapshotIsReconciledWhileItsDeleteWaits)
{
    buildLibrary();
    // The task waits to be deleted here with o1 based on version 5.
    addLocalDelete(TaskType, u"t1"_s);
    EXPECT_EQ(apply(snapshotChange(TaskType, u"t1"_s, taskSnapshot, 10, u" here "_s)),
              SyncPullApplyResult::applied);
    // The task stays as it is here and stays deleted; its delete is now based on the new version.
    EXPECT_EQ(rowJson(u"conversations"_s, u"t1"_s)["title"], "Plan");
    // Reconciling moves the waiting delete's base from 5 to the snapshot's 10 instead of restoring
    // the task.
    EXPECT_EQ(rowsJson(u"SELECT client_mutation_id, base_row_version FROM pending_mutations"_s),
              Json::parse(R"([{"client_mutation_id":"o1","base_row_version":10}])"));
    // Metadata follows: known version 10, still dirty and deleting, o1 still last queued.
    EXPECT_EQ(metaOf(TaskType, u"t1"_s), Json::parse(R"({"account_id":"acc",
        "last_known_server_row_version":10,"dirty":1,"pending_delete":1,
        "last_queued_mutation_id":"o1","last_conflict_code":null})"));
}

// Even with origin "here", a failed entry is not reconciled as this device's work.
TEST_F(CanonicalSyncSnapshotApplierTest, AFailedEntryIsNotOwnWorkToReconcile)
{
    buildLibrary();
    addEntry({.id = u"o1"_s,
              .type = TaskType,
              .entityId = u"t1"_s,
              .status = PendingMutationStatus::failed});
    // Only failed work: not reconciled, but local edits all the same, so the task is copied.
    EXPECT_EQ(apply(snapshotChange(TaskType, u"t1"_s, taskSnapshot, 10, u"here"_s)),
              SyncPullApplyResult::applied);
    // The server's title is written, after the local task was copied out.
    EXPECT_EQ(rowJson(u"conversations"_s, u"t1"_s)["title"], "Remote");
    // One fork job records that copy.
    EXPECT_EQ(count(u"conflict_fork_jobs"_s), 1);
}

// No buildLibrary: an empty library, and a prompt snapshot from this device whose task is gone.
TEST_F(CanonicalSyncSnapshotApplierTest, ThisDevicesPromptOfAPurgedTaskIsNotBroughtBack)
{
    Json snapshot = promptSnapshot;
    snapshot["conversationId"] = "purged";
    const Json before = libraryDump();
    // Skipped as stale with the dump unchanged; the warning names the recovery path taken.
    EXPECT_EQ(apply(snapshotChange(PromptType, u"d5"_s, snapshot, 10, u"here"_s)),
              SyncPullApplyResult::skippedStale);
    EXPECT_EQ(libraryDump(), before);
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_EQ(warnings()[0].message,
              u"sync pull applied legacy same-device recovery for dialog snapshot after parent"
              u" purge"_s);
}

// The same orphan from another device takes a different warning and the same skip.
TEST_F(CanonicalSyncSnapshotApplierTest, APromptOfAMissingTaskIsSkippedAndTheNextChangeApplies)
{
    buildLibrary();
    Json orphan = promptSnapshot;
    orphan["conversationId"] = "purged";
    const Json before = libraryDump();
    EXPECT_EQ(apply(snapshotChange(PromptType, u"d5"_s, orphan, 10, u"other"_s)),
              SyncPullApplyResult::skippedStale);
    EXPECT_EQ(libraryDump(), before);
    const std::vector<AppLogEntry> logged = warnings();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].message, u"sync pull skipped snapshot whose task is missing locally"_s);
    QStringList keys;
    for (const auto& detail : logged[0].details)
        keys << detail.first;
    // The details' keys are checked in order, not their values.
    EXPECT_EQ(keys, (QStringList{u"entityId"_s, u"conversationId"_s, u"commitId"_s, u"rowVersion"_s,
                                 u"originClientDeviceId"_s}));

    // A later change of a prompt whose task exists still applies, so the skip does not block the
    // pull.
    EXPECT_EQ(apply(snapshotChange(PromptType, u"d6"_s, promptSnapshot, 11, u"other"_s)),
              SyncPullApplyResult::applied);
    EXPECT_EQ(rowJson(u"dialogs"_s, u"d6"_s)["draft_text"], "remote text");
}

// The project went, and its subtree with it, on the libraries that held the task then; a
// library that learns of the task only now, or of its move into the project, must not keep it.
TEST_F(CanonicalSyncSnapshotApplierTest, ATaskOfAMissingProjectGoesLikeItsSubtree)
{
    // A task arriving into a project unknown here is dropped: neither row nor metadata is written.
    buildLibrary();
    Json snapshot = taskSnapshot;
    snapshot["projectId"] = "purged";
    EXPECT_EQ(apply(snapshotChange(TaskType, u"t5"_s, snapshot, 10, u"other"_s)),
              SyncPullApplyResult::skippedStale);
    EXPECT_EQ(rowJson(u"conversations"_s, u"t5"_s), nullptr);
    EXPECT_EQ(metaOf(TaskType, u"t5"_s), nullptr);
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_EQ(warnings()[0].message,
              u"sync pull dropped task snapshot whose project is missing locally"_s);

    // An existing task moved into the missing project goes, with its prompt d1, as if purged with
    // that project.
    EXPECT_EQ(apply(snapshotChange(TaskType, u"t1"_s, snapshot, 10, u"other"_s)),
              SyncPullApplyResult::applied);
    EXPECT_EQ(rowJson(u"conversations"_s, u"t1"_s), nullptr);
    EXPECT_EQ(rowJson(u"dialogs"_s, u"d1"_s), nullptr);

    // In no project, it is written.
    snapshot["projectId"] = nullptr;
    EXPECT_EQ(apply(snapshotChange(TaskType, u"t5"_s, snapshot, 11, u"other"_s)),
              SyncPullApplyResult::applied);
    EXPECT_EQ(rowJson(u"conversations"_s, u"t5"_s)["project_id"], "project_no_project");
}

// The dirty prompt d1 makes the difference from the test above: the task still goes, but a copy
// keeps the unsent draft.
TEST_F(CanonicalSyncSnapshotApplierTest, ATaskMovedIntoAMissingProjectKeepsItsUnsentWorkInACopy)
{
    buildLibrary();
    addLocalEdit(PromptType, u"d1"_s);
    Json snapshot = taskSnapshot;
    snapshot["projectId"] = "purged";
    EXPECT_EQ(apply(snapshotChange(TaskType, u"t1"_s, snapshot, 10, u"other"_s)),
              SyncPullApplyResult::applied);
    // The only task joined to a prompt is the copy, pointing back to t1 and holding "local text".
    EXPECT_EQ(rowsJson(u"SELECT c.conflict_origin_conversation_id, d.draft_text"
                       u" FROM conversations c JOIN dialogs d ON d.conversation_id = c.id"_s),
              Json::parse(R"([{"conflict_origin_conversation_id":"t1",
                  "draft_text":"local text"}])"));
}

// t1 has a dirty prompt, t2 a dirty rename, t3 a waiting delete; the project's tombstone from the
// server arrives at version 10.
TEST_F(CanonicalSyncSnapshotApplierTest,
       AProjectDeletedElsewhereKeepsTheUnsentWorkOfItsTasksInCopiesOutsideIt)
{
    buildLibrary();
    addTask(u"t2"_s, u"p1"_s, {.title = std::optional<QString>(u"Renamed here"_s)});
    addEntry({.id = u"o2"_s, .type = TaskType, .entityId = u"t2"_s, .baseRowVersion = 5});
    addMeta(TaskType, u"t2"_s, {.lastKnown = 5, .dirty = true, .lastQueued = u"o2"_s});
    addLocalEdit(PromptType, u"d1"_s);
    // Deleted here: no copy; its delete still goes out, from outside the project, since the
    // server may hold the task elsewhere.
    addTask(u"t3"_s, u"p1"_s, {.title = std::optional<QString>(u"Deleted here"_s)});
    addEntry({.id = u"o3"_s,
              .type = TaskType,
              .entityId = u"t3"_s,
              .operation = PendingMutationOperation::deleteEntity,
              .baseRowVersion = 5});
    addMeta(TaskType, u"t3"_s, {.lastKnown = 5, .dirty = true, .pendingDelete = true});

    // Applied: p1 goes, and each task with local work ends outside it.
    EXPECT_EQ(apply(tombstone(ProjectType, u"p1"_s, 10)), SyncPullApplyResult::applied);

    // Three rows, all in no project: t3 moved out without a copy, t1 and t2 replaced by copies
    // marked remote_deleted_conversation; only t1's copy has a prompt.
    EXPECT_EQ(rowsJson(u"SELECT c.project_id, c.title, c.conflict_origin_conversation_id,"
                       u" c.conflict_reason, d.draft_text FROM conversations c"
                       u" LEFT JOIN dialogs d ON d.conversation_id = c.id ORDER BY c.title"_s),
              Json::parse(R"([
                  {"project_id":"project_no_project","title":"Deleted here",
                   "conflict_origin_conversation_id":null,"conflict_reason":null,
                   "draft_text":null},
                  {"project_id":"project_no_project","title":"Plan",
                   "conflict_origin_conversation_id":"t1",
                   "conflict_reason":"remote_deleted_conversation","draft_text":"local text"},
                  {"project_id":"project_no_project","title":"Renamed here",
                   "conflict_origin_conversation_id":"t2",
                   "conflict_reason":"remote_deleted_conversation","draft_text":null}])"));
    // The copies go to the server as new tasks, outside any project.
    EXPECT_EQ(
        texts(u"SELECT entity_type || ' ' || operation || ' '"
              u" || COALESCE(json_extract(changed_fields_json, '$.projectId'), '-')"
              u" FROM pending_mutations ORDER BY local_enqueue_seq"_s),
        (QStringList{u"conversation deleteEntity -"_s, u"conversation create project_no_project"_s,
                     u"dialog create -"_s, u"conversation create project_no_project"_s}));
    // count takes a table with an optional WHERE clause appended.
    EXPECT_EQ(count(u"projects WHERE id = 'p1'"_s), 0);
}

// A task moved here into project p1 (or made in it), the move (or create) not confirmed by the
// server, and what waits behind it: a rename, a delete, or nothing.
struct OpenMove
{
    // Test name for the instantiation.
    const char* name;
    // update for a move, create for a task made in p1.
    PendingMutationOperation moveOperation;
    // The row version the server last confirmed; none: the server may not have the task.
    std::optional<qint64> knownBase;
    // Status of the move entry: queued, retryScheduled or processing.
    PendingMutationStatus moveStatus;
    // How often the move went out.
    qint64 moveAttempts;
    // The entry waiting behind the move, blocked on it, or none.
    std::optional<PendingMutationOperation> behind;
    // The task's outbox afterwards.
    const char* outbox;
};

// Joins the fixture with the open-move parameters.
class OpenMoveIntoDeletedProjectTest : public CanonicalSyncSnapshotApplierTest,
                                       public ::testing::WithParamInterface<OpenMove>
{};

// Whether or not the move reached the server, the server may hold the task elsewhere, and a
// copy would leave it there while this library dropped it with the project: the task moves out
// instead, and what its entries carried goes out again from the row version the server last
// confirmed, a delete queued behind the move included.
TEST_P(OpenMoveIntoDeletedProjectTest, TheTaskMovesOutAndItsWorkStillReachesTheServer)
{
    // Every case ends with t2 outside the deleted project and its work still queued.
    const OpenMove& c = GetParam();
    buildLibrary();
    addTask(u"t2"_s, u"p1"_s, {.title = std::optional<QString>(u"Moved here"_s)});
    addEntry({.id = u"o2"_s,
              .type = TaskType,
              .entityId = u"t2"_s,
              .operation = c.moveOperation,
              .status = c.moveStatus,
              .changedFieldsJson = uR"({"projectId":"p1","updatedAt":2})"_s,
              .baseRowVersion = c.knownBase,
              .attemptCount = c.moveAttempts});
    // A delete waiting behind the move also marks the metadata pending delete.
    const bool deleted = c.behind == PendingMutationOperation::deleteEntity;
    if (c.behind) {
        // o3 is blocked on o2, so it holds back until the move is answered.
        addEntry({.id = u"o3"_s,
                  .type = TaskType,
                  .entityId = u"t2"_s,
                  .operation = *c.behind,
                  .status = PendingMutationStatus::blocked,
                  .changedFieldsJson = deleted ? uR"({"deletedAt":2500})"_s
                                               : uR"({"title":"Moved here","updatedAt":2})"_s,
                  .dependency = u"o2"_s});
    }
    // lastQueued names the tail of t2's chain, o3 when something waits behind.
    addMeta(TaskType, u"t2"_s,
            {.lastKnown = c.knownBase,
             .dirty = true,
             .pendingDelete = deleted,
             .lastQueued = c.behind ? u"o3"_s : u"o2"_s});

    EXPECT_EQ(apply(tombstone(ProjectType, u"p1"_s, 10)), SyncPullApplyResult::applied);

    // t2 is the only task left: t1 had no local work and went with p1.
    EXPECT_EQ(texts(u"SELECT id || ' ' || project_id FROM conversations"_s),
              QStringList{u"t2 project_no_project"_s});
    // The outbox must equal the case's JSON, in enqueue order.
    EXPECT_EQ(rowsJson(u"SELECT operation, status, base_row_version, dependency_mutation_id,"
                       u" changed_fields_json FROM pending_mutations ORDER BY local_enqueue_seq"_s),
              Json::parse(c.outbox));
    const Json meta = metaOf(TaskType, u"t2"_s);
    // Known version, dirty and pending delete are kept, so the rewritten entries still start from
    // what the server confirmed.
    EXPECT_EQ(
        Json::array({meta["last_known_server_row_version"], meta["dirty"], meta["pending_delete"]}),
        Json::array({c.knownBase ? Json(*c.knownBase) : Json(nullptr), 1, deleted ? 1 : 0}));
    // No fork job: the task moved out rather than being copied.
    EXPECT_EQ(count(u"conflict_fork_jobs"_s), 0);
}

constexpr auto Update = PendingMutationOperation::update;
// One queued update from base 5 that moves t2 to no project (projectId null) at the clock's 3000.
constexpr const char* movedToNoProject =
    R"([{"operation":"update","status":"queued","base_row_version":5,
         "dependency_mutation_id":null,
         "changed_fields_json":"{\"projectId\":null,\"updatedAt\":3000}"}])";

// SentAndRenamedBehind folds the rename into the single move-out update after projectId and
// updatedAt; SentAndDeletedBehind keeps only the delete, now queued at base 5 with no dependency;
// the unconfirmed create keeps both entries untouched.
INSTANTIATE_TEST_SUITE_P(
    Moves, OpenMoveIntoDeletedProjectTest,
    ::testing::Values(
        OpenMove{"NeverSent", Update, 5, PendingMutationStatus::queued, 0, std::nullopt,
                 movedToNoProject},
        OpenMove{"SentUnanswered", Update, 5, PendingMutationStatus::retryScheduled, 1,
                 std::nullopt, movedToNoProject},
        OpenMove{"ClaimedByABatchThatBrokeOff", Update, 5, PendingMutationStatus::processing, 1,
                 std::nullopt, movedToNoProject},
        OpenMove{"SentAndRenamedBehind", Update, 5, PendingMutationStatus::retryScheduled, 2,
                 Update,
                 R"([{"operation":"update","status":"queued","base_row_version":5,
                      "dependency_mutation_id":null,"changed_fields_json":
                 "{\"projectId\":null,\"updatedAt\":3000,\"title\":\"Moved here\"}"}])"},
        OpenMove{"SentAndDeletedBehind", Update, 5, PendingMutationStatus::retryScheduled, 1,
                 PendingMutationOperation::deleteEntity,
                 R"([{"operation":"deleteEntity","status":"queued","base_row_version":5,
                      "dependency_mutation_id":null,
                      "changed_fields_json":"{\"deletedAt\":2500}"}])"},
        // Its create went out unanswered: the entries go out as they are, create first.
        OpenMove{"CreateSentUnansweredAndDeletedBehind", PendingMutationOperation::create,
                 std::nullopt, PendingMutationStatus::retryScheduled, 1,
                 PendingMutationOperation::deleteEntity,
                 R"([{"operation":"create","status":"retryScheduled","base_row_version":null,
                      "dependency_mutation_id":null,
                      "changed_fields_json":"{\"projectId\":\"p1\",\"updatedAt\":2}"},
                     {"operation":"deleteEntity","status":"blocked","base_row_version":null,
                      "dependency_mutation_id":"o2",
                      "changed_fields_json":"{\"deletedAt\":2500}"}])"}),
    [](const ::testing::TestParamInfo<OpenMove>& param) { return std::string(param.param.name); });

// Every other library dropped the task's prompts with the deleted project, and the task coming
// back from here does not bring them: they go out again behind it, with all they hold, so that
// those libraries get them back. A prompt being deleted here stays deleted; one whose create is
// not confirmed keeps it.
TEST_F(CanonicalSyncSnapshotApplierTest, ATaskMovedOutOfADeletedProjectSendsItsPromptsAgain)
{
    // t2 moved into p1 by o2 at base 5, with no sign the server took the move.
    buildLibrary();
    addSentMoveIntoP1(5);
    // Known to the server; typed on since; never sent; being deleted.
    addDialog(u"d2"_s, u"t2"_s, {.draftText = u"sent"_s, .sortOrder = 0});
    // d2: known at version 3 and clean.
    addMeta(PromptType, u"d2"_s, {.lastKnown = 3});
    addDialog(u"d3"_s, u"t2"_s, {.draftText = u"typed again"_s, .sortOrder = 1});
    // d3: edited again, queued at base 4.
    addEntry({.id = u"o3"_s,
              .type = PromptType,
              .entityId = u"d3"_s,
              .changedFieldsJson = uR"({"draftText":"typed again"})"_s,
              .baseRowVersion = 4});
    addMeta(PromptType, u"d3"_s, {.lastKnown = 4, .dirty = true, .lastQueued = u"o3"_s});
    addDialog(u"d4"_s, u"t2"_s, {.draftText = u"new"_s, .sortOrder = 2});
    // d4: created here, create not confirmed, so no known version.
    addEntry({.id = u"o4"_s,
              .type = PromptType,
              .entityId = u"d4"_s,
              .operation = PendingMutationOperation::create,
              .changedFieldsJson = uR"({"conversationId":"t2","draftText":"new"})"_s});
    addMeta(PromptType, u"d4"_s, {.dirty = true, .lastQueued = u"o4"_s});
    addDialog(u"d5"_s, u"t2"_s, {.draftText = u"going"_s, .sortOrder = 3});
    // d5: being deleted, queued at base 2.
    addEntry({.id = u"o5"_s,
              .type = PromptType,
              .entityId = u"d5"_s,
              .operation = PendingMutationOperation::deleteEntity,
              .changedFieldsJson = uR"({"deletedAt":2})"_s,
              .baseRowVersion = 2});
    addMeta(PromptType, u"d5"_s,
            {.lastKnown = 2, .dirty = true, .pendingDelete = true, .lastQueued = u"o5"_s});

    // p1's tombstone moves t2 out and has to bring its prompts back to other libraries.
    EXPECT_EQ(apply(tombstone(ProjectType, u"p1"_s, 10)), SyncPullApplyResult::applied);

    // After the change t2 has a single entry; selectValue reads its id.
    const QString taskEntry = *db().selectValue<QString>(
        u"SELECT client_mutation_id FROM pending_mutations WHERE entity_id = 't2'"_s);
    // Behind the task's entry, with all the prompt holds, from the row version the server
    // confirmed.
    const auto resent = [](const char* id, qint64 base, const char* text, int order) {
        return Json{{"entity_id", id},   {"operation", "update"},  {"base_row_version", base},
                    {"behind_task", 1},  {"conversationId", "t2"}, {"draftText", text},
                    {"sortOrder", order}};
    };
    // Only d2 and d3 are resent, d2 before d3, each behind the task's entry: d2 from 3, d3 from 4.
    EXPECT_EQ(rowsJson(u"SELECT entity_id, operation, base_row_version,"
                       u" dependency_mutation_id = ?1 AS behind_task,"
                       u" json_extract(changed_fields_json, '$.conversationId') AS conversationId,"
                       u" json_extract(changed_fields_json, '$.draftText') AS draftText,"
                       u" json_extract(changed_fields_json, '$.sortOrder') AS sortOrder"
                       u" FROM pending_mutations WHERE entity_type = 'dialog'"
                       u" AND entity_id IN ('d2', 'd3') ORDER BY local_enqueue_seq"_s,
                       taskEntry),
              Json::array({resent("d2", 3, "sent", 0), resent("d3", 4, "typed again", 1)}));
    // The resent entry carries every field of the prompt, in this order, not just what changed.
    EXPECT_EQ(texts(u"SELECT changed_fields_json FROM pending_mutations WHERE entity_id = 'd2'"_s)
                  .value(0)
                  .toStdString(),
              R"({"conversationId":"t2","status":"OPEN","draftText":"sent",)"
              R"("sortOrder":0,"createdAt":1,"updatedAt":1,"completedAt":null,"reopenedAt":null})");
    // The create not confirmed yet and the delete go out as they are.
    EXPECT_EQ(texts(u"SELECT client_mutation_id FROM pending_mutations"
                    u" WHERE entity_id IN ('d4', 'd5') ORDER BY local_enqueue_seq"_s),
              (QStringList{u"o4"_s, u"o5"_s}));
    // No prompt row is dropped, the one being deleted included.
    EXPECT_EQ(texts(u"SELECT id FROM dialogs WHERE conversation_id = 't2' ORDER BY id"_s),
              (QStringList{u"d2"_s, u"d3"_s, u"d4"_s, u"d5"_s}));
}

// The server answered nothing, but this device's own change pulled since shows a row version
// past the move's base: the server took the move, and the task goes with the project there and
// here; its unsent work lives on in a copy.
TEST_F(CanonicalSyncSnapshotApplierTest, ATaskWhoseMoveTheServerWasSeenTakingGoesWithTheProject)
{
    // Known version 6 is past the move's base 5, so the server took the move.
    buildLibrary();
    addSentMoveIntoP1(6);

    EXPECT_EQ(apply(tombstone(ProjectType, u"p1"_s, 10)), SyncPullApplyResult::applied);

    // t2 went with the project and t1 too; only a copy of t2 remains, outside any project.
    EXPECT_EQ(texts(u"SELECT project_id || ' ' || conflict_origin_conversation_id"
                    u" FROM conversations"_s),
              QStringList{u"project_no_project t2"_s});
}

TEST_F(CanonicalSyncSnapshotApplierTest, AProjectTombstoneLiftsItsBarriersEvenWhenStale)
{
    buildLibrary();
    // Known version 20 makes the tombstone at 10 stale.
    addMeta(ProjectType, u"p1"_s, {.lastKnown = 20});
    addBarrier(ProjectType, u"p1"_s, ProjectType, u"p1"_s);
    // t7's barrier is rooted at p1, t8's at itself.
    addBarrier(TaskType, u"t7"_s, ProjectType, u"p1"_s);
    addBarrier(TaskType, u"t8"_s, TaskType, u"t8"_s);
    EXPECT_EQ(apply(tombstone(ProjectType, u"p1"_s, 10)), SyncPullApplyResult::skippedStale);
    // Barriers rooted at p1 are lifted despite the skip; t8's stays.
    EXPECT_EQ(texts(u"SELECT entity_id FROM acknowledged_delete_barriers"_s), QStringList{u"t8"_s});
    // Yet the stale tombstone purges nothing: the project keeps its name.
    EXPECT_EQ(rowJson(u"projects"_s, u"p1"_s)["name"], "Work");
}

TEST_F(CanonicalSyncSnapshotApplierTest, ASnapshotSupersededByAnAcknowledgedDeleteIsSkipped)
{
    // A barrier for project "gone" at resolved version 9, acknowledged at 50.
    addBarrier(ProjectType, u"gone"_s, ProjectType, u"gone"_s, 9, 50);
    Json snapshot = taskSnapshot;
    snapshot["projectId"] = "gone";
    // A task in that project is skipped as stale and not written.
    EXPECT_EQ(apply(snapshotChange(TaskType, u"t5"_s, snapshot, 10, u"other"_s)),
              SyncPullApplyResult::skippedStale);
    EXPECT_EQ(rowJson(u"conversations"_s, u"t5"_s), nullptr);
    const std::vector<AppLogEntry> logged = warnings();
    ASSERT_EQ(logged.size(), 1u);
    Json details = Json::object();
    for (const auto& [key, value] : logged[0].details)
        details[key.toStdString()] = value.toJson();
    // The warning names the change and the barrier's root, version and acknowledgement time.
    EXPECT_EQ(details, Json::parse(R"({"entityType":"conversation","entityId":"t5",
        "operation":"upsert","commitId":100,"rowVersion":10,"originClientDeviceId":"other",
        "deletionRootEntityType":"project","deletionRootEntityId":"gone",
        "resolvedRootRowVersion":9,"acknowledgedAt":50})"));
}

TEST_F(CanonicalSyncSnapshotApplierTest, APushedDeleteIsBarredUntilThePullBringsItsTombstone)
{
    buildLibrary();
    std::vector<LocalDeletePurgeResult> purged;
    // The in-transaction entry point is called inside a transaction the test opens.
    database->transaction([&] {
        // Barrier mode: the task's pushed delete is recorded, not purged, so the purge callback
        // never runs.
        EXPECT_EQ(applier.applyChangeInCurrentTransaction(
                      u"acc"_s, tombstone(TaskType, u"t1"_s, 12),
                      [&](const LocalDeletePurgeResult& result) { purged.push_back(result); },
                      {u"here"_s}, SyncTombstoneHandling::recordBarrierUntilPullTombstone),
                  SyncPullApplyResult::applied);
    });
    EXPECT_TRUE(purged.empty());
    EXPECT_EQ(rowJson(u"conversations"_s, u"t1"_s)["title"], "Plan");
    // The barrier holds the tombstone's version 12; 777 is the acknowledgement time the fixture
    // yields.
    EXPECT_EQ(rowsJson(u"SELECT entity_id, resolved_root_row_version, acknowledged_at"
                       u" FROM acknowledged_delete_barriers"_s),
              Json::parse(R"([{"entity_id":"t1","resolved_root_row_version":12,
                  "acknowledged_at":777}])"));
    // The pull's tombstone of the same task purges it and lifts the barrier.
    EXPECT_EQ(apply(tombstone(TaskType, u"t1"_s, 12)), SyncPullApplyResult::applied);
    // The pulled tombstone purges the task and lifts its barrier.
    EXPECT_EQ(rowJson(u"conversations"_s, u"t1"_s), nullptr);
    EXPECT_EQ(count(u"acknowledged_delete_barriers"_s), 0);
}

TEST_F(CanonicalSyncSnapshotApplierTest, RemoteWinsAndBarriersRefuseTypesTheyDoNotHandle)
{
    buildLibrary();
    const Json before = libraryDump();
    // The project/snippet remote-wins entry throws an argument error for a task.
    try {
        database->transaction([&] {
            applier.applyProjectSnippetRemoteWinsInCurrentTransaction(
                u"acc"_s, snapshotChange(TaskType, u"t1"_s, taskSnapshot), {}, {u"here"_s},
                SyncTombstoneHandling::purge);
        });
        ADD_FAILURE() << "accepted a task";
    } catch (const SyncEngineArgumentError& error) {
        EXPECT_EQ(error.argumentName(), u"change.entityType"_s);
        EXPECT_STREQ(error.what(),
                     "Project/snippet remote-wins only supports project and snippet changes.");
    }
    // Barrier mode throws for a snippet tombstone.
    EXPECT_THROW(database->transaction([&] {
        applier.applyChangeInCurrentTransaction(
            u"acc"_s, tombstone(SnippetType, u"s1"_s), {}, {u"here"_s},
            SyncTombstoneHandling::recordBarrierUntilPullTombstone);
    }),
                 SyncEngineArgumentError);
    // Neither refusal leaves a trace in the library.
    EXPECT_EQ(libraryDump(), before);
}

TEST_F(CanonicalSyncSnapshotApplierTest, AChangeFailingHalfWayLeavesTheLibraryAndItsFilesAsBefore)
{
    buildLibrary();
    // A file whose clean-up an earlier purge scheduled: only a change that commits deletes it.
    addAttachmentFile(u"a1"_s, u"d1"_s, u"attachments/aa/aa_old.png"_s);
    db().executeScript(u"DELETE FROM attachments WHERE id = 'a1';"
                       u"INSERT INTO attachment_cleanup_jobs (storage_path, dialog_id,"
                       u" attempt_count, created_at, updated_at) VALUES"
                       u" ('attachments/aa/aa_old.png', 'd1', 0, 1, 1)"_s);
    addLocalDelete(TaskType, u"t1"_s);
    const Json before = libraryDump();

    // The restore drops the outbox entry first, then meets a bad field.
    Json bad = taskSnapshot;
    // An integer where a boolean is required makes the snapshot fail after the restore has begun.
    bad["pinned"] = 1;
    try {
        apply(snapshotChange(TaskType, u"t1"_s, bad, 10, u"other"_s));
        ADD_FAILURE() << "accepted";
    } catch (const ReplyFormatException& error) {
        EXPECT_STREQ(error.what(), "sync pull snapshot field \"pinned\" must be a boolean.");
    }
    // The whole transaction rolls back: dump unchanged and the scheduled file still there.
    EXPECT_EQ(libraryDump(), before);
    EXPECT_TRUE(fileExists(u"attachments/aa/aa_old.png"_s));

    // The recorder refuses the conflict copy while the library is locked.
    db().executeScript(u"DELETE FROM pending_mutations; DELETE FROM entity_sync_meta"
                       u" WHERE entity_id = 't1'"_s);
    addLocalEdit(TaskType, u"t1"_s);
    // With the library lock held, making the conflict copy throws.
    holdLibraryLock();
    const Json locked = libraryDump();
    EXPECT_ANY_THROW(apply(snapshotChange(TaskType, u"t1"_s, taskSnapshot, 10, u"other"_s)));
    // Again nothing changed and the file survived.
    EXPECT_EQ(libraryDump(), locked);
    EXPECT_TRUE(fileExists(u"attachments/aa/aa_old.png"_s));

    // Once the lock is released, a committed snippet change runs the pending clean-up and the file
    // goes.
    db().executeScript(u"DELETE FROM local_library_operation_locks"_s);
    EXPECT_EQ(apply(snapshotChange(SnippetType, u"s1"_s, snippetSnapshot, 10, u"other"_s)),
              SyncPullApplyResult::applied);
    EXPECT_FALSE(fileExists(u"attachments/aa/aa_old.png"_s));
}

// Services and applier are rebuilt on the worker's connection; any statement routed to the main
// connection would fail there.
TEST_F(CanonicalSyncSnapshotApplierTest, RunsWhollyOnTheConnectionItIsGiven)
{
    buildLibrary();
    addAttachmentFile(u"a1"_s, u"d1"_s, u"attachments/aa/aa_one.png"_s);
    // The database's own connection refuses other threads: every statement of the change, its
    // purge, summaries, index and file clean-up must go through the worker's.
    const SyncPullApplyResult result =
        database
            ->runOnWorker([&](sql::Connection& connection) {
                // Context, summary service and purge service all share the worker's connection.
                const StoreContext context(*database, connection, clock);
                ConversationSummarySyncService workerSummary(*database, connection);
                // The purge callback updates the task summary through the worker-side service.
                LocalDeletePurgeService workerPurge(context, storage, [&](const QString& id) {
                    workerSummary.syncForConversation(id);
                });
                const CanonicalSyncSnapshotApplier workerApplier(context, workerPurge, idGenerator,
                                                                 log.logger());
                // Its result is not checked; it only creates t2 before the tombstone.
                workerApplier.applyChange(u"acc"_s, snapshotChange(TaskType, u"t2"_s, taskSnapshot),
                                          {u"here"_s});
                // Removing d1 must purge its prompt, summary and attachment file on this
                // connection.
                return workerApplier.applyChange(u"acc"_s, tombstone(PromptType, u"d1"_s),
                                                 {u"here"_s});
            })
            .result();
    EXPECT_EQ(result, SyncPullApplyResult::applied);
    EXPECT_EQ(rowJson(u"conversations"_s, u"t2"_s)["title"], "Remote");
    EXPECT_EQ(rowJson(u"dialogs"_s, u"d1"_s), nullptr);
    // t1's prompt count drops to 0, so the summary was updated.
    EXPECT_EQ(
        *db().selectValue<qint64>(u"SELECT dialog_count FROM conversations WHERE id = 't1'"_s), 0);
    // The attachment file is gone after the commit.
    EXPECT_FALSE(fileExists(u"attachments/aa/aa_one.png"_s));
}

} // namespace
} // namespace vellora
