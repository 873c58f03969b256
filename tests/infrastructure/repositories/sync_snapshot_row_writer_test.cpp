/*
 * Tests how a pulled sync snapshot becomes a local row for projects, tasks (conversations),
 * prompts (dialogs) and snippets. Each case in a table starts from a base snapshot and its
 * expected row, sets or removes some keys, and then expects either the base row with a few columns
 * changed or a ReplyFormatException with the exact field text and an unchanged library. Cases
 * marked existing first insert a local row whose non-server columns are set away from the
 * defaults, which shows that the writer keeps them. A second fixture checks the side effects:
 * which tasks the refresh callback names, in what order, and the full-text rows written for
 * prompts and snippets.
 */
#include "infrastructure/repositories/sync_snapshot_row_writer.h"

#include "sync_engine_test_support.h"

#include "infrastructure/network/auth_session_records.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Json = nlohmann::ordered_json;

// A snapshot that is written as the base row of its type, then changed by a case.
struct Base
{
    // Which writer branch handles the snapshot and which table the row lands in.
    SyncEntityType type;
    QString id;
    // The snapshot as the server sends it, with camelCase keys.
    Json snapshot;
    // The expected local row as column-to-value JSON, in the form libraryDump and rowJson produce.
    Json row;
};

// The normalized name lowercases and collapses the double space, "Home  Work" to "home work".
const Base projectBase{SyncEntityType::project, u"p2"_s,
                       Json::parse(R"({"name":"Home  Work","createdAt":10,"updatedAt":20})"),
                       Json::parse(R"({"id":"p2","name":"Home  Work","normalized_name":"home work",
                       "is_default_no_project":0,"created_at":10,"updated_at":20,
                       "archived_at":null})")};

// Besides the server fields, the expected row holds the derived columns a new task gets:
// derived_title equal to the title, an empty preview and zero counts.
const Base taskBase{SyncEntityType::conversation, u"t1"_s, Json::parse(R"({
    "title":"Plan","projectId":"p1","taskNotes":"notes","status":"EXECUTING","pinned":true,
    "priority":2,"createdAt":100,"updatedAt":200,"lastActivityAt":300,"completedAt":null,
    "conflictGroupId":null,"conflictOriginConversationId":null,"conflictSourceDeviceId":null,
    "conflictSourceDeviceName":null,"conflictCreatedAt":null,"conflictReason":null})"),
                    Json::parse(R"({"id":"t1","project_id":"p1","title":"Plan",
    "task_notes":"notes","status":"EXECUTING","derived_title":"Plan","preview_text":"",
    "dialog_count":0,"open_dialog_count":0,"pinned":1,"priority":2,"created_at":100,
    "updated_at":200,"last_activity_at":300,"completed_at":null,"archived_at":null,
    "conflict_group_id":null,"conflict_origin_conversation_id":null,
    "conflict_source_device_id":null,"conflict_source_device_name":null,
    "conflict_created_at":null,"conflict_reason":null})")};

// Points at task c1, which the fixture creates so that the task exists locally.
const Base promptBase{SyncEntityType::dialog, u"d9"_s, Json::parse(R"({
    "conversationId":"c1","draftText":"Hello","status":"OPEN","currentVersionNumber":4,
    "plainTextSearchBody":"hello body","sortOrder":2,"createdAt":100,"updatedAt":200,
    "completedAt":null,"reopenedAt":null})"),
                      Json::parse(R"({"id":"d9","conversation_id":"c1","status":"OPEN",
    "current_version_number":4,"draft_text":"Hello","plain_text_search_body":"hello body",
    "sort_order":2,"created_at":100,"updated_at":200,"completed_at":null,"reopened_at":null})")};

// An included snippet with order 3; a new row starts with no usage.
const Base snippetBase{SyncEntityType::snippet, u"s1"_s, Json::parse(R"({
    "includeInNewPrompts":true,"title":"Sign-off","content":"Thanks","includeOrder":3,
    "createdAt":100,"updatedAt":200})"),
                       Json::parse(R"({"id":"s1","title":"Sign-off","content":"Thanks",
    "include_in_new_prompts":1,"include_order":3,"usage_count":0,"created_at":100,
    "updated_at":200,"last_used_at":null,"archived_at":null})")};

// The local row a case may start from: its columns the server does not own are set apart from
// the defaults, so that keeping them shows.
enum class Local
{
    // No local row before the write, so the writer creates the row.
    none,
    // addLocalRow inserts a row first, so the case shows which columns an update keeps.
    existing,
};

struct WriterCase
{
    const char* name;
    const Base* base;
    // Keys set on the base snapshot (a null included), then keys removed from it.
    const char* setKeys;
    std::vector<const char*> removedKeys;
    // Columns changed from the base row; ignored when `error` is given.
    const char* rowChanges;
    // When set, the write must throw with exactly this message and leave the library unchanged.
    const char* error = nullptr;
    Local local = Local::none;
};

// Lets the test output print a failing case by its name instead of its bytes.
void PrintTo(const WriterCase& writerCase, std::ostream* out)
{
    *out << writerCase.name;
}

// Grouped by type; each case changes one thing from its base, so a failure points at a single
// rule.
const WriterCase writerCases[] = {
    // Projects.
    {"ProjectTakesNameAndTimesAndNormalisesTheName", &projectBase, "{}", {}, "{}"},
    {"ExistingProjectKeepsItsArchiveTimeAndDefaultFlag",
     &projectBase,
     "{}",
     {},
     R"({"archived_at":5,"is_default_no_project":0})",
     nullptr,
     Local::existing},
    {"ProjectNameMustBeAString",
     &projectBase,
     R"({"name":null})",
     {},
     "{}",
     "sync pull snapshot field \"name\" must be a string."},

    // Tasks.
    {"TaskTakesEveryServerField", &taskBase, "{}", {}, "{}"},
    {"NullProjectIdGoesToTheDefaultProject",
     &taskBase,
     R"({"projectId":null})",
     {},
     R"({"project_id":"project_no_project"})"},
    {"MissingProjectIdGoesToTheDefaultProject",
     &taskBase,
     "{}",
     {"projectId"},
     R"({"project_id":"project_no_project"})"},
    {"ProjectMissingLocallyGoesToTheDefaultProject",
     &taskBase,
     R"({"projectId":"purged"})",
     {},
     R"({"project_id":"project_no_project"})"},
    {"ProjectIdOfAnotherKindFails",
     &taskBase,
     R"({"projectId":7})",
     {},
     "{}",
     "sync pull field \"projectId\" must be a string or null."},
    {"BlankTitleIsKeptAndDerivesTheUntitledTitle",
     &taskBase,
     R"({"title":"   "})",
     {},
     R"({"title":"   ","derived_title":"Untitled conversation"})"},
    {"NullTitleDerivesTheUntitledTitle",
     &taskBase,
     R"({"title":null})",
     {},
     R"({"title":null,"derived_title":"Untitled conversation"})"},
    {"TitleIsStoredAsReceived",
     &taskBase,
     R"({"title":"  Plan B "})",
     {},
     R"({"title":"  Plan B ","derived_title":"  Plan B "})"},
    {"SummaryAndArchiveColumnsNeverComeFromTheSnapshot",
     &taskBase,
     R"({"previewText":"x","dialogCount":9,"openDialogCount":9,"archivedAt":5})",
     {},
     "{}"},
    {"ExistingTaskKeepsItsSummaryAndArchiveTime",
     &taskBase,
     "{}",
     {},
     R"({"preview_text":"old preview","dialog_count":2,"open_dialog_count":1,"archived_at":7})",
     nullptr,
     Local::existing},
    {"WholeRealPriorityIsThatInteger", &taskBase, R"({"priority":4.0})", {}, R"({"priority":4})"},
    {"FractionalPriorityFails",
     &taskBase,
     R"({"priority":4.5})",
     {},
     "{}",
     "sync pull snapshot field \"priority\" must be an integer."},
    {"PriorityBelowTheRangeIsStoredAsTheDefault",
     &taskBase,
     R"({"priority":0})",
     {},
     R"({"priority":3})"},
    {"PriorityAboveTheRangeIsStoredAsTheDefault",
     &taskBase,
     R"({"priority":9})",
     {},
     R"({"priority":3})"},
    {"PinnedMustBeABoolean",
     &taskBase,
     R"({"pinned":1})",
     {},
     "{}",
     "sync pull snapshot field \"pinned\" must be a boolean."},
    {"StatusMustBeAString",
     &taskBase,
     R"({"status":null})",
     {},
     "{}",
     "sync pull snapshot field \"status\" must be a string."},
    {"DigitsWithBlanksAreMilliseconds",
     &taskBase,
     R"({"createdAt":" 1700000000000 "})",
     {},
     R"({"created_at":1700000000000})"},
    {"IsoTimeWithOffsetIsItsUtcInstant",
     &taskBase,
     R"({"createdAt":"2026-05-01T12:00:00+02:00"})",
     {},
     R"({"created_at":1777629600000})"},
    {"EmptyCreationTimeFails",
     &taskBase,
     R"({"createdAt":""})",
     {},
     "{}",
     "sync pull snapshot field \"createdAt\" must be an integer or ISO-8601 timestamp."},
    {"MissingLastActivityIsTheUpdateTime",
     &taskBase,
     "{}",
     {"lastActivityAt"},
     R"({"last_activity_at":200})"},
    {"NullLastActivityIsTheUpdateTime",
     &taskBase,
     R"({"lastActivityAt":null})",
     {},
     R"({"last_activity_at":200})"},
    {"BadCompletionTimeFails",
     &taskBase,
     R"({"completedAt":true})",
     {},
     "{}",
     "sync pull snapshot field \"completedAt\" must be an integer, ISO-8601 timestamp, or "
     "null."},
    {"ConflictColumnsComeFromTheSnapshot",
     &taskBase,
     R"({"conflictGroupId":"g","conflictOriginConversationId":"c0","conflictSourceDeviceId":"dev",
         "conflictSourceDeviceName":"Laptop","conflictCreatedAt":"5","conflictReason":"stale_row_version"})",
     {},
     R"({"conflict_group_id":"g","conflict_origin_conversation_id":"c0",
         "conflict_source_device_id":"dev","conflict_source_device_name":"Laptop",
         "conflict_created_at":5,"conflict_reason":"stale_row_version"})"},
    {"NotesOfAnotherKindFail",
     &taskBase,
     R"({"taskNotes":3})",
     {},
     "{}",
     "sync pull snapshot field \"taskNotes\" must be a string or null."},

    // Prompts.
    {"NewPromptTakesTheServersVersionNumber", &promptBase, "{}", {}, "{}"},
    {"NewPromptWithoutVersionNumberStartsAtZero",
     &promptBase,
     R"({"currentVersionNumber":null})",
     {},
     R"({"current_version_number":0})"},
    {"ExistingPromptKeepsItsVersionNumber",
     &promptBase,
     R"({"currentVersionNumber":40})",
     {},
     R"({"current_version_number":7})",
     nullptr,
     Local::existing},
    {"ExistingPromptNeverReadsTheVersionNumber",
     &promptBase,
     R"({"currentVersionNumber":"x"})",
     {},
     R"({"current_version_number":7})",
     nullptr,
     Local::existing},
    {"MissingSearchBodyIsTheDraftText",
     &promptBase,
     "{}",
     {"plainTextSearchBody"},
     R"({"plain_text_search_body":"Hello"})"},
    {"FractionalSortOrderFails",
     &promptBase,
     R"({"sortOrder":1.5})",
     {},
     "{}",
     "sync pull snapshot field \"sortOrder\" must be an integer."},
    {"TaskIdMustBeAString",
     &promptBase,
     R"({"conversationId":null})",
     {},
     "{}",
     "sync pull snapshot field \"conversationId\" must be a string."},
    {"BadVersionNumberOfANewPromptFails",
     &promptBase,
     R"({"currentVersionNumber":"x"})",
     {},
     "{}",
     "sync pull snapshot field \"currentVersionNumber\" must be an integer or null."},

    // Snippets.
    {"IncludedSnippetKeepsItsOrder", &snippetBase, "{}", {}, "{}"},
    {"SnippetLeftOutOfNewPromptsHasNoOrder",
     &snippetBase,
     R"({"includeInNewPrompts":false,"includeOrder":"never read"})",
     {},
     R"({"include_in_new_prompts":0,"include_order":null})"},
    {"IncludedSnippetWithoutOrder",
     &snippetBase,
     "{}",
     {"includeOrder"},
     R"({"include_order":null})"},
    {"ExistingSnippetKeepsItsUsage",
     &snippetBase,
     "{}",
     {},
     R"({"usage_count":6,"last_used_at":50,"archived_at":60})",
     nullptr,
     Local::existing},
    {"IncludedSnippetWithBadOrderFails",
     &snippetBase,
     R"({"includeOrder":"x"})",
     {},
     "{}",
     "sync pull snapshot field \"includeOrder\" must be an integer or null."},
};

// Parameterised over writerCases; the constructor supplies the project and tasks that the bases
// refer to.
class SyncSnapshotRowWriterTest : public test::SyncEngineTest,
                                  public ::testing::WithParamInterface<WriterCase>
{
protected:
    SyncSnapshotRowWriterTest()
    {
        // p1 is the project the task base names; c1 is the prompt base's task, and c2 holds an
        // existing prompt so that the write moves it to c1.
        addProject(u"p1"_s);
        addTask(u"c1"_s, u"p1"_s);
        addTask(u"c2"_s, u"p1"_s);
    }

    // Inserts the row for an existing case, with the columns the server does not own set to the
    // values the existing cases expect to survive.
    void addLocalRow(const Base& base)
    {
        switch (base.type) {
        case SyncEntityType::project:
            // The project row gets archive time 5 and a name that the snapshot then overwrites.
            ProjectsTable::insert(db(), ProjectsCompanion::insert(base.id, u"Old"_s, u"old"_s, 1, 1,
                                                                  {.archivedAt = 5}));
            break;
        case SyncEntityType::conversation:
            addTask(base.id, u"p1"_s,
                    {.previewText = u"old preview"_s,
                     .dialogCount = 2,
                     .openDialogCount = 1,
                     .archivedAt = 7});
            break;
        case SyncEntityType::dialog:
            // The prompt lives in c2 with version 7, which an existing prompt keeps whatever the
            // snapshot holds.
            addDialog(base.id, u"c2"_s, {.currentVersionNumber = 7});
            break;
        // Every base that reaches this branch is the snippet base.
        default:
            SnippetsTable::insert(db(), SnippetsCompanion::insert(
                                            base.id, u"Old"_s, u"old"_s, 1, 1,
                                            {.usageCount = 6, .lastUsedAt = 50, .archivedAt = 60}));
        }
    }

    // A new writer per write, whose refresh callback records each task id it is asked to refresh.
    void write(const Base& base, const Json& snapshot)
    {
        const SyncSnapshotRowWriter writer(StoreContext(*database, clock),
                                           [this](const QString& id) { refreshed << id; });
        // Runs inside a transaction, so a throwing write leaves no partial row behind.
        database->transaction([&] { writer.applySnapshot(base.type, base.id, snapshot); });
    }

    // Maps the base type to the table the row is read back from.
    QString tableOf(SyncEntityType type) const
    {
        switch (type) {
        case SyncEntityType::project:
            return u"projects"_s;
        case SyncEntityType::conversation:
            return u"conversations"_s;
        case SyncEntityType::dialog:
            return u"dialogs"_s;
        default:
            return u"snippets"_s;
        }
    }

    // Task ids passed to the refresh callback, in call order.
    QStringList refreshed;
};

TEST_P(SyncSnapshotRowWriterTest, WritesTheRowOrFailsWithTheFieldsText)
{
    const WriterCase& writerCase = GetParam();
    const Base& base = *writerCase.base;
    if (writerCase.local == Local::existing)
        addLocalRow(base);
    // Builds the case snapshot: set keys merged in first, then the listed keys removed.
    Json snapshot = base.snapshot;
    snapshot.update(Json::parse(writerCase.setKeys));
    for (const char* key : writerCase.removedKeys)
        snapshot.erase(key);
    // Taken after addLocalRow, so an error case must leave even the local row as it was.
    const Json before = libraryDump();

    if (writerCase.error) {
        try {
            write(base, snapshot);
            FAIL() << "no error";
        } catch (const ReplyFormatException& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), QString::fromUtf8(writerCase.error));
        }
        // A rejected snapshot must leave every touched table, including full-text rows, exactly as
        // before and refresh no task.
        EXPECT_EQ(libraryDump(), before);
        EXPECT_TRUE(refreshed.isEmpty());
        return;
    }

    write(base, snapshot);
    // The expected row is the base row with the case's column changes merged over it.
    Json expected = base.row;
    expected.update(Json::parse(writerCase.rowChanges));
    EXPECT_EQ(rowJson(tableOf(base.type), base.id), expected);
}

// Names each instance after its case, so a failure shows which rule broke.
INSTANTIATE_TEST_SUITE_P(Snapshots, SyncSnapshotRowWriterTest, ::testing::ValuesIn(writerCases),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Checks the effects beyond the row itself: summary refreshes and full-text index rows.
class SyncSnapshotDerivedDataTest : public test::SyncEngineTest
{
protected:
    SyncSnapshotDerivedDataTest()
    {
        // Tasks a and b under p1 are the endpoints for moving a prompt.
        addProject(u"p1"_s);
        addTask(u"a"_s, u"p1"_s);
        addTask(u"b"_s, u"p1"_s);
    }

    void write(SyncEntityType type, const QString& id, const Json& snapshot)
    {
        const SyncSnapshotRowWriter writer(StoreContext(*database, clock),
                                           [this](const QString& taskId) { refreshed << taskId; });
        database->transaction([&] { writer.applySnapshot(type, id, snapshot); });
    }

    // The prompt base moved to the given task with the given text; the search body is nulled so
    // the draft text is the only text that can be indexed.
    Json promptIn(const char* taskId, const char* text)
    {
        Json snapshot = promptBase.snapshot;
        snapshot["conversationId"] = taskId;
        snapshot["draftText"] = text;
        snapshot["plainTextSearchBody"] = nullptr;
        return snapshot;
    }

    QStringList refreshed;
};

// A prompt moved from a to b refreshes the task it left first and then the task it joined.
TEST_F(SyncSnapshotDerivedDataTest, APromptMovedToAnotherTaskRefreshesTheOldTaskThenTheNew)
{
    addDialog(u"d1"_s, u"a"_s);
    write(SyncEntityType::dialog, u"d1"_s, promptIn("b", "moved"));
    EXPECT_EQ(refreshed, (QStringList{u"a"_s, u"b"_s}));
}

// A prompt edited in place refreshes its one task once, not twice.
TEST_F(SyncSnapshotDerivedDataTest, APromptThatStaysRefreshesItsTaskOnce)
{
    addDialog(u"d1"_s, u"a"_s);
    write(SyncEntityType::dialog, u"d1"_s, promptIn("a", "edited"));
    EXPECT_EQ(refreshed, QStringList{u"a"_s});
}

// Shows that prompt and snippet writes keep the full-text tables in step: 'zebra' comes from the
// draft text and 'thanks' from the snippet content.
TEST_F(SyncSnapshotDerivedDataTest, WrittenPromptsAndSnippetsAreFoundByTheFullTextIndex)
{
    write(SyncEntityType::dialog, u"d1"_s, promptIn("a", "zebra crossing"));
    write(SyncEntityType::snippet, u"s1"_s, snippetBase.snapshot);
    EXPECT_EQ(rowsJson(u"SELECT rowid IS NOT NULL FROM dialog_fts WHERE dialog_fts MATCH 'zebra'"_s)
                  .size(),
              1u);
    EXPECT_EQ(rowsJson(u"SELECT rowid FROM snippet_fts WHERE snippet_fts MATCH 'thanks'"_s).size(),
              1u);
    // A new task refreshes its own summary.
    write(SyncEntityType::conversation, u"c9"_s, taskBase.snapshot);
    // A task written from a snapshot is itself the last task refreshed.
    EXPECT_EQ(refreshed.last(), u"c9"_s);
}

// Versions, tags, tag links and attachments are accepted without error but change no touched
// table.
TEST_F(SyncSnapshotDerivedDataTest, OtherTypesWriteNothing)
{
    const Json before = libraryDump();
    for (const SyncEntityType type : {SyncEntityType::dialogVersion, SyncEntityType::tag,
                                      SyncEntityType::dialogTagLink, SyncEntityType::attachment})
        write(type, u"x"_s, Json::object());
    EXPECT_EQ(libraryDump(), before);
}

} // namespace
} // namespace vellora
