/*
 * Tests the conversation repository's writes, each checked both in the row and in the outbox of
 * pending sync entries. Projects p1 and p2 exist from the start, and tasks are added either plain
 * or with sync metadata. A write changes the row and records its entry together: a held library
 * lock or an id generator that refuses makes the whole write fail and leaves the row as it was.
 * Unchanged values, unknown ids and out-of-range priorities record nothing.
 */
#include "infrastructure/repositories/conversation_repository.h"

#include "infrastructure/repositories/local_library_operation_lock_repository.h"
#include "repository_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using test::Create;
using test::Update;

// Any request for an id throws, so a repository built with it can read but fails every write that
// needs a new id.
class RefusingIdGenerator final : public IdGenerator
{
public:
    QString newId() const override
    {
        throw std::logic_error("Snapshot appliers do not generate ids.");
    }
};

class ConversationWriteTest : public test::RepositoryTest
{
protected:
    ConversationWriteTest()
    {
        addProject(u"p1"_s);
        addProject(u"p2"_s);
    }

    // Dereferences the lookup, so it is only used for ids known to exist.
    Conversation row(const QString& id) { return *repository.getById(id); }

    // A task the server knows (it has a row version), so each change makes its own entry.
    void addSyncedTask(const QString& id)
    {
        addTask(id, u"p1"_s);
        EntitySyncMetasCompanion meta =
            EntitySyncMetasCompanion::insert(SyncEntityType::conversation, id, 1);
        meta.lastKnownServerRowVersion = std::optional<qint64>(7);
        EntitySyncMetasTable::insert(db(), meta);
    }

    ConversationRepository repository{*database, idGenerator, clock};
};

TEST_F(ConversationWriteTest, CreateLeavesTitleNullAndRecordsTheFullCreate)
{
    const qint64 now = clock.nowMs();
    // Priority 6 is out of range and is stored as the default 3.
    const QString id = repository.createConversation(u"p1"_s, 6);

    const Conversation task = row(id);
    // The title column stays null while the derived title shows "Untitled conversation"; the
    // create entry sends that derived text as the title, all three timestamps equal to the clock,
    // and no dependency.
    EXPECT_EQ(task.title, std::nullopt);
    EXPECT_EQ(task.derivedTitle, u"Untitled conversation"_s);
    EXPECT_EQ(task.status, u"OPEN"_s);
    EXPECT_EQ(task.priority, 3);
    EXPECT_EQ(task.createdAt, now);
    EXPECT_EQ(task.updatedAt, now);
    EXPECT_EQ(task.lastActivityAt, now);
    EXPECT_FALSE(task.pinned);

    const QString expected =
        uR"({"projectId":"p1","title":"Untitled conversation","taskNotes":null,"status":"OPEN",)"
        uR"("pinned":false,"priority":3,"createdAt":%1,"updatedAt":%1,"lastActivityAt":%1,)"
        uR"("completedAt":null})"_s.arg(now);
    EXPECT_EQ(outbox(), (std::vector<Entry>{{Create, id, expected, std::nullopt}}));
}

TEST_F(ConversationWriteTest, CreatePassesTheProjectDependencyAndNormalisesPriority)
{
    struct Case
    {
        int requested;
        qint64 stored;
    };
    // 0 and -4 are stored as the default 3, while 1 and 5 are kept.
    for (const Case c : {Case{0, 3}, Case{1, 1}, Case{5, 5}, Case{-4, 3}}) {
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(row(repository.createConversation(u"p1"_s, c.requested)).priority, c.stored);
    }
    const QString id =
        repository.createConversation(u"p2"_s, 3, std::optional<QString>(u"project-create"_s));
    EXPECT_EQ(outbox().back().entityId, id);
    EXPECT_EQ(outbox().back().dependency, u"project-create"_s);
}

TEST_F(ConversationWriteTest, RenameAndNotesTrimAndRecordOnlyChanges)
{
    using Setter = void (*)(const ConversationRepository&, const QString&, const QString&);
    struct Case
    {
        const char* name;
        Setter set;
        const char* key;
        std::optional<QString> Conversation::*column;
    };
    const Case cases[] = {
        {"title",
         [](const ConversationRepository& tasks, const QString& id, const QString& text) {
             tasks.renameConversation(id, text);
         },
         "title", &Conversation::title},
        {"task notes",
         [](const ConversationRepository& tasks, const QString& id, const QString& text) {
             tasks.setTaskNotes(id, text);
         },
         "taskNotes", &Conversation::taskNotes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QString::fromUtf8(c.name);
        addSyncedTask(id);
        const size_t before = outbox().size();

        clock.advance(10);
        // Surrounding spaces and the newline are trimmed, and the single entry carries only this
        // field and the new update time.
        c.set(repository, id, u"  Plan \n"_s);
        EXPECT_EQ(row(id).*c.column, u"Plan"_s);
        ASSERT_EQ(outbox().size(), before + 1);
        EXPECT_EQ(
            outbox().back().changedFieldsJson,
            uR"({"%1":"Plan","updatedAt":%2})"_s.arg(QString::fromUtf8(c.key)).arg(clock.nowMs()));

        // The same value again moves the update time and records nothing.
        clock.advance(10);
        c.set(repository, id, u"Plan"_s);
        EXPECT_EQ(row(id).updatedAt, clock.nowMs());
        EXPECT_EQ(outbox().size(), before + 1);

        // Blank clears it; the entry not yet sent takes the change in.
        clock.advance(10);
        // Whitespace-only text clears the column to null; since the earlier entry has not been
        // sent, the change is folded into it, so the count stays the same.
        c.set(repository, id, u"   "_s);
        EXPECT_EQ(row(id).*c.column, std::nullopt);
        EXPECT_EQ(outbox().size(), before + 1);
        EXPECT_TRUE(outbox().back().changedFieldsJson.contains(
            uR"("%1":null)"_s.arg(QString::fromUtf8(c.key))));

        // An unknown id writes and records nothing, and does not throw.
        c.set(repository, u"missing"_s, u"x"_s);
        EXPECT_EQ(outbox().size(), before + 1);
    }
}

TEST_F(ConversationWriteTest, PriorityOutOfRangeIsIgnoredAndSameValueRecordsNothing)
{
    addSyncedTask(u"c1"_s);
    const qint64 stamp = row(u"c1"_s).updatedAt;
    // 0 and 6 lie outside the accepted range, so neither touches the row, not even its update
    // time.
    repository.setPriority(u"c1"_s, 0);
    repository.setPriority(u"c1"_s, 6);
    EXPECT_EQ(row(u"c1"_s).updatedAt, stamp);
    EXPECT_EQ(row(u"c1"_s).priority, 3);

    // The same value still moves the update time but records no entry.
    repository.setPriority(u"c1"_s, 3);
    EXPECT_EQ(row(u"c1"_s).updatedAt, clock.nowMs());
    EXPECT_TRUE(outbox().empty());

    repository.setPriority(u"c1"_s, 5);
    EXPECT_EQ(row(u"c1"_s).priority, 5);
    ASSERT_EQ(outbox().size(), 1u);
    EXPECT_EQ(outbox().front().changedFieldsJson,
              uR"({"priority":5,"updatedAt":%1})"_s.arg(clock.nowMs()));
}

TEST_F(ConversationWriteTest, MoveToProject)
{
    addTask(u"c1"_s, u"p1"_s);
    // Moving to the current project does nothing: the update time keeps its inserted value 1 and
    // nothing is recorded.
    repository.moveToProject(u"c1"_s, u"p1"_s);
    EXPECT_EQ(row(u"c1"_s).updatedAt, 1);
    EXPECT_TRUE(outbox().empty());

    // The id "project_no_project" is stored as given but sent as a null projectId, with the passed
    // dependency on the entry.
    repository.moveToProject(u"c1"_s, u"project_no_project"_s, std::optional<QString>(u"dep"_s));
    EXPECT_EQ(row(u"c1"_s).projectId, u"project_no_project"_s);
    ASSERT_EQ(outbox().size(), 1u);
    EXPECT_EQ(outbox().front(),
              (Entry{Update, u"c1"_s, uR"({"projectId":null,"updatedAt":%1})"_s.arg(clock.nowMs()),
                     u"dep"_s}));
}

TEST_F(ConversationWriteTest, PinTogglesTheVisiblePackAsAWhole)
{
    ConversationsCompanion copy;
    copy.conflictGroupId = std::optional<QString>(u"o"_s);
    copy.conflictOriginConversationId = std::optional<QString>(u"o"_s);
    ConversationsCompanion pinnedCopy = copy;
    pinnedCopy.pinned = true;
    // "o" is the original, both copies name it as their conflict origin, and "other" is outside
    // the pack; only copy1 starts pinned.
    addTask(u"o"_s, u"p1"_s);
    addTask(u"copy1"_s, u"p1"_s, pinnedCopy);
    addTask(u"copy2"_s, u"p1"_s, copy);
    addTask(u"other"_s, u"p1"_s);
    auto pinned = [&] {
        QStringList ids;
        for (const Conversation& task : ConversationsTable::select(db(), u"pinned = 1"_s))
            ids.append(task.id);
        ids.sort();
        return ids;
    };

    // One member pinned: the toggle unpins it, and only it.
    repository.togglePinnedForConversation(u"copy2"_s);
    EXPECT_TRUE(pinned().isEmpty());
    EXPECT_EQ(outbox().size(), 1u);

    clock.advance(5);
    // With nothing pinned, the toggle pins all three members at the same time, with one entry each
    // carrying identical changes, and leaves "other" alone.
    repository.togglePinnedForConversation(u"o"_s);
    EXPECT_EQ(pinned(), (QStringList{u"copy1"_s, u"copy2"_s, u"o"_s}));
    ASSERT_EQ(outbox().size(), 4u);
    const QString stamp = uR"({"pinned":true,"updatedAt":%1})"_s.arg(clock.nowMs());
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(outbox()[i].changedFieldsJson, stamp);

    // setPinned only ever unpins.
    repository.setPinned(u"o"_s);
    EXPECT_TRUE(pinned().isEmpty());
    repository.setPinned(u"o"_s);
    EXPECT_TRUE(pinned().isEmpty());
}

TEST_F(ConversationWriteTest, PinPassesOverMembersBeingDeleted)
{
    ConversationsCompanion copy;
    copy.conflictGroupId = std::optional<QString>(u"o"_s);
    copy.conflictOriginConversationId = std::optional<QString>(u"o"_s);
    addTask(u"o"_s, u"p1"_s);
    addTask(u"doomed"_s, u"p1"_s, copy);
    addTask(u"hidden"_s, u"p1"_s, copy);
    // "doomed" has a pending delete mutation and "hidden" is marked pending delete; both count as
    // being deleted.
    PendingMutationsTable::insert(
        db(), PendingMutationsCompanion::insert(u"del"_s, SyncEntityType::conversation, u"doomed"_s,
                                                PendingMutationOperation::deleteEntity, u"{}"_s,
                                                999, 1, 1));
    markPendingDelete(SyncEntityType::conversation, u"hidden"_s);
    // A pending delete of the project does not hold the pin back.
    markPendingDelete(SyncEntityType::project, u"p1"_s);

    // Only the original is pinned: both copies are passed over, and the project's pending delete
    // does not stop the pin.
    repository.togglePinnedForConversation(u"o"_s);
    const auto pinnedRows = ConversationsTable::select(db(), u"pinned = 1"_s);
    ASSERT_EQ(pinnedRows.size(), 1u);
    EXPECT_EQ(pinnedRows.front().id, u"o"_s);
}

TEST_F(ConversationWriteTest, TouchWritesActivityAndRecordsOnRequest)
{
    addTask(u"c1"_s, u"p1"_s);
    // Without the flag, both timestamps take the given time and no entry is recorded.
    repository.touchConversation(u"c1"_s, false, 500);
    EXPECT_EQ(row(u"c1"_s).updatedAt, 500);
    EXPECT_EQ(row(u"c1"_s).lastActivityAt, 500);
    EXPECT_TRUE(outbox().empty());

    repository.touchConversation(u"c1"_s, true, 600);
    // With the flag, the touch records an entry with both times at 600; the later activity record
    // does not change the row's activity time, and the first entry still shows 600.
    repository.recordActivitySyncMutation(u"c1"_s, 700);
    EXPECT_EQ(row(u"c1"_s).lastActivityAt, 600);
    ASSERT_FALSE(outbox().empty());
    EXPECT_EQ(outbox().front().changedFieldsJson, uR"({"updatedAt":600,"lastActivityAt":600})"_s);
}

TEST_F(ConversationWriteTest, RefusedRecordRollsTheRowChangeBack)
{
    addTask(u"c1"_s, u"p1"_s);
    // While the library lock is held, recording the outbox entry is refused with
    // LocalLibraryWriteBlockedException.
    holdLibraryLock();
    EXPECT_THROW(repository.renameConversation(u"c1"_s, u"New"_s),
                 LocalLibraryWriteBlockedException);
    // The rename's row change is rolled back too, title and update time included, and the refused
    // create leaves only the original row.
    EXPECT_EQ(row(u"c1"_s).title, std::nullopt);
    EXPECT_EQ(row(u"c1"_s).updatedAt, 1);
    EXPECT_THROW(repository.createConversation(u"p1"_s, 3), LocalLibraryWriteBlockedException);
    EXPECT_EQ(count(u"conversations"_s), 1);
    EXPECT_TRUE(outbox().empty());
}

TEST_F(ConversationWriteTest, RefusingIdGeneratorWritesNothing)
{
    addTask(u"c1"_s, u"p1"_s);
    RefusingIdGenerator refusing;
    ConversationRepository applier(*database, refusing, clock);
    // Reads need no ids, so this repository still finds the row.
    EXPECT_EQ(applier.getById(u"c1"_s)->id, u"c1"_s);

    try {
        // The generator's own exception comes through the create call unchanged.
        applier.createConversation(u"p1"_s, 3);
        FAIL() << "created a task without an id";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Snapshot appliers do not generate ids.");
    }
    // Every recorded write needs an id for its outbox entry.
    EXPECT_THROW(applier.setPriority(u"c1"_s, 5), std::logic_error);
    EXPECT_EQ(row(u"c1"_s).priority, 3);
    EXPECT_EQ(count(u"conversations"_s), 1);
    EXPECT_TRUE(outbox().empty());
}

} // namespace
} // namespace vellora
