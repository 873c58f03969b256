/*
 * Tests the conversation repository's static readers and its watched queries against a project p1
 * named "Work". Rows go straight into the tables. The list order, scope cards, summaries and
 * single summary must then agree on derived values and ordering. Summaries carry the project name,
 * so they need the project row, while the list and scope cards do not. The last test counts stream
 * emissions to show that each stream emits again only when a value it shows actually changes.
 */
#include "infrastructure/repositories/conversation_repository.h"

#include "repository_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

class ConversationReadTest : public test::RepositoryTest
{
protected:
    ConversationReadTest() { addProject(u"p1"_s, u"Work"_s); }

    ConversationRepository repository{*database, idGenerator, clock};
};

TEST_F(ConversationReadTest, AbsentValuesAreFilledWhenRead)
{
    struct Case
    {
        std::optional<QString> title;
        QString derivedTitle;
    };
    // A null or empty title reads as "Untitled task", while a padded title is kept untrimmed, as
    // both the derived and the raw title.
    const Case cases[] = {
        {std::nullopt, u"Untitled task"_s},
        {u""_s, u"Untitled task"_s},
        {u"  Plan "_s, u"  Plan "_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.value_or(u"<null>"_s).toStdString());
        ConversationsCompanion extra;
        extra.title = c.title;
        // Null notes read back as an empty string, and a status left unset reads as "OPEN".
        extra.taskNotes = std::optional<QString>();
        addTask(u"c"_s, u"p1"_s, extra);

        const auto summary = ConversationRepository::readSummaryById(db(), u"c"_s);
        ASSERT_TRUE(summary.has_value());
        EXPECT_EQ(summary->derivedTitle, c.derivedTitle);
        EXPECT_EQ(summary->rawTitle, c.title);
        EXPECT_EQ(summary->taskNotes, u""_s);
        EXPECT_EQ(summary->status, u"OPEN"_s);
        EXPECT_EQ(summary->projectName, u"Work"_s);
        EXPECT_EQ(ConversationRepository::readListOrder(db()).front().derivedTitle, c.derivedTitle);
        EXPECT_EQ(ConversationRepository::readScopeCards(db()).front().derivedTitle,
                  c.derivedTitle);
        // Removing the row lets the next case reuse id "c" and keeps each reader's front() on the
        // current case.
        ConversationsTable::deleteWhere(db(), u"id = 'c'"_s);
    }
}

TEST_F(ConversationReadTest, RecordsCarryEveryColumn)
{
    ConversationsCompanion extra;
    extra.title = u"Fix"_s;
    extra.taskNotes = std::optional<QString>(u"notes"_s);
    extra.status = u"EXECUTING"_s;
    extra.previewText = u"preview"_s;
    extra.dialogCount = 4;
    extra.openDialogCount = 2;
    extra.pinned = true;
    extra.priority = 5;
    extra.completedAt = std::optional<qint64>(7);
    extra.conflictGroupId = std::optional<QString>(u"g"_s);
    extra.conflictOriginConversationId = std::optional<QString>(u"o"_s);
    extra.conflictSourceDeviceId = std::optional<QString>(u"dev"_s);
    extra.conflictSourceDeviceName = std::optional<QString>(u"Laptop"_s);
    extra.conflictCreatedAt = std::optional<qint64>(9);
    extra.conflictReason = std::optional<QString>(u"staleWrite"_s);
    ConversationsTable::insert(db(),
                               ConversationsCompanion::insert(u"c"_s, u"p1"_s, 2, 3, 4, extra));

    // The record is built by position, so its values must follow the field order of
    // ConversationListOrderRecord; the 2, 3 and 4 come straight from the insert arguments.
    ConversationListOrderRecord expected{u"c"_s,
                                         u"p1"_s,
                                         u"EXECUTING"_s,
                                         u"Fix"_s,
                                         u"notes"_s,
                                         u"preview"_s,
                                         2,
                                         3,
                                         4,
                                         7,
                                         true,
                                         5,
                                         2,
                                         4,
                                         u"g"_s,
                                         u"o"_s,
                                         u"dev"_s,
                                         u"Laptop"_s,
                                         9,
                                         u"staleWrite"_s};
    // Comparing against a one-element vector also checks that nothing else was read.
    EXPECT_EQ(ConversationRepository::readListOrder(db()),
              std::vector<ConversationListOrderRecord>{expected});

    const ConversationSummary summary = *ConversationRepository::readSummaryById(db(), u"c"_s);
    EXPECT_EQ(summary.rawTitle, u"Fix"_s);
    EXPECT_EQ(summary.projectName, u"Work"_s);
    EXPECT_EQ(summary.openDialogCount, 2);
    EXPECT_EQ(summary.conflictReason, u"staleWrite"_s);
}

TEST_F(ConversationReadTest, ListsComeInPackOrder)
{
    ConversationsCompanion pinned;
    pinned.pinned = true;
    ConversationsCompanion copy;
    copy.conflictGroupId = std::optional<QString>(u"orig"_s);
    copy.conflictOriginConversationId = std::optional<QString>(u"orig"_s);
    ConversationsCompanion urgent;
    urgent.priority = 5;
    addTask(u"orig"_s, u"p1"_s);
    addTask(u"late"_s, u"p1"_s, urgent);
    addTask(u"copy"_s, u"p1"_s, copy);
    addTask(u"top"_s, u"p1"_s, pinned);

    QStringList listIds, summaryIds;
    for (const auto& record : ConversationRepository::readListOrder(db()))
        listIds.append(record.id);
    for (const auto& summary : ConversationRepository::readSummaries(db()))
        summaryIds.append(summary.id);
    // The pinned task comes first; "late", with priority 5, comes ahead of "orig" though it was
    // added after it; and the conflict copy follows the task it names as its origin. The list
    // order and the summaries must agree.
    const QStringList expected{u"top"_s, u"late"_s, u"orig"_s, u"copy"_s};
    EXPECT_EQ(listIds, expected);
    EXPECT_EQ(summaryIds, expected);
}

TEST_F(ConversationReadTest, TaskWithoutProjectRowIsListedButHasNoSummary)
{
    addTask(u"c1"_s, u"p1"_s);
    // Foreign keys are off just long enough to insert a task whose project "gone" does not exist.
    db().executeScript(u"PRAGMA foreign_keys = OFF;"_s);
    addTask(u"orphan"_s, u"gone"_s);
    db().executeScript(u"PRAGMA foreign_keys = ON;"_s);

    EXPECT_EQ(ConversationRepository::readListOrder(db()).size(), 2u);
    EXPECT_EQ(ConversationRepository::readScopeCards(db()).size(), 2u);
    // The list and the scope cards still return the orphan, but summaries leave it out, both in
    // bulk and by id.
    ASSERT_EQ(ConversationRepository::readSummaries(db()).size(), 1u);
    EXPECT_FALSE(ConversationRepository::readSummaryById(db(), u"orphan"_s).has_value());
}

TEST_F(ConversationReadTest, LatestConversationAndProjectTaskIds)
{
    addProject(u"p2"_s);
    // The helper takes activity before update time, the reverse of the insert call's argument
    // order.
    auto addAt = [&](const QString& id, const QString& project, qint64 activity, qint64 updated) {
        ConversationsTable::insert(
            db(), ConversationsCompanion::insert(id, project, 1, updated, activity));
    };
    addAt(u"old"_s, u"p1"_s, 10, 10);
    addAt(u"tieLater"_s, u"p1"_s, 20, 30);
    // "tie" and "tieLater" share activity 20, so the later update time, 30, must break the tie.
    addAt(u"tie"_s, u"p1"_s, 20, 25);
    addAt(u"other"_s, u"p2"_s, 99, 99);
    markPendingDelete(SyncEntityType::conversation, u"other"_s);

    // The latest task is the one with the greatest activity, with ties going to the later update;
    // "other" would win overall on 99, but its pending delete hides it.
    EXPECT_EQ(repository.latestConversation(u"p1"_s)->id, u"tieLater"_s);
    // The hidden task of p2 is passed over.
    EXPECT_EQ(repository.latestConversation(std::nullopt)->id, u"tieLater"_s);
    EXPECT_FALSE(repository.latestConversation(u"none"_s).has_value());
    // Ids follow the same latest-first order, and the p2 list still returns "other", so this list
    // does not skip pending deletes.
    EXPECT_EQ(repository.listConversationIdsForProject(u"p1"_s),
              (QStringList{u"tieLater"_s, u"tie"_s, u"old"_s}));
    EXPECT_EQ(repository.listConversationIdsForProject(u"p2"_s), QStringList{u"other"_s});
}

TEST_F(ConversationReadTest, StreamsReemitOnlyWhenWhatTheyShowChanged)
{
    addTask(u"c1"_s, u"p1"_s);
    addDialog(u"d1"_s, u"c1"_s);
    auto list = repository.watchConversationListOrder();
    auto summary = repository.watchConversationSummaryById(u"c1"_s);
    QSignalSpy listEmits(list.get(), &sql::WorkerWatchedQueryBase::resultChanged);
    QSignalSpy summaryEmits(summary.get(), &sql::WatchedQueryBase::resultChanged);
    // The list stream computes on a worker, so its first result arrives as a signal; the wait
    // takes that emission, and it is included in the list count checked at the end.
    ASSERT_TRUE(listEmits.wait()); // the list answers from its worker

    // A prompt save that changes the task's preview, as the editor writes it: one transaction.
    db().transaction([&] {
        DialogsCompanion text;
        text.draftText = u"new text"_s;
        DialogsTable::update(db(), text, u"id = 'd1'"_s);
        ConversationsCompanion preview;
        preview.previewText = u"new text"_s;
        ConversationsTable::update(db(), preview, u"id = 'c1'"_s);
    });
    ASSERT_TRUE(listEmits.wait());
    EXPECT_EQ(list->value()->front().previewText, u"new text"_s);
    EXPECT_EQ(summaryEmits.count(), 1);

    // The same values written again, and a prompt write the task does not show.
    ConversationsCompanion same;
    same.previewText = u"new text"_s;
    ConversationsTable::update(db(), same, u"id = 'c1'"_s);
    DialogsCompanion text;
    text.draftText = u"other text"_s;
    DialogsTable::update(db(), text, u"id = 'd1'"_s);
    // Neither the repeated preview nor dialog text the task does not display changes a shown
    // value, so after settling the summary count is still 1.
    settle();
    EXPECT_EQ(summaryEmits.count(), 1);

    // A project rename reaches the summary, not the list; a task rename reaches both.
    ProjectsCompanion name;
    name.name = u"Renamed"_s;
    ProjectsTable::update(db(), name, u"id = 'p1'"_s);
    settle();
    // The project name is part of the summary only, so the summary emits while the list gets no
    // new emission.
    EXPECT_EQ(summaryEmits.count(), 2);
    EXPECT_EQ((*summary->value())->projectName, u"Renamed"_s);
    ConversationsCompanion title;
    title.title = std::optional<QString>(u"Plan"_s);
    ConversationsTable::update(db(), title, u"id = 'c1'"_s);
    ASSERT_TRUE(listEmits.wait());
    // The three list emissions are the first answer, the preview change and this title change; the
    // project rename and the repeated writes added none.
    EXPECT_EQ(listEmits.count(), 3);
    EXPECT_EQ(list->value()->front().derivedTitle, u"Plan"_s);
}

} // namespace
} // namespace vellora
