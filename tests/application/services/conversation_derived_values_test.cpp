/*
 * Tests two services over a test database. The first sets a task's status and completion time,
 * either from its prompts or directly, and records each stored change in the pending-mutation
 * outbox. The second keeps a task's preview text and prompt counts. The fixture inserts prompts
 * straight into the dialogs table and can mark them pending delete. It then reads back the
 * conversation row and its outbox entries, and uses drainChanges to show whether a call wrote
 * anything.
 */
#include "application/services/conversation_status_sync_service.h"
#include "application/services/conversation_summary_sync_service.h"

#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "infrastructure/repositories/local_sync_mutation_recorder.h"
#include "infrastructure/repositories/pending_mutation_repository.h"
#include "infrastructure/repositories/repository_test_support.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// One prompt row for addPrompts: its status, update time (1 by default), optional completion time,
// and whether it is marked pending delete.
struct PromptFixture
{
    PromptFixture(QString promptStatus, qint64 updated = 1,
                  std::optional<qint64> completed = std::nullopt, bool pending = false)
        : status(std::move(promptStatus))
        , updatedAt(updated)
        , completedAt(completed)
        , pendingDelete(pending)
    {}

    QString status;
    qint64 updatedAt;
    std::optional<qint64> completedAt;
    bool pendingDelete;
};

class ConversationDerivedValuesTest : public test::RepositoryTest
{
protected:
    // The recorder and the outbox each take their own StoreContext over the same database, so the
    // outbox reads what the status service recorded.
    ConversationDerivedValuesTest()
        : conversations(*database, idGenerator, clock)
        , dialogs(*database)
        , recorder(StoreContext(*database, clock), idGenerator)
        , status(conversations, *database, dialogs, recorder)
        , summary(*database)
        , outbox(StoreContext(*database, clock))
    {
        // Every task in these tests belongs to project p1.
        addProject(u"p1"_s);
    }

    void addPrompts(const QString& taskId, const std::vector<PromptFixture>& prompts)
    {
        int n = 0;
        for (const PromptFixture& prompt : prompts) {
            // Prompt ids are the task id plus -d1, -d2 and so on, counted from 1, so "t-d3" is a
            // task's third prompt.
            const QString id = taskId + u"-d"_s + QString::number(++n);
            DialogsCompanion extra;
            extra.status = prompt.status;
            extra.completedAt = prompt.completedAt;
            DialogsTable::insert(db(),
                                 DialogsCompanion::insert(id, taskId, 1, prompt.updatedAt, extra));
            if (prompt.pendingDelete)
                markPendingDelete(SyncEntityType::dialog, id);
        }
    }

    Conversation task(const QString& id) { return *conversations.getById(id); }

    std::vector<PendingMutation> entriesOf(const QString& taskId)
    {
        return outbox.listForEntity(SyncEntityType::conversation, taskId);
    }

    void addAttachment(const QString& id, const QString& dialogId, const QString& name)
    {
        // Each attachment is stored with a size of 1 and a storage path of attachments/ plus its
        // id.
        AttachmentsTable::insert(db(), AttachmentsCompanion::insert(id, dialogId, name, 1,
                                                                    u"attachments/"_s + id, 1, 1));
    }

    ConversationRepository conversations;
    DialogRepository dialogs;
    LocalSyncMutationRecorder recorder;
    ConversationStatusSyncService status;
    ConversationSummarySyncService summary;
    PendingMutationRepository outbox;
};

TEST_F(ConversationDerivedValuesTest, TaskStatusIsTheBestPromptStatusWithTheLatestCompletion)
{
    struct Case
    {
        const char* name;
        std::vector<PromptFixture> prompts;
        QString status;
        std::optional<qint64> completedAt;
        qint64 updatedAt;
    };
    // The ranking runs EXECUTING, OPEN, DRAFT, DONE, REJECTED, and the task's updatedAt becomes
    // its latest prompt's, as with 9 in the first case. In the DONE case, the prompt without a
    // completion time counts with its update time, 30, which beats the other's completion at 10.
    // The pending-deleted EXECUTING prompt is ignored, which leaves DONE with completion 5 and
    // update 6.
    const Case cases[] = {
        {"executing beats everything",
         {{u"DONE"_s, 5, 4}, {u"EXECUTING"_s, 3}, {u"OPEN"_s, 2}, {u"REJECTED"_s, 9}},
         u"EXECUTING"_s,
         std::nullopt,
         9},
        // A new task is stored as OPEN already: nothing to write, its times stay.
        {"open beats draft",
         {{u"DRAFT"_s, 2}, {u"OPEN"_s, 3}, {u"DONE"_s, 4, 4}},
         u"OPEN"_s,
         std::nullopt,
         1},
        {"draft beats done", {{u"DONE"_s, 2, 2}, {u"DRAFT"_s, 3}}, u"DRAFT"_s, std::nullopt, 3},
        {"done beats rejected, latest completion",
         {{u"DONE"_s, 50, 10}, {u"DONE"_s, 30}, {u"REJECTED"_s, 60}},
         u"DONE"_s,
         30,
         60},
        {"rejected alone", {{u"REJECTED"_s, 7}}, u"REJECTED"_s, std::nullopt, 7},
        {"a pending-deleted prompt does not count",
         {{u"EXECUTING"_s, 8, std::nullopt, true}, {u"DONE"_s, 6, 5}},
         u"DONE"_s,
         5,
         6},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own task, t1, t2 and so on, so prompts from different cases never
        // mix.
        const QString taskId = u"t"_s + QString::number(++n);
        addTask(taskId, u"p1"_s);
        addPrompts(taskId, c.prompts);
        EXPECT_EQ(status.syncFromDialogs(taskId), c.status) << c.name;
        const Conversation row = task(taskId);
        EXPECT_EQ(row.status, c.status) << c.name;
        EXPECT_EQ(row.completedAt, c.completedAt) << c.name;
        EXPECT_EQ(row.updatedAt, c.updatedAt) << c.name;
    }
}

TEST_F(ConversationDerivedValuesTest, AStoredStatusChangeIsRecordedAndAnEqualOneWritesNothing)
{
    addTask(u"t"_s, u"p1"_s);
    addPrompts(u"t"_s, {{u"DONE"_s, 20, 15}});
    ASSERT_EQ(status.syncFromDialogs(u"t"_s), u"DONE"_s);

    const auto entries = entriesOf(u"t"_s);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].operation, PendingMutationOperation::setDirectConversationStatus);
    // The recorded fields carry the new status with the prompt's update time, 20, and its
    // completion time, 15.
    EXPECT_EQ(
        nlohmann::ordered_json::parse(entries[0].changedFieldsJson.toStdString()),
        nlohmann::ordered_json::parse(R"({"status":"DONE","updatedAt":20,"completedAt":15})"));

    drainChanges();
    // Recomputing the same status writes nothing and records no second entry.
    EXPECT_EQ(status.syncFromDialogs(u"t"_s), u"DONE"_s);
    EXPECT_TRUE(drainChanges().isEmpty());
    EXPECT_EQ(entriesOf(u"t"_s).size(), 1u);
}

TEST_F(ConversationDerivedValuesTest, ATaskWithoutVisiblePromptsKeepsItsStatus)
{
    ConversationsCompanion stored;
    stored.status = u"DONE"_s;
    stored.completedAt = qint64(44);
    addTask(u"t"_s, u"p1"_s, stored);
    // The only prompt is pending delete, so there is no visible prompt and the stored DONE with
    // completion 44 stays unchanged.
    addPrompts(u"t"_s, {{u"OPEN"_s, 3, std::nullopt, true}});
    EXPECT_EQ(status.syncFromDialogs(u"t"_s), u"DONE"_s);
    EXPECT_EQ(task(u"t"_s).completedAt, 44);
    EXPECT_TRUE(entriesOf(u"t"_s).empty());
    // A task id that has no row gives std::nullopt.
    EXPECT_EQ(status.syncFromDialogs(u"missing"_s), std::nullopt);
}

TEST_F(ConversationDerivedValuesTest, DirectStatusDoneAlwaysTakesTheNewTimeOtherEqualStatusesNot)
{
    ConversationsCompanion stored;
    stored.status = u"DONE"_s;
    stored.completedAt = qint64(10);
    addTask(u"t"_s, u"p1"_s, stored);

    // Although the status stays DONE, the completion moves from 10 to 99 and one entry is
    // recorded.
    EXPECT_EQ(status.setDirectStatus(u"t"_s, u"DONE"_s, 99), u"DONE"_s);
    EXPECT_EQ(task(u"t"_s).completedAt, 99);
    EXPECT_EQ(entriesOf(u"t"_s).size(), 1u);

    // Leaving DONE clears the completion time.
    EXPECT_EQ(status.setDirectStatus(u"t"_s, u"OPEN"_s, 100), u"OPEN"_s);
    EXPECT_EQ(task(u"t"_s).completedAt, std::nullopt);
    drainChanges();
    // Setting OPEN again writes nothing, so updatedAt stays at 100, not 101.
    EXPECT_EQ(status.setDirectStatus(u"t"_s, u"OPEN"_s, 101), u"OPEN"_s);
    EXPECT_TRUE(drainChanges().isEmpty());
    EXPECT_EQ(task(u"t"_s).updatedAt, 100);

    // The lowercase "open" is rejected, as is a task id with no row; neither changes the stored
    // OPEN.
    EXPECT_EQ(status.setDirectStatus(u"t"_s, u"open"_s, 102), std::nullopt);
    EXPECT_EQ(status.setDirectStatus(u"missing"_s, u"OPEN"_s, 102), std::nullopt);
    EXPECT_EQ(task(u"t"_s).status, u"OPEN"_s);
}

TEST_F(ConversationDerivedValuesTest, SummaryTakesTheLatestCountedPromptAndCountsOpenOnes)
{
    struct Case
    {
        const char* name;
        QString draftText;
        QStringList attachmentNames;
        QString preview;
    };
    const Case cases[] = {
        {"trimmed text", u"  hello world  "_s, {}, u"hello world"_s},
        {"spaces only: attachment names", u"   "_s, {u"b.png"_s, u"a.pdf"_s}, u"a.pdf, b.png"_s},
        {"line breaks are not trimmed", u"\n\n"_s, {u"a.pdf"_s}, u"\n\n"_s},
        {"nothing", QString(), {}, QString()},
        {"cut to 160", QString(200, u'x'), {}, QString(160, u'x')},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString taskId = u"t"_s + QString::number(++n);
        addTask(taskId, u"p1"_s);
        // Three counted prompts, updated at 1, 2 and 3, two of them OPEN; the hidden prompt added
        // below must not change the counts of 3 and 2.
        addPrompts(taskId, {{u"OPEN"_s, 1}, {u"EXECUTING"_s, 2}, {u"OPEN"_s, 3}});
        // The latest counted prompt (updated at 3) supplies the preview; a later one is deleted.
        DialogsCompanion latest;
        latest.draftText = c.draftText;
        // The case's draft text goes onto the third prompt, the latest counted one.
        DialogsTable::update(db(), latest, u"id = ?"_s, QString(taskId + u"-d3"_s));
        int a = 0;
        for (const QString& name : c.attachmentNames)
            addAttachment(taskId + u"-a"_s + QString::number(++a), taskId + u"-d3"_s, name);
        // The hidden prompt is updated at 99, later than any counted one, and is marked pending
        // delete after its insert.
        DialogsCompanion hidden = DialogsCompanion::insert(taskId + u"-gone"_s, taskId, 1, 99);
        hidden.draftText = u"deleted"_s;
        hidden.status = u"OPEN"_s;
        DialogsTable::insert(db(), hidden);
        markPendingDelete(SyncEntityType::dialog, QString(taskId + u"-gone"_s));

        summary.syncForConversation(taskId);
        const Conversation row = task(taskId);
        // As the cases show, spaces are trimmed, whitespace-only text falls back to the attachment
        // names sorted and joined by ", ", and 200 characters are cut to 160 without a mark.
        EXPECT_EQ(row.previewText, c.preview) << c.name;
        EXPECT_EQ(row.dialogCount, 3) << c.name;
        EXPECT_EQ(row.openDialogCount, 2) << c.name;
    }
}

TEST_F(ConversationDerivedValuesTest, AnUnchangedSummaryWritesNothing)
{
    addTask(u"t"_s, u"p1"_s);
    addPrompts(u"t"_s, {{u"OPEN"_s, 1}});
    summary.syncForConversation(u"t"_s);
    drainChanges();
    // Both the repeated call and the call for a task id with no row must write nothing.
    summary.syncForConversation(u"t"_s);
    summary.syncForConversation(u"missing"_s);
    EXPECT_TRUE(drainChanges().isEmpty());
}

TEST_F(ConversationDerivedValuesTest, ASavedPromptsPreviewIsItsComparableTextCutWithAMark)
{
    addTask(u"t"_s, u"p1"_s);
    addPrompts(u"t"_s, {{u"OPEN"_s, 1}});

    // Here runs of whitespace are collapsed and the ends trimmed, so "  two\n\nlines  " becomes
    // "two lines".
    summary.syncPreviewForAutosavedDialog(u"t"_s, std::nullopt, u"t-d1"_s, u"  two\n\nlines  "_s);
    EXPECT_EQ(task(u"t"_s).previewText, u"two lines"_s);

    summary.syncPreviewForAutosavedDialog(u"t"_s, std::nullopt, u"t-d1"_s, QString(200, u'y'));
    // A 200-character text becomes 157 characters plus "...", 160 in all.
    EXPECT_EQ(task(u"t"_s).previewText, QString(157, u'y') + u"..."_s);

    addAttachment(u"a1"_s, u"t-d1"_s, u"shot.png"_s);
    summary.syncPreviewForAutosavedDialog(u"t"_s, std::nullopt, u"t-d1"_s, u" "_s);
    // Text that is only a space falls back to the prompt's attachment name.
    EXPECT_EQ(task(u"t"_s).previewText, u"shot.png"_s);
}

TEST_F(ConversationDerivedValuesTest, AnActivityTimeIsWrittenEvenWhenThePreviewIsUnchanged)
{
    addTask(u"t"_s, u"p1"_s);
    addPrompts(u"t"_s, {{u"OPEN"_s, 1}});
    summary.syncPreviewForAutosavedDialog(u"t"_s, std::nullopt, u"t-d1"_s, u"same"_s);
    drainChanges();

    summary.syncPreviewForAutosavedDialog(u"t"_s, std::nullopt, u"t-d1"_s, u"same"_s);
    EXPECT_TRUE(drainChanges().isEmpty());

    // An activity time of 777 is written to both updatedAt and lastActivityAt, while the preview
    // stays "same".
    summary.syncPreviewForAutosavedDialog(u"t"_s, 777, u"t-d1"_s, u"same"_s);
    const Conversation row = task(u"t"_s);
    EXPECT_EQ(row.updatedAt, 777);
    EXPECT_EQ(row.lastActivityAt, 777);
    EXPECT_EQ(row.previewText, u"same"_s);
}

} // namespace
} // namespace vellora
