/*
 * Tests LocalSyncMutationRecorder against the real outbox (pending_mutations) and entity metadata
 * stores of the sync test fixture. A table of cases drives one parameterized test: each case sets
 * up optional metadata and earlier outbox entries for task c1, records one mutation, and compares
 * the outcome, the returned id, every outbox entry and the metadata row. The other tests follow
 * sequences across calls: edits folding into an unsent create, a dropped create releasing entries
 * that waited on it, and damaged or unreadable entries failing alone. They also cover lone
 * surrogates surviving a merge, and refusals that either throw before writing or are rolled back.
 */
#include "infrastructure/repositories/local_sync_mutation_recorder.h"

#include "sync_store_test_support.h"

#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/entity_sync_metas_table.h"
#include "infrastructure/database/tables/local_library_operation_locks_table.h"
#include "infrastructure/database/tables/pending_mutations_table.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/database/tables/sync_local_counters_table.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using namespace test;

// One outbox entry as the test expects it, compared field by field with the stored entry.
// errorCode defaults to no error.
struct ExpectedEntry
{
    QString id;
    PendingMutationOperation operation;
    PendingMutationStatus status;
    std::optional<QString> dependency;
    std::optional<qint64> baseRowVersion;
    QString changedFieldsJson;
    std::optional<QString> errorCode = std::nullopt;
};

// The flags and ids expected in the metadata row. The server row version, account and update time
// are checked separately, against the case's starting metadata.
struct ExpectedMetadata
{
    bool dirty;
    bool pendingDelete;
    std::optional<QString> lastQueuedMutationId;
    std::optional<QString> lastConflictCode = std::nullopt;
};

// The entity's metadata before the call: none, or a row with this server row version.
struct Metadata
{
    std::optional<qint64> serverRowVersion;
};

// One table row. name labels the instance; metadata and before are the starting state; operation,
// changedFields and options go to the call; outcome, returnedId, after and metadataAfter are what
// must follow.
struct RecorderCase
{
    // Also used as the generated test name, so it may hold only letters, digits and underscores.
    const char* name;
    std::optional<Metadata> metadata;
    std::vector<StoredEntry> before;
    PendingMutationOperation operation;
    QString changedFields;
    MutationRecordOptions options;
    MutationRecordOutcome outcome;
    QString returnedId;
    std::vector<ExpectedEntry> after;
    // None: the metadata row must be left exactly as it was.
    std::optional<ExpectedMetadata> metadataAfter;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const RecorderCase& recorderCase, std::ostream* out)
{
    *out << recorderCase.name;
}

// A metadata row that exists but holds no server row version.
const Metadata unknownToServer{std::nullopt};
// A row at server row version 5. With nothing pending, a new Update takes 5 as its base row
// version, as UpdateWithNothingPendingIsBasedOnTheServerVersion expects.
const Metadata knownAt5{5};

// One case for each kind of write the recorder makes of its decision, on the entity c1 (a task),
// through the real outbox and metadata stores; the call takes the id m1. Which decision each
// situation gets is mutation_decision_test's table.
const RecorderCase recorderCases[] = {
    {"CreateWaitsForTheCallersDependency",
     std::nullopt,
     {},
     Create,
     u"{}"_s,
     {.dependencyMutationId = std::optional<QString>(u"project-create"_s)},
     MutationRecordOutcome::enqueued,
     u"m1"_s,
     {{u"m1"_s, Create, Blocked, u"project-create"_s, {}, u"{}"_s}},
     ExpectedMetadata{true, false, u"m1"_s}},
    {"UpdateWithoutMetadataFailsAtOnce",
     std::nullopt,
     {},
     Update,
     uR"({"title":"B"})"_s,
     {},
     MutationRecordOutcome::failedMissingBaseRowVersion,
     u"m1"_s,
     {{u"m1"_s, Update, Failed, {}, {}, uR"({"title":"B"})"_s, u"missing_base_row_version"_s}},
     ExpectedMetadata{true, false, u"m1"_s, u"missing_base_row_version"_s}},
    {"UpdateWithNothingPendingIsBasedOnTheServerVersion",
     knownAt5,
     {},
     Update,
     uR"({"priority":2})"_s,
     {},
     MutationRecordOutcome::enqueued,
     u"m1"_s,
     {{u"m1"_s, Update, Queued, {}, 5, uR"({"priority":2})"_s}},
     ExpectedMetadata{true, false, u"m1"_s}},
    {"StatusChangeFoldsIntoAnUnsentCreateAndTakesTheCallersDependency",
     unknownToServer,
     {{.id = u"c"_s, .operation = Create}},
     SetStatus,
     uR"({"status":"DONE"})"_s,
     {.dependencyMutationId = std::optional<QString>(u"p"_s)},
     MutationRecordOutcome::foldedIntoCreate,
     u"c"_s,
     {{u"c"_s, Create, Blocked, u"p"_s, {}, uR"({"status":"DONE"})"_s}},
     ExpectedMetadata{true, false, u"c"_s}},
    {"DeleteOfAnUnsentCreateDropsEverything",
     unknownToServer,
     {{.id = u"c"_s, .operation = Create}, {.id = u"u"_s, .status = Failed, .attemptCount = 1}},
     Delete,
     uR"({"deletedAt":7})"_s,
     {.pendingDelete = true},
     MutationRecordOutcome::droppedLocalCreate,
     u"c"_s,
     {},
     ExpectedMetadata{false, false, {}}},
    {"UpdateBehindAPendingDeleteIsIgnored",
     knownAt5,
     {{.id = u"d"_s, .operation = Delete, .status = Processing, .attemptCount = 1}},
     Update,
     uR"({"title":"x"})"_s,
     {},
     MutationRecordOutcome::ignoredBehindDelete,
     u"d"_s,
     {{u"d"_s, Delete, Processing, {}, {}, u"{}"_s}},
     std::nullopt},
    {"DeleteBehindAnAttemptedDeleteWaits",
     knownAt5,
     {{.id = u"d"_s, .operation = Delete, .status = Processing, .attemptCount = 1}},
     Delete,
     u"{}"_s,
     {.pendingDelete = true},
     MutationRecordOutcome::blockedBehindPendingMutation,
     u"m1"_s,
     {{u"d"_s, Delete, Processing, {}, {}, u"{}"_s},
      {u"m1"_s, Delete, Blocked, u"d"_s, {}, u"{}"_s}},
     ExpectedMetadata{true, true, u"m1"_s}},
    {"ReplacingDeleteWithoutBaseOrPendingDependencyFails",
     knownAt5,
     {{.id = u"u"_s, .status = Blocked, .dependency = u"gone"_s}},
     Delete,
     uR"({"deletedAt":7})"_s,
     {.pendingDelete = true},
     MutationRecordOutcome::replacedWithDelete,
     u"u"_s,
     {{u"u"_s,
       Delete,
       Failed,
       {},
       {},
       uR"({"deletedAt":7})"_s,
       u"missing_dependency_base_row_version"_s}},
     ExpectedMetadata{true, true, u"u"_s}},
};

class RecorderWriteTest : public test::SyncStoreTest,
                          public ::testing::WithParamInterface<RecorderCase>
{};

TEST_P(RecorderWriteTest, WritesTheOutboxAndMetadataOfItsRow)
{
    const RecorderCase& c = GetParam();
    // The starting metadata is inserted for c1 with account "acct", so the final checks can tell
    // that the recorder kept both the server row version and the account.
    if (c.metadata) {
        EntitySyncMetasCompanion row =
            EntitySyncMetasCompanion::insert(SyncEntityType::conversation, u"c1"_s, 1);
        row.lastKnownServerRowVersion = c.metadata->serverRowVersion;
        row.accountId = std::optional<QString>(u"acct"_s);
        EntitySyncMetasTable::insert(db(), row);
    }
    store(c.before);
    // A snapshot for the cases that must leave metadata untouched; it is compared whole at the
    // end.
    const auto metadataBefore =
        EntitySyncMetaRepository(context()).getByEntity(SyncEntityType::conversation, u"c1"_s);
    // Advancing the clock makes any metadata write carry a new updatedAt, which is checked at the
    // end against nowMs().
    clock.advance(1000);

    // The fields are parsed as ordered_json, so the stored JSON keeps the case's key order.
    const RecordedMutation recorded =
        LocalSyncMutationRecorder(context(), ids)
            .recordMutation(SyncEntityType::conversation, u"c1"_s, c.operation,
                            nlohmann::ordered_json::parse(c.changedFields.toStdString()),
                            c.options);

    // Outcomes are compared by diagnostic name so that a mismatch prints readable names.
    EXPECT_EQ(toDiagnosticName(recorded.outcome), toDiagnosticName(c.outcome));
    EXPECT_EQ(recorded.clientMutationId, c.returnedId);
    // Among these cases, only a dropped local create asks for a hard delete.
    EXPECT_EQ(recorded.requiresHardDelete(),
              c.outcome == MutationRecordOutcome::droppedLocalCreate);

    // Entries are compared position by position, so each case's after list is written in the order
    // allEntries returns.
    const std::vector<PendingMutation> after = allEntries();
    ASSERT_EQ(after.size(), c.after.size());
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(c.after[i].id.toStdString());
        EXPECT_EQ(after[i].clientMutationId, c.after[i].id);
        EXPECT_EQ(after[i].operation, c.after[i].operation);
        EXPECT_EQ(after[i].status, c.after[i].status);
        EXPECT_EQ(after[i].dependencyMutationId, c.after[i].dependency);
        EXPECT_EQ(after[i].baseRowVersion, c.after[i].baseRowVersion);
        EXPECT_EQ(after[i].changedFieldsJson, c.after[i].changedFieldsJson);
        EXPECT_EQ(after[i].lastErrorCode, c.after[i].errorCode);
    }

    const auto metadata =
        EntitySyncMetaRepository(context()).getByEntity(SyncEntityType::conversation, u"c1"_s);
    // With no expected metadata, the row must equal its snapshot, including being absent when the
    // case started without one.
    if (!c.metadataAfter) {
        EXPECT_EQ(metadata, metadataBefore);
        return;
    }
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->dirty, c.metadataAfter->dirty);
    EXPECT_EQ(metadata->pendingDelete, c.metadataAfter->pendingDelete);
    EXPECT_EQ(metadata->lastQueuedMutationId, c.metadataAfter->lastQueuedMutationId);
    EXPECT_EQ(metadata->lastConflictCode, c.metadataAfter->lastConflictCode);
    // The recorder keeps the server row version and account from before; a case without starting
    // metadata ends with neither.
    EXPECT_EQ(metadata->lastKnownServerRowVersion,
              c.metadata ? c.metadata->serverRowVersion : std::nullopt);
    EXPECT_EQ(metadata->accountId, c.metadata ? std::optional<QString>(u"acct"_s) : std::nullopt);
    EXPECT_EQ(metadata->updatedAt, clock.nowMs());
}

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Rows, RecorderWriteTest, ::testing::ValuesIn(recorderCases),
                         [](const auto& instance) { return std::string(instance.param.name); });

class RecorderTest : public test::SyncStoreTest
{
protected:
    // Builds a fresh recorder over the fixture's context and id generator for each call. Fields
    // default to an empty object.
    RecordedMutation record(SyncEntityType type, const QString& id,
                            PendingMutationOperation operation, const char* fields = "{}",
                            const MutationRecordOptions& options = {})
    {
        return LocalSyncMutationRecorder(context(), ids)
            .recordMutation(type, id, operation, nlohmann::ordered_json::parse(fields), options);
    }

    // Inserts a row, or updates it when the entity already has one, so the damaged-fields loop can
    // set c1's version again on each pass.
    void setServerRowVersion(SyncEntityType type, const QString& id, qint64 version)
    {
        EntitySyncMetasCompanion row = EntitySyncMetasCompanion::insert(type, id, 1);
        row.lastKnownServerRowVersion = version;
        EntitySyncMetasTable::insertOnConflictUpdate(db(), row);
    }
};

TEST_F(RecorderTest, RepeatedEditsOfANeverPushedTaskStayOneCreate)
{
    // The merge, traced: the create holds title A and empty taskNotes; the first update sets
    // taskNotes to n and adds updatedAt 2; the second sets title B and updatedAt 3. Keys keep the
    // order they first appeared in: title, taskNotes, updatedAt.
    record(SyncEntityType::conversation, u"c1"_s, Create, R"({"title":"A","taskNotes":""})");
    record(SyncEntityType::conversation, u"c1"_s, Update, R"({"taskNotes":"n","updatedAt":2})");
    const RecordedMutation last =
        record(SyncEntityType::conversation, u"c1"_s, Update, R"({"title":"B","updatedAt":3})");

    const auto entries = allEntries();
    ASSERT_EQ(entries.size(), 1u);
    // Every call returns the create's id m1, and the entry keeps its first enqueue sequence, 1.
    EXPECT_EQ(last.clientMutationId, u"m1"_s);
    EXPECT_EQ(entries[0].operation, Create);
    EXPECT_EQ(entries[0].changedFieldsJson, uR"({"title":"B","taskNotes":"n","updatedAt":3})"_s);
    EXPECT_EQ(entries[0].localEnqueueSeq, 1);
}

TEST_F(RecorderTest, DroppingALocalCreateReleasesEntriesOfOtherEntitiesThatWaitedForIt)
{
    // The project create is recorded first (m1), so the task create gets m2 and waits on it.
    const QString projectCreate =
        record(SyncEntityType::project, u"p1"_s, Create, R"({"name":"P"})").clientMutationId;
    const MutationRecordOptions afterProject{.dependencyMutationId =
                                                 std::optional<QString>(projectCreate)};
    record(SyncEntityType::conversation, u"c1"_s, Create, "{}", afterProject);
    // "move" is an entry of another task, c2, at server row version 4; it also waits on the
    // project create.
    setServerRowVersion(SyncEntityType::conversation, u"c2"_s, 4);
    store({{.id = u"move"_s,
            .status = PendingMutationStatus::blocked,
            .dependency = projectCreate,
            .entityId = u"c2"_s}});

    // Deleting p1 before its create was sent drops that create and returns its id instead of a new
    // one.
    const RecordedMutation dropped = record(SyncEntityType::project, u"p1"_s, Delete,
                                            R"({"deletedAt":1})", {.pendingDelete = true});

    EXPECT_TRUE(dropped.requiresHardDelete());
    EXPECT_EQ(dropped.clientMutationId, projectCreate);
    EXPECT_TRUE(PendingMutationRepository(context())
                    .listForEntity(SyncEntityType::project, u"p1"_s)
                    .empty());
    // Nothing may wait for an entry that is gone: the create is free to go (the caller purges
    // it with the project's subtree); an update that needed the project's row version fails.
    const auto taskCreate = entry(u"m2"_s);
    EXPECT_EQ(taskCreate->status, Queued);
    EXPECT_EQ(taskCreate->dependencyMutationId, std::nullopt);
    const auto move = entry(u"move"_s);
    EXPECT_EQ(move->status, Failed);
    EXPECT_EQ(move->lastErrorCode, u"missing_dependency_base_row_version"_s);
    // Of the two remaining entries, only the queued task create counts as pending; the failed move
    // does not.
    EXPECT_EQ(PendingMutationRepository(context()).pendingOutboxActivity().pendingCount, 1);
}

TEST_F(RecorderTest, DamagedStoredFieldsFailThatEntryAloneAndTheEditIsKept)
{
    struct Damage
    {
        const char* stored;
        QString messageStart;
    };
    // Three kinds of damage: JSON that is not an object (an array, a string) and JSON cut off in
    // the middle of a value. Each kind has its own message start.
    const Damage damages[] = {
        {"[1,2]", u"pending_mutations.changed_fields_json must decode to a JSON object."_s},
        {"\"text\"", u"pending_mutations.changed_fields_json must decode to a JSON object."_s},
        {"{\"title\":", u"Invalid JSON for pending_mutations.changed_fields_json: "_s},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.stored);
        // Each pass starts from an empty outbox, while the metadata row carries over and is
        // updated by setServerRowVersion.
        PendingMutationsTable::deleteAll(db());
        setServerRowVersion(SyncEntityType::conversation, u"c1"_s, 5);
        // "other" belongs to entity c9. "bad" has no entityId given, and the new update for c1
        // must find it and fail it.
        store({{.id = u"other"_s, .baseRowVersion = 2, .entityId = u"c9"_s},
               {.id = u"bad"_s, .baseRowVersion = 5}});
        // Written behind the store's back, as a damaged file would hold it.
        db().execute(u"UPDATE pending_mutations SET changed_fields_json = ? WHERE "
                     u"client_mutation_id = 'bad'"_s,
                     {sql::updatedIn(PendingMutationsTable::tableId)},
                     QString::fromUtf8(damage.stored));

        const RecordedMutation recorded =
            record(SyncEntityType::conversation, u"c1"_s, Update, R"({"title":"kept"})");

        // The damaged entry fails with its own code and a message that starts with the expected
        // prefix. On a mismatch the full message is printed.
        const auto bad = entry(u"bad"_s);
        EXPECT_EQ(bad->status, Failed);
        EXPECT_EQ(bad->lastErrorCode, u"invalid_changed_fields_json"_s);
        EXPECT_TRUE(bad->lastErrorMessage->startsWith(damage.messageStart))
            << bad->lastErrorMessage->toStdString();
        // The edit is not merged into the damaged entry: it becomes a new queued entry based on
        // c1's version 5.
        const auto kept = entry(recorded.clientMutationId);
        EXPECT_EQ(recorded.outcome, MutationRecordOutcome::enqueued);
        EXPECT_EQ(kept->changedFieldsJson, uR"({"title":"kept"})"_s);
        EXPECT_EQ(kept->baseRowVersion, 5);

        // The failed entry is not claimed, and the two healthy ones come out with "other" first.
        const auto claimed =
            PendingMutationRepository(context()).claimReadyForProcessing(clock.nowMs(), false, 0);
        ASSERT_EQ(claimed.size(), 2u);
        EXPECT_EQ(claimed[0].clientMutationId, u"other"_s);
        EXPECT_EQ(claimed[1].clientMutationId, recorded.clientMutationId);
    }
}

TEST_F(RecorderTest, MergingKeepsLoneSurrogatesOfTheStoredFields)
{
    // A title that ends in half of a surrogate pair, as a cut paste leaves it.
    setServerRowVersion(SyncEntityType::conversation, u"c1"_s, 5);
    // The stored JSON escapes the high half of a surrogate pair with no low half after it. The
    // merge must write it back in the same escape rather than reject it or change it.
    store({{.id = u"u"_s, .baseRowVersion = 5, .changedFieldsJson = uR"({"title":"a\ud83d"})"_s}});

    const RecordedMutation recorded =
        record(SyncEntityType::conversation, u"c1"_s, Update, R"({"updatedAt":2})");

    // The update is coalesced into the existing entry u, which stays queued and remains the only
    // entry.
    EXPECT_EQ(recorded.outcome, MutationRecordOutcome::coalesced);
    const auto merged = entry(u"u"_s);
    EXPECT_EQ(merged->status, Queued);
    EXPECT_EQ(merged->changedFieldsJson, uR"({"title":"a\ud83d","updatedAt":2})"_s);
    EXPECT_EQ(allEntries().size(), 1u);
}

TEST_F(RecorderTest, AnUnreadableEntryOfTheEntityDoesNotStopItsEdits)
{
    setServerRowVersion(SyncEntityType::conversation, u"c1"_s, 5);
    store({{.id = u"damaged"_s, .baseRowVersion = 5}});
    // Every stored row, here only "damaged", gets the operation 'patch'.
    db().execute(u"UPDATE pending_mutations SET operation = 'patch'"_s,
                 {sql::updatedIn(PendingMutationsTable::tableId)});

    const RecordedMutation first =
        record(SyncEntityType::conversation, u"c1"_s, Update, R"({"title":"one"})");
    const RecordedMutation second =
        record(SyncEntityType::conversation, u"c1"_s, Update, R"({"title":"two"})");

    // The first edit starts a new entry rather than merging into the unreadable one. The second
    // merges into that new entry, so the entry holds the last title and keeps base 5.
    EXPECT_EQ(first.outcome, MutationRecordOutcome::enqueued);
    EXPECT_EQ(second.outcome, MutationRecordOutcome::coalesced);
    const auto kept = entry(first.clientMutationId);
    EXPECT_EQ(kept->changedFieldsJson, uR"({"title":"two"})"_s);
    EXPECT_EQ(kept->baseRowVersion, 5);
    // Only the new entry is claimed; the damaged one is not.
    const auto claimed =
        PendingMutationRepository(context()).claimReadyForProcessing(clock.nowMs(), false, 0);
    ASSERT_EQ(claimed.size(), 1u);
    EXPECT_EQ(claimed[0].clientMutationId, first.clientMutationId);
}

TEST_F(RecorderTest, RefusedRecordingsWriteNothingAndRollTheCallersEditBack)
{
    // A lock row for restore_reset with account acct is active, so recording is refused.
    LocalLibraryOperationLocksTable::insert(
        db(), LocalLibraryOperationLocksCompanion::insert(
                  u"exclusive_library_mutation"_s, u"restore_reset"_s, u"acct"_s, u"owner"_s, 1));
    try {
        // The project row and the recording share one transaction. The refusal's exception leaves
        // it, so the project insert is rolled back too.
        db().transaction([&] {
            ProjectsTable::insert(db(),
                                  ProjectsCompanion::insert(u"p1"_s, u"Work"_s, u"work"_s, 1, 1));
            record(SyncEntityType::project, u"p1"_s, Create, R"({"name":"Work"})");
        });
        // Reached only when recording did not throw.
        FAIL() << "the lock did not refuse the recording";
    } catch (const LocalLibraryWriteBlockedException& error) {
        EXPECT_STREQ(error.what(),
                     "local library writes are blocked while restore_reset is active.");
        EXPECT_EQ(error.operation(), u"restore_reset"_s);
    }
    // Nothing survives: no project, outbox entry, metadata row or local counter.
    EXPECT_FALSE(ProjectsTable::selectFirst(db(), u"id = 'p1'"_s));
    EXPECT_TRUE(allEntries().empty());
    EXPECT_TRUE(EntitySyncMetasTable::select(db()).empty());
    EXPECT_TRUE(SyncLocalCountersTable::select(db()).empty());
}

TEST_F(RecorderTest, RefusingIdGeneratorOrUnencodableFieldsFailBeforeAnythingIsWritten)
{
    // An id generator that throws on every request.
    class RefusingIds final : public IdGenerator
    {
    public:
        QString newId() const override
        {
            throw std::logic_error("Snapshot appliers do not generate ids.");
        }
    };
    const RefusingIds refusing;
    // The generator's exception reaches the caller unchanged.
    EXPECT_THROW(LocalSyncMutationRecorder(context(), refusing)
                     .recordMutation(SyncEntityType::snippet, u"s1"_s, Create,
                                     nlohmann::ordered_json::object()),
                 std::logic_error);

    nlohmann::ordered_json notUtf8 = nlohmann::ordered_json::object();
    // These bytes are not valid UTF-8, and nlohmann's serializer throws type_error on such a
    // string by default, so the fields cannot be stored.
    notUtf8["title"] = std::string("\xff\xfe");
    EXPECT_THROW(LocalSyncMutationRecorder(context(), ids)
                     .recordMutation(SyncEntityType::snippet, u"s1"_s, Create, notUtf8),
                 nlohmann::ordered_json::type_error);

    // Neither failure left an outbox entry or a metadata row behind.
    EXPECT_TRUE(allEntries().empty());
    EXPECT_TRUE(EntitySyncMetasTable::select(db()).empty());
}

} // namespace
} // namespace vellora
