/*
 * Exercises the generated table families against a real app database: companions (value sets whose
 * fields are each present or absent), their integrity check, column defaults, row text forms,
 * equality and hashing, mapping of result rows, enum storage by name, the generic insert, update,
 * select and delete statements, and the schema's checks, keys, references and cascades. Each test
 * uses the AppDatabaseTest fixture's db() connection and its count, insertPromptChain and
 * drainChanges helpers. Failures are checked either by exception type or, through failureOf, by
 * the exact or partial message text.
 */
#include "app_database_test_support.h"

#include "infrastructure/database/sql/sql_error.h"

#include <QHashFunctions>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using table::InvalidDataException;
using table::RowMappingException;
using test::AppDatabaseTest;

// Adds nothing to AppDatabaseTest; it only gives these tests their own suite name.
class TableFamilyTest : public AppDatabaseTest
{};

// Runs the action and returns the what() text of any std::exception it throws, decoded as UTF-8;
// an empty result means nothing was thrown. An exception with an empty message would look like
// success, and exceptions not derived from std::exception pass through uncaught.
QString failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// --- integrity check -------------------------------------------------------------------------

TEST_F(TableFamilyTest, InsertLackingRequiredValuesFailsWithEveryMissingFieldAndWritesNothing)
{
    // A default-constructed companion has every field absent, so setting only name leaves id,
    // normalizedName, createdAt and updatedAt missing.
    ProjectsCompanion onlyName;
    onlyName.name = u"Work"_s;

    const QString message = failureOf([&] { ProjectsTable::insert(db(), onlyName); });

    // Every missing required field gets its own bullet, in the order of the companion's text form;
    // archivedAt and rowid are absent too but are not listed because they are not required.
    EXPECT_EQ(message,
              u"Sorry, ProjectsCompanion(id: Value.absent(), name: Value(Work), normalizedName: "
              u"Value.absent(), isDefaultNoProject: Value.absent(), createdAt: Value.absent(), "
              u"updatedAt: Value.absent(), archivedAt: Value.absent(), rowid: Value.absent()) "
              u"cannot be used for that because: \n"
              u"• id: This value was required, but isn't present\n"
              u"• normalizedName: This value was required, but isn't present\n"
              u"• createdAt: This value was required, but isn't present\n"
              u"• updatedAt: This value was required, but isn't present\n"_s);
    // The check fails before any statement runs, so the one row left is the default project the
    // database starts with.
    EXPECT_EQ(count(u"projects"_s), 1); // the default project only
    // The failure is an InvalidDataException, so callers can catch it apart from SQLite errors.
    EXPECT_THROW(ProjectsTable::insert(db(), onlyName), InvalidDataException);
}

TEST_F(TableFamilyTest, RequiredValuesAreCheckedOnInsertOnly)
{
    // The insert helper marks lastActivityAt present; reset() turns it back to absent while id and
    // the rest stay present.
    ConversationsCompanion noActivity = ConversationsCompanion::insert(u"c1"_s, u"p1"_s, 1, 2, 3);
    noActivity.lastActivityAt.reset();

    const QString message = failureOf([&] {
        ConversationsTable::validateIntegrity(noActivity, table::IntegrityCheck::forInsert);
    });
    EXPECT_TRUE(message.contains(u"• lastActivityAt: This value was required"_s))
        << qPrintable(message);
    // Present fields are never reported, so only the genuinely missing one appears.
    EXPECT_FALSE(message.contains(u"• id:"_s));
    // An update writes only present members, so the same companion passes when checked for an
    // update.
    EXPECT_NO_THROW(
        ConversationsTable::validateIntegrity(noActivity, table::IntegrityCheck::forUpdate));
}

TEST_F(TableFamilyTest, MissingValueIsReportedUnderTheFieldNameNotTheColumnName)
{
    // The SQL column for content is named text, as the raw insert further down shows, which makes
    // this case tell field names from column names.
    DialogVersionsCompanion noText = DialogVersionsCompanion::insert(u"v1"_s, u"d1"_s, 1, u"text"_s,
                                                                     u"MANUAL_SAVE_VERSION"_s, 5);
    noText.content.reset();

    const QString message = failureOf([&] { DialogVersionsTable::insert(db(), noText); });
    EXPECT_TRUE(message.contains(u"• content: This value was required, but isn't present"_s))
        << qPrintable(message);
}

// The check passes an absent enum field over, so the refusal comes only from SQLite as a SqlError
// and no row is written.
TEST_F(TableFamilyTest, EnumColumnsArePassedOverByTheCheckAndRefusedBySqlite)
{
    PendingMutationsCompanion entry =
        PendingMutationsCompanion::insert(u"m1"_s, SyncEntityType::dialog, u"d1"_s,
                                          PendingMutationOperation::create, u"{}"_s, 1, 10, 10);
    entry.entityType.reset();

    EXPECT_NO_THROW(
        PendingMutationsTable::validateIntegrity(entry, table::IntegrityCheck::forInsert));
    EXPECT_THROW(PendingMutationsTable::insert(db(), entry), sql::SqlError);
    EXPECT_EQ(count(u"pending_mutations"_s), 0);
}

// --- defaults, nulls and round trips ---------------------------------------------------------

TEST_F(TableFamilyTest, ContentRowsInsertedWithRequiredValuesOnlyReadBackWithTheirDefaults)
{
    // Whole-row equality below means every field left unset in the expected values must also read
    // back unset, so any unexpected default would show.
    insertPromptChain();

    Conversation expectedTask;
    expectedTask.id = u"c1"_s;
    expectedTask.projectId = u"p1"_s;
    expectedTask.status = u"OPEN"_s;
    expectedTask.derivedTitle = u"Untitled conversation"_s;
    expectedTask.priority = 3;
    expectedTask.createdAt = expectedTask.updatedAt = expectedTask.lastActivityAt = 1;
    EXPECT_EQ(ConversationsTable::selectFirst(db(), u"id = ?"_s, u"c1"_s), expectedTask);

    Dialog expectedPrompt;
    expectedPrompt.id = u"d1"_s;
    expectedPrompt.conversationId = u"c1"_s;
    expectedPrompt.status = u"OPEN"_s;
    expectedPrompt.createdAt = expectedPrompt.updatedAt = 1;
    EXPECT_EQ(DialogsTable::selectFirst(db(), u"id = ?"_s, u"d1"_s), expectedPrompt);

    // A snippet given only its required values reads back with false, zero and null for the rest.
    SnippetsTable::insert(db(), SnippetsCompanion::insert(u"s1"_s, u"Greeting"_s, u"Hi"_s, 4, 5));
    const Snippet snippet = *SnippetsTable::selectFirst(db(), u"id = ?"_s, u"s1"_s);
    EXPECT_FALSE(snippet.includeInNewPrompts);
    EXPECT_EQ(snippet.usageCount, 0);
    EXPECT_EQ(snippet.includeOrder, std::nullopt);
    EXPECT_EQ(snippet.lastUsedAt, std::nullopt);
    EXPECT_EQ(snippet.archivedAt, std::nullopt);

    TagsTable::insert(db(), TagsCompanion::insert(u"t1"_s, u"Urgent"_s, u"urgent"_s, 1, 1));
    const Tag tag = *TagsTable::selectFirst(db(), u"id = ?"_s, u"t1"_s);
    EXPECT_EQ(tag.color, std::nullopt);
    // An absent optional prints as null in the row's text form.
    EXPECT_TRUE(toString(tag).contains(u"color: null"_s));
}

TEST_F(TableFamilyTest, SyncRowsInsertedWithRequiredValuesOnlyTakeTheirEnumDefaults)
{
    insertPromptChain();
    // An outbox entry given only its required values takes queued as status, zero attempts and
    // null for the optional fields.
    PendingMutationsTable::insert(db(), PendingMutationsCompanion::insert(
                                            u"m1"_s, SyncEntityType::dialog, u"d1"_s,
                                            PendingMutationOperation::create, u"{}"_s, 1, 10, 10));
    const PendingMutation entry = *PendingMutationsTable::selectFirst(db(), {});
    EXPECT_EQ(entry.status, PendingMutationStatus::queued);
    EXPECT_EQ(entry.attemptCount, 0);
    EXPECT_EQ(entry.accountId, std::nullopt);
    EXPECT_EQ(entry.baseRowVersion, std::nullopt);
    EXPECT_EQ(entry.lastErrorMessage, std::nullopt);

    SyncStatesTable::insert(db(), SyncStatesCompanion::insert(u"acc"_s, 7, 7));
    // selectFirst with an empty filter returns whichever row comes first; here the table holds
    // only one.
    const SyncState state = *SyncStatesTable::selectFirst(db(), {});
    EXPECT_EQ(state.bootstrapState, SyncBootstrapState::notStarted);
    const QString text = toString(state);
    EXPECT_TRUE(text.contains(u"lastAppliedCommitId: null"_s)) << qPrintable(text);
    // Enum fields print as Type.value in the text form.
    EXPECT_TRUE(text.contains(u"bootstrapState: SyncBootstrapState.notStarted"_s))
        << qPrintable(text);

    AttachmentsTable::insert(db(), AttachmentsCompanion::insert(u"a1"_s, u"d1"_s, u"f.txt"_s, 3,
                                                                u"attachments/f.txt"_s, 1, 1));
    // A local cache row given only its attachment and two times starts as missing.
    AttachmentLocalCachesTable::insert(db(), AttachmentLocalCachesCompanion::insert(u"a1"_s, 1, 1));
    EXPECT_EQ(AttachmentLocalCachesTable::selectFirst(db(), {})->availabilityState,
              AttachmentAvailabilityState::missing);

    AttachmentTransferJobsTable::insert(
        db(), AttachmentTransferJobsCompanion::insert(u"j1"_s, u"a1"_s,
                                                      AttachmentTransferDirection::upload, 1, 1));
    // Fields not set here must match the job's read-back defaults exactly for the equality to
    // hold.
    AttachmentTransferJob expectedJob;
    expectedJob.id = u"j1"_s;
    expectedJob.attachmentId = u"a1"_s;
    expectedJob.direction = AttachmentTransferDirection::upload;
    expectedJob.status = AttachmentTransferJobStatus::queued;
    expectedJob.createdAt = expectedJob.updatedAt = 1;
    EXPECT_EQ(AttachmentTransferJobsTable::selectFirst(db(), {}), expectedJob);

    ConflictForkJobsTable::insert(
        db(), ConflictForkJobsCompanion::insert(u"k"_s, u"acc"_s, u"c1"_s, u"dev"_s,
                                                u"stale_row_version"_s, 1, 1));
    const ConflictForkJob job = *ConflictForkJobsTable::selectFirst(db(), {});
    EXPECT_EQ(job.status, ConflictForkJobStatus::pending);
    // status is an enum and prints with its type prefix, while conflictKind is plain text and
    // prints bare, as the next check shows.
    EXPECT_TRUE(toString(job).contains(u"status: ConflictForkJobStatus.pending, createdAt: 1"_s))
        << qPrintable(toString(job));
    EXPECT_TRUE(toString(job).contains(u"conflictKind: stale_row_version"_s));
}

TEST_F(TableFamilyTest, PresentNullWritesNullAndAbsentLeavesTheDefault)
{
    insertPromptChain();
    // The insert helper sets six fields present, id, dialogId, versionNumber, content, reason and
    // createdAt.
    DialogVersionsCompanion version = DialogVersionsCompanion::insert(
        u"v1"_s, u"d1"_s, 1, u"body"_s, u"MANUAL_SAVE_VERSION"_s, 5);
    // Present but empty counts as a column, so the column list grows from 6 to 7 and SQL NULL is
    // written.
    version.basedOnVersionNumber = std::optional<qint64>(); // present, no value
    EXPECT_EQ(DialogVersionsTable::toColumns(version).size(), 7u);
    DialogVersionsTable::insert(db(), version);

    EXPECT_EQ(
        db().selectValue<bool>(u"SELECT based_on_version_number IS NULL FROM dialog_versions"_s),
        true);
    const DialogVersion row = *DialogVersionsTable::selectFirst(db(), {});
    EXPECT_EQ(row.content, u"body"_s);
    EXPECT_EQ(row.basedOnVersionNumber, std::nullopt);
    // The other half of the rule: p1, inserted by the prompt chain, reads back 0 for
    // is_default_no_project.
    EXPECT_EQ(
        *db().selectValue<qint64>(u"SELECT is_default_no_project FROM projects WHERE id = 'p1'"_s),
        0);
}

TEST_F(TableFamilyTest, RowConversionToColumnsLeavesOutNullFields)
{
    // A row's null optional is left out of its columns: 7 fields minus the null archivedAt gives
    // 6.
    Project project{u"p"_s, u"P"_s, u"p"_s, false, 1, 2, std::nullopt};
    const table::ColumnValues columns = ProjectsTable::toColumns(project);
    ASSERT_EQ(columns.size(), 6u);
    EXPECT_EQ(columns.at(3).first, u"is_default_no_project"_s);
    // Booleans go to SQLite as 64-bit integers, false as 0.
    EXPECT_EQ(std::get<std::int64_t>(columns.at(3).second), 0);

    project.archivedAt = 9;
    EXPECT_EQ(ProjectsTable::toColumns(project).size(), 7u);
}

TEST_F(TableFamilyTest, RowsAreEqualAndHashAlikeExactlyWhenEveryFieldIsEqual)
{
    const Project a{u"p"_s, u"P"_s, u"p"_s, false, 1, 2, std::nullopt};
    Project b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));

    // Null and zero are different values, so setting archivedAt to 0 breaks both equality and hash
    // agreement.
    b.archivedAt = 0;
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
}

TEST_F(TableFamilyTest, TextFormsListFieldsInDeclaredOrder)
{
    // isDefaultNoProject is set after insert, so the text form shows it as Value(true) between the
    // helper's own fields.
    ProjectsCompanion seed = ProjectsCompanion::insert(u"project_no_project"_s, u"[No project]"_s,
                                                       u"[no project]"_s, 5, 6);
    seed.isDefaultNoProject = true;
    EXPECT_EQ(
        toString(seed),
        u"ProjectsCompanion(id: Value(project_no_project), name: Value([No project]), "
        u"normalizedName: Value([no project]), isDefaultNoProject: Value(true), createdAt: "
        u"Value(5), updatedAt: Value(6), archivedAt: Value.absent(), rowid: Value.absent())"_s);
    // Row text shows bare values and prints a missing optional as null, where the companion shows
    // Value(...) or Value.absent().
    EXPECT_EQ(
        toString(Project{u"p"_s, u"P"_s, u"p"_s, false, 1, 2, std::nullopt}),
        u"Project(id: p, name: P, normalizedName: p, isDefaultNoProject: false, createdAt: 1, "
        u"updatedAt: 2, archivedAt: null)"_s);
}

// --- mapping result rows ---------------------------------------------------------------------

TEST_F(TableFamilyTest, MapReadsColumnsUnderATablePrefix)
{
    // Each column is aliased as "p.<column>", the form map reads when given the prefix p; the only
    // row is the default project.
    auto statement = db().prepare(
        u"SELECT id AS \"p.id\", name AS \"p.name\", normalized_name AS \"p.normalized_name\", "
        u"is_default_no_project AS \"p.is_default_no_project\", created_at AS \"p.created_at\", "
        u"updated_at AS \"p.updated_at\", archived_at AS \"p.archived_at\" FROM projects"_s);
    ASSERT_TRUE(statement.step());
    const Project project = ProjectsTable::map(statement, u"p"_s);
    EXPECT_EQ(project.id, u"project_no_project"_s);
    EXPECT_TRUE(project.isDefaultNoProject);
    // Without the prefix map looks for bare column names, which this result lacks, so it throws
    // RowMappingException.
    EXPECT_THROW(ProjectsTable::map(statement), RowMappingException);
}

TEST_F(TableFamilyTest, MapFailsForAMissingColumnOrANullInANotNullColumn)
{
    insertPromptChain();
    // created_at is left out of the select list, and the mapping error names the missing column.
    auto withoutCreatedAt = db().prepare(
        u"SELECT id, name, normalized_name, is_default_no_project, updated_at, archived_at "
        u"FROM projects"_s);
    ASSERT_TRUE(withoutCreatedAt.step());
    const QString missing = failureOf([&] { ProjectsTable::map(withoutCreatedAt); });
    EXPECT_TRUE(missing.contains(u"created_at"_s)) << qPrintable(missing);

    // Every conversations column is selected but preview_text is replaced by NULL, which map
    // refuses for that field; only that some exception is thrown is checked.
    auto onlyNull = db().prepare(
        u"SELECT id, project_id, title, task_notes, status, derived_title, NULL AS preview_text, "
        u"dialog_count, open_dialog_count, pinned, priority, created_at, updated_at, "
        u"last_activity_at, completed_at, archived_at, conflict_group_id, "
        u"conflict_origin_conversation_id, conflict_source_device_id, "
        u"conflict_source_device_name, conflict_created_at, conflict_reason FROM conversations"_s);
    ASSERT_TRUE(onlyNull.step());
    EXPECT_ANY_THROW(ConversationsTable::map(onlyNull));

    // Nullable columns such as title and conflict_reason read NULL as nullopt instead of failing.
    auto nullTitle = db().prepare(u"SELECT * FROM conversations"_s);
    ASSERT_TRUE(nullTitle.step());
    const Conversation task = ConversationsTable::map(nullTitle);
    EXPECT_EQ(task.title, std::nullopt);
    EXPECT_EQ(task.conflictReason, std::nullopt);
}

TEST_F(TableFamilyTest, UnknownEnumNameFailsTheRowReadNamingTheText)
{
    // Wrong case, a trailing space, empty text and a word that is not a status name must each fail
    // the row read.
    const QStringList badNames{u"Queued"_s, u"queued "_s, u""_s, u"project"_s};
    for (const QString& bad : badNames) {
        db().execute(u"DELETE FROM pending_mutations"_s, {});
        // The bad name is bound as the one parameter for status, so the raw insert itself succeeds
        // and only reading fails.
        db().execute(u"INSERT INTO pending_mutations (client_mutation_id, entity_type, entity_id, "
                     u"operation, changed_fields_json, local_enqueue_seq, status, created_at, "
                     u"updated_at) VALUES ('m1', 'dialog', 'd1', 'create', '{}', 1, ?, 1, 1)"_s,
                     {}, bad);
        const QString message = failureOf([&] { PendingMutationsTable::select(db()); });
        EXPECT_FALSE(message.isEmpty()) << qPrintable(bad);
        // Every string contains the empty string, so the message check is skipped for the empty
        // name.
        if (!bad.isEmpty()) {
            EXPECT_TRUE(message.contains(bad)) << qPrintable(message);
        }
    }
    // Storage names are the enum value names exactly, so retryScheduled reads back both as the
    // enum value and as the same text.
    db().execute(u"UPDATE pending_mutations SET status = 'retryScheduled'"_s, {});
    EXPECT_EQ(PendingMutationsTable::select(db()).at(0).status,
              PendingMutationStatus::retryScheduled);
    EXPECT_EQ(*db().selectValue<QString>(u"SELECT status FROM pending_mutations"_s),
              u"retryScheduled"_s);
}

TEST_F(TableFamilyTest, EveryEnumValueIsStoredByNameAndReadBack)
{
    // One counter gives each pairing a unique client_mutation_id and local_enqueue_seq; the latter
    // must be unique, as the constraint cases show.
    qint64 sequence = 0;
    for (const SyncEntityType type : allSyncEntityTypes) {
        for (const PendingMutationStatus status : allPendingMutationStatuses) {
            ++sequence;
            PendingMutationsCompanion entry = PendingMutationsCompanion::insert(
                QString::number(sequence), type, u"e"_s, PendingMutationOperation::update, u"{}"_s,
                sequence, 1, 1);
            entry.status = status;
            PendingMutationsTable::insert(db(), entry);
            const PendingMutation row = *PendingMutationsTable::selectFirst(
                db(), u"client_mutation_id = ?"_s, QString::number(sequence));
            EXPECT_EQ(row.entityType, type);
            EXPECT_EQ(row.status, status);
            // The stored text must equal toStorageName(status), checking the written form as well
            // as the round trip.
            EXPECT_EQ(db().selectValue<QString>(
                          u"SELECT status FROM pending_mutations WHERE client_mutation_id = ?"_s,
                          QString::number(sequence)),
                      toStorageName(status));
        }
    }
}

// --- generic statements ----------------------------------------------------------------------

TEST_F(TableFamilyTest, UpdateWritesOnlyThePresentMembersOfTheMatchingRows)
{
    insertPromptChain();
    // Only title and updatedAt are present, so only those two columns are written.
    ConversationsCompanion rename;
    rename.title = std::optional<QString>(u"Plan"_s);
    rename.updatedAt = 50;

    EXPECT_EQ(ConversationsTable::update(db(), rename, u"id = ?"_s, u"c1"_s), 1);
    const Conversation task = *ConversationsTable::selectFirst(db(), u"id = ?"_s, u"c1"_s);
    EXPECT_EQ(task.title, u"Plan"_s);
    EXPECT_EQ(task.updatedAt, 50);
    EXPECT_EQ(task.createdAt, 1);
    // A companion with nothing present writes nothing and reports 0 rows even though the filter 1
    // matches every row.
    EXPECT_EQ(ConversationsTable::update(db(), ConversationsCompanion{}, u"1"_s), 0);
    EXPECT_EQ(ConversationsTable::update(db(), rename, u"id = ?"_s, u"nope"_s), 0);
}

TEST_F(TableFamilyTest, InsertOnConflictUpdateOverwritesPresentColumnsAndKeepsAbsentOnes)
{
    ProjectsCompanion first = ProjectsCompanion::insert(u"p1"_s, u"Old"_s, u"old"_s, 1, 1);
    // archivedAt is set only on the first insert, to show the conflict path keeps it.
    first.archivedAt = std::optional<qint64>(9);
    ProjectsTable::insert(db(), first);

    // The second companion has archivedAt absent, so the conflict update overwrites name,
    // createdAt and the other present columns and leaves archivedAt at 9.
    ProjectsTable::insertOnConflictUpdate(
        db(), ProjectsCompanion::insert(u"p1"_s, u"New"_s, u"new"_s, 2, 3));
    const Project project = *ProjectsTable::selectFirst(db(), u"id = ?"_s, u"p1"_s);
    EXPECT_EQ(project.name, u"New"_s);
    EXPECT_EQ(project.createdAt, 2);
    EXPECT_EQ(project.archivedAt, 9);

    ProjectsCompanion onConflict;
    onConflict.updatedAt = 99;
    // With a separate on-conflict companion only its present members are written, so name stays
    // New and only updatedAt becomes 99.
    ProjectsTable::upsert(db(), ProjectsCompanion::insert(u"p1"_s, u"Ignored"_s, u"i"_s, 5, 5),
                          onConflict);
    const Project again = *ProjectsTable::selectFirst(db(), u"id = ?"_s, u"p1"_s);
    EXPECT_EQ(again.name, u"New"_s);
    EXPECT_EQ(again.updatedAt, 99);
    // Two rows: the default project plus p1, showing neither conflict path inserted a copy.
    EXPECT_EQ(count(u"projects"_s), 2);
}

TEST_F(TableFamilyTest, InsertModesReplaceOrIgnoreAnExistingKey)
{
    // Every tag built here shares id t1, so each insert after the first collides.
    const auto tag = [](const QString& name) {
        return TagsCompanion::insert(u"t1"_s, name, name.toLower(), 1, 1);
    };
    TagsTable::insert(db(), tag(u"A"_s));
    // A plain insert on an existing key throws SqlError and leaves A in place.
    EXPECT_THROW(TagsTable::insert(db(), tag(u"B"_s)), sql::SqlError);
    // InsertOrIgnore drops the new row silently, so A survives.
    TagsTable::insert(db(), tag(u"C"_s), table::InsertMode::InsertOrIgnore);
    EXPECT_EQ(TagsTable::selectFirst(db(), {})->name, u"A"_s);
    // InsertOrReplace swaps the row out, leaving one tag named D.
    TagsTable::insert(db(), tag(u"D"_s), table::InsertMode::InsertOrReplace);
    EXPECT_EQ(TagsTable::select(db()).size(), 1u);
    EXPECT_EQ(TagsTable::selectFirst(db(), {})->name, u"D"_s);
}

TEST_F(TableFamilyTest, SelectAndDeleteTakeAFilterWithBoundValues)
{
    for (const QString& id : {u"a"_s, u"b"_s, u"c"_s})
        TagsTable::insert(db(), TagsCompanion::insert(id, id, id, 1, 1));
    // The filter text can carry its own ORDER BY after the condition; with b excluded and
    // descending order, c comes first.
    const std::vector<Tag> some = TagsTable::select(db(), u"id <> ? ORDER BY id DESC"_s, u"b"_s);
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ(some.at(0).id, u"c"_s);
    // selectFirst returns nullopt when no row matches, rather than throwing.
    EXPECT_EQ(TagsTable::selectFirst(db(), u"id = ?"_s, u"zzz"_s), std::nullopt);
    // deleteWhere returns the number of rows it removed: a and c make 2, and deleteAll then
    // removes the remaining b.
    EXPECT_EQ(TagsTable::deleteWhere(db(), u"id IN (?, ?)"_s, u"a"_s, u"c"_s), 2);
    EXPECT_EQ(TagsTable::deleteAll(db()), 1);
}

// --- constraints -----------------------------------------------------------------------------

struct ConstraintCase
{
    // Label printed beside a failed expectation so the failing case can be found.
    const char* name;
    QString statement;
    // True when the statement must run without error, false when it must throw SqlError.
    bool accepted;
};

TEST_F(TableFamilyTest, ChecksUniqueKeysAndReferencesAcceptAndRefuseAsDeclared)
{
    // These rows are what the cases collide with or refer to: a second dialog d2, tag t1, version
    // 1 of d1, attachment a1 with storage path s, and outbox sequence 1.
    insertPromptChain();
    db().execute(u"INSERT INTO dialogs (id, conversation_id, created_at, updated_at) "
                 u"VALUES ('d2', 'c1', 1, 1)"_s,
                 {});
    db().execute(u"INSERT INTO tags (id, name, normalized_name, created_at, updated_at) "
                 u"VALUES ('t1', 'Urgent', 'urgent', 1, 1)"_s,
                 {});
    db().execute(u"INSERT INTO dialog_versions (id, dialog_id, version_number, text, reason, "
                 u"created_at) VALUES ('v1', 'd1', 1, 'x', 'r', 1)"_s,
                 {});
    db().execute(u"INSERT INTO attachments (id, dialog_id, original_filename, file_size_bytes, "
                 u"storage_path, created_at, updated_at) VALUES ('a1', 'd1', 'f', 1, 's', 1, 1)"_s,
                 {});
    db().execute(u"INSERT INTO pending_mutations (client_mutation_id, entity_type, entity_id, "
                 u"operation, changed_fields_json, local_enqueue_seq, created_at, updated_at) "
                 u"VALUES ('m1', 'dialog', 'd1', 'create', '{}', 1, 1, 1)"_s,
                 {});

    // Builds a conversation insert in project p1 with the given id and priority, written straight
    // into the SQL text.
    const auto task = [](const QString& id, const QString& priority) -> QString {
        return u"INSERT INTO conversations (id, project_id, priority, created_at, updated_at, "
               u"last_activity_at) VALUES ('"_s +
               id + u"', 'p1', " + priority + u", 1, 1, 1)";
    };
    // The cases run in order against one database, so each sees the rows written by accepted cases
    // before it; ids are kept distinct so those rows do not collide.
    const std::vector<ConstraintCase> cases{
        {"priority 1", task(u"c2"_s, u"1"_s), true},
        {"priority 5", task(u"c3"_s, u"5"_s), true},
        {"priority 0", task(u"c4"_s, u"0"_s), false},
        {"priority 6", task(u"c5"_s, u"6"_s), false},
        {"priority 6 by update", u"UPDATE conversations SET priority = 6 WHERE id = 'c1'"_s, false},
        {"status outside the five", u"UPDATE dialogs SET status = 'WHATEVER' WHERE id = 'd1'"_s,
         true},
        {"pinned 2", u"UPDATE conversations SET pinned = 2 WHERE id = 'c1'"_s, false},
        {"include_in_new_prompts 2",
         u"INSERT INTO snippets (id, title, content, include_in_new_prompts, created_at, "
         u"updated_at) VALUES ('s', 't', 'c', 2, 1, 1)"_s,
         false},
        {"dirty 2",
         u"INSERT INTO entity_sync_meta (entity_type, entity_id, dirty, updated_at) "
         u"VALUES ('dialog', 'x', 2, 1)"_s,
         false},
        {"pending_delete 2",
         u"INSERT INTO entity_sync_meta (entity_type, entity_id, pending_delete, updated_at) "
         u"VALUES ('dialog', 'x', 2, 1)"_s,
         false},
        {"same entity id under two types",
         u"INSERT INTO entity_sync_meta (entity_type, entity_id, updated_at) VALUES "
         u"('dialog', 'x', 1), ('conversation', 'x', 1)"_s,
         true},
        {"finalize_needed 2",
         u"INSERT INTO attachment_transfer_jobs (id, attachment_id, direction, finalize_needed, "
         u"created_at, updated_at) VALUES ('j', 'a1', 'upload', 2, 1, 1)"_s,
         false},
        {"second default project",
         u"INSERT INTO projects (id, name, normalized_name, is_default_no_project, created_at, "
         u"updated_at) VALUES ('p2', 'x', 'x', 1, 1, 1)"_s,
         false},
        {"further ordinary projects",
         u"INSERT INTO projects (id, name, normalized_name, created_at, updated_at) VALUES "
         u"('p3', 'x', 'x', 1, 1), ('p4', 'y', 'y', 1, 1)"_s,
         true},
        {"tag with an existing normalised name",
         u"INSERT INTO tags (id, name, normalized_name, created_at, updated_at) "
         u"VALUES ('t2', 'URGENT ', 'urgent', 1, 1)"_s,
         false},
        {"second version 1 of a prompt",
         u"INSERT INTO dialog_versions (id, dialog_id, version_number, text, reason, created_at) "
         u"VALUES ('v2', 'd1', 1, 'y', 'r', 1)"_s,
         false},
        {"version 1 of another prompt",
         u"INSERT INTO dialog_versions (id, dialog_id, version_number, text, reason, created_at) "
         u"VALUES ('v3', 'd2', 1, 'y', 'r', 1)"_s,
         true},
        {"attachments sharing a storage path",
         u"INSERT INTO attachments (id, dialog_id, original_filename, file_size_bytes, "
         u"storage_path, created_at, updated_at) VALUES ('a2', 'd2', 'f', 1, 's', 1, 1)"_s,
         true},
        {"duplicate outbox sequence",
         u"INSERT INTO pending_mutations (client_mutation_id, entity_type, entity_id, operation, "
         u"changed_fields_json, local_enqueue_seq, created_at, updated_at) "
         u"VALUES ('m2', 'dialog', 'd1', 'create', '{}', 1, 1, 1)"_s,
         false},
        {"task of an unknown project",
         u"INSERT INTO conversations (id, project_id, created_at, updated_at, last_activity_at) "
         u"VALUES ('c9', 'nope', 1, 1, 1)"_s,
         false},
        {"prompt of an unknown task",
         u"INSERT INTO dialogs (id, conversation_id, created_at, updated_at) "
         u"VALUES ('d9', 'nope', 1, 1)"_s,
         false},
        {"version of an unknown prompt",
         u"INSERT INTO dialog_versions (id, dialog_id, version_number, text, reason, created_at) "
         u"VALUES ('v9', 'nope', 1, 'y', 'r', 1)"_s,
         false},
        {"link to an unknown tag",
         u"INSERT INTO dialog_tags (dialog_id, tag_id, created_at) VALUES ('d1', 'nope', 1)"_s,
         false},
        {"cache of an unknown attachment",
         u"INSERT INTO attachment_local_cache (attachment_id, created_at, updated_at) "
         u"VALUES ('nope', 1, 1)"_s,
         false},
        {"deleting a task that has prompts", u"DELETE FROM conversations WHERE id = 'c1'"_s, false},
        {"deleting a project that has tasks", u"DELETE FROM projects WHERE id = 'p1'"_s, false},
    };
    // A refused statement must throw SqlError specifically; any other exception fails the
    // expectation.
    for (const ConstraintCase& c : cases) {
        if (c.accepted) {
            EXPECT_NO_THROW(db().execute(c.statement, {})) << c.name;
        } else {
            EXPECT_THROW(db().execute(c.statement, {}), sql::SqlError) << c.name;
        }
    }
}

TEST_F(TableFamilyTest, DeletingAPromptCascadesToItsDependentsAndDeletingATagToItsLinks)
{
    insertPromptChain();
    // d2 is added so the delete below has a dialog whose rows must survive it.
    DialogsTable::insert(db(), DialogsCompanion::insert(u"d2"_s, u"c1"_s, 1, 1));
    TagsTable::insert(db(), TagsCompanion::insert(u"t1"_s, u"a"_s, u"a"_s, 1, 1));
    TagsTable::insert(db(), TagsCompanion::insert(u"t2"_s, u"b"_s, u"b"_s, 1, 1));
    // Both dialogs link to both tags, giving four dialog_tags rows.
    for (const QString& dialog : {u"d1"_s, u"d2"_s}) {
        DialogTagsTable::insert(db(), DialogTagsCompanion::insert(dialog, u"t1"_s, 1));
        DialogTagsTable::insert(db(), DialogTagsCompanion::insert(dialog, u"t2"_s, 1));
    }
    DialogVersionsTable::insert(db(), DialogVersionsCompanion::insert(u"v1"_s, u"d1"_s, 1, u"x"_s,
                                                                      u"MANUAL_SAVE_VERSION"_s, 1));
    AttachmentsTable::insert(
        db(), AttachmentsCompanion::insert(u"a1"_s, u"d1"_s, u"f"_s, 1, u"attachments/f"_s, 1, 1));
    AttachmentLocalCachesTable::insert(db(), AttachmentLocalCachesCompanion::insert(u"a1"_s, 1, 1));
    AttachmentTransferJobsTable::insert(
        db(), AttachmentTransferJobsCompanion::insert(u"j1"_s, u"a1"_s,
                                                      AttachmentTransferDirection::download, 1, 1));
    // The cleanup job keeps only a storage path and a dialog id, and the delete below leaves it in
    // place.
    AttachmentCleanupJobsTable::insert(
        db(), AttachmentCleanupJobsCompanion::insert(u"attachments/old"_s, u"d1"_s, 1, 1));
    // Clears the change notices from the setup so the later comparisons see only those of the
    // delete.
    drainChanges();

    // Deleting d1 removes its version, its two tag links, its attachment and, through the
    // attachment, the cache row and the transfer job; the cleanup job stays.
    EXPECT_EQ(DialogsTable::deleteWhere(db(), u"id = ?"_s, u"d1"_s), 1);
    EXPECT_EQ(count(u"dialog_versions"_s), 0);
    EXPECT_EQ(count(u"dialog_tags"_s), 2); // d2's links
    EXPECT_EQ(count(u"attachments"_s), 0);
    EXPECT_EQ(count(u"attachment_local_cache"_s), 0);
    EXPECT_EQ(count(u"attachment_transfer_jobs"_s), 0);
    EXPECT_EQ(count(u"attachment_cleanup_jobs"_s), 1);
    EXPECT_EQ(count(u"tags"_s), 2);
    // The change set lists every table a cascade touched, not only the one named in the delete.
    EXPECT_EQ(drainChanges(),
              (sql::tablesOf<DialogsTable, DialogVersionsTable, DialogTagsTable, AttachmentsTable,
                             AttachmentLocalCachesTable, AttachmentTransferJobsTable>()));

    // Deleting t1 removes its one remaining link, the one from d2, and leaves the dialogs alone.
    EXPECT_EQ(TagsTable::deleteWhere(db(), u"id = ?"_s, u"t1"_s), 1);
    EXPECT_EQ(count(u"dialog_tags"_s), 1);
    EXPECT_EQ(count(u"dialogs"_s), 1);
    EXPECT_EQ(drainChanges(), (sql::tablesOf<TagsTable, DialogTagsTable>()));

    // A plain insert reports only its own table.
    DialogsTable::insert(db(), DialogsCompanion::insert(u"d3"_s, u"c1"_s, 1, 1));
    EXPECT_EQ(drainChanges(), sql::tablesOf<DialogsTable>());
}

} // namespace
} // namespace vellora
