/*
 * Tests of the conversation editor's autosave. Typing into the composer is stored in the prompt
 * row 400 ms after the last change, and each further keystroke restarts that wait. A checkpoint,
 * two seconds after the last save in these tests, records the edits in the sync outbox and has the
 * search index refreshed on the database worker. The fake clock fires these timers as it advances,
 * and settleWithWorker lets queued worker jobs finish. EditorAutosaveTest adds a logging editor
 * and helpers for a save made over text another device pulled. WorkerHold blocks the worker so
 * that jobs queued meanwhile wait. Other tests cover emptied prompts, reopen stamps, undo groups,
 * lifecycle boundaries, failed saves and a restore's lock.
 */
#include "application/services/editor_test_support.h"

#include "app/recording_log_sink.h"
#include "infrastructure/repositories/statement_log.h"

#include <QRegularExpression>
#include <QSignalSpy>

#include <functional>
#include <future>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using test::EditorTest;

// The stored draft compared with a text bound for it, as a check of a whole prompt does.
const QRegularExpression& draftComparison()
{
    // Anchored at the start, so only a query that binds a text to compare with draft_text counts;
    // an UPDATE with the same comparison in its WHERE clause does not match. Compiled once and
    // shared by every test that calls this.
    static const QRegularExpression comparison(uR"(^SELECT .*\bdraft_text = \?)"_s);
    return comparison;
}

// Adds a logging editor and helpers that run a save, the checkpoint and the pulled-text case on
// top of the shared editor fixture.
class EditorAutosaveTest : public EditorTest
{
protected:
    // The editor saves what is pending as it goes and may log then: it goes before its logger.
    ~EditorAutosaveTest() override { editor.reset(); }

    // The editor, logging into `log`.
    ConversationEditorService& makeLoggingEditor()
    {
        // Uses the same fakes and database as makeEditor, plus log.logger(). Assigning replaces
        // any editor made before; the new one is built before the old one is destroyed.
        editor = std::make_unique<ConversationEditorService>(ConversationEditorDependencies{
            attachments, storage, conversations, *database, dialogs, versions, dispatcher,
            idGenerator, purge, projects, search, snippets, tags, outbox, syncMeta, recorder, clock,
            log.logger()});
        return *editor;
    }

    // A new prompt of the task "c1" holding `text`, saved and indexed; its id.
    QString savedNewPrompt(const QString& text)
    {
        // Task "c1" has no prompt yet, so selecting it opens a new, unstored draft.
        makeEditor().selectConversation(u"c1"_s);
        // The draft already has its id before anything is stored, and its row is later written
        // under that id.
        const QString id = activeId();
        type(text);
        // The 400 ms autosave delay after the last keystroke: this makes the first save, which
        // creates the row and writes its index entry with it.
        clock.advance(400);
        settleWithWorker();
        return id;
    }

    // Lets the checkpoint after the last save record the edits in the outbox.
    void runTheCheckpoint()
    {
        // Counted from the last save, as the checkpoint timer is; settling then lets the index job
        // it queued finish.
        clock.advance(ConversationEditorService::checkpointDelayMs);
        settleWithWorker();
    }

    // The edits of "d1" recorded in the outbox keep the server row version they were typed on
    // (7, as the prompt was stored), not the one another device's text brought since.
    void expectTheEditsKeepTheirRowVersion()
    {
        runTheCheckpoint();
        const std::vector<PendingMutation> entries = entriesOf(SyncEntityType::dialog, u"d1"_s);
        ASSERT_FALSE(entries.empty());
        // 8 is the version writeAsPulled gives the pulled text, so an entry carrying it would fail
        // here.
        EXPECT_EQ(entries.back().baseRowVersion, std::optional<qint64>(7));
    }

    // Another device's text lands on "d1" before the editor has heard of it, and `typed` is
    // saved over it: that save compares the stored draft (a statement in `window`), the
    // editor's `saved` text is stored, and its edits keep their row version.
    void expectASaveOverAPulledTextLooks(test::StatementLog& window, const QString& typed,
                                         const QString& saved)
    {
        // The third argument is the pulled row version, one past the 7 the prompt was stored with.
        writeAsPulled(u"d1"_s, u"pulled text"_s, 8);
        type(typed);
        clock.advance(400);
        // take() hands over what was logged since the last take, so a caller's window only counts
        // the statements of this save.
        EXPECT_FALSE(window.take().filter(draftComparison()).isEmpty());
        // The editor's text wins over the pulled one: for example, " four" typed after "stored
        // text one two three" stores "stored text one two three four", not "pulled text four".
        EXPECT_EQ(dialog(u"d1"_s)->draftText, saved);
        expectTheEditsKeepTheirRowVersion();
    }

    // Records the entries tests read back; only an editor built by makeLoggingEditor writes here.
    test::RecordingLogger log;
};

// Keeps the database worker busy from its making until release() (or its end): the jobs queued
// meanwhile wait behind it, as behind a long sync page.
class WorkerHold
{
public:
    // m_release is declared before m_busy, so it already exists when this initializer takes its
    // future. The shared_future makes the lambda copyable, and the queued job blocks on it until
    // the promise is set.
    explicit WorkerHold(sql::Database& database)
        : m_busy(database.runOnWorker(
              [held = m_release.get_future().share()](sql::Connection&) { held.wait(); }))
    {}
    // Releasing here means a test that ends early, or stops at a failed assertion, does not leave
    // the worker blocked.
    ~WorkerHold() { release(); }
    WorkerHold(const WorkerHold&) = delete;
    WorkerHold& operator=(const WorkerHold&) = delete;

    void release()
    {
        // std::exchange returns the old flag, so set_value runs once; a second set_value on a
        // std::promise would throw.
        if (!std::exchange(m_released, true))
            m_release.set_value();
        // Blocks until the hold job has returned. After the first call the job is already
        // finished, so later calls return at once.
        m_busy.waitForFinished();
    }

private:
    // Set by release(); the job queued on the worker waits for it.
    std::promise<void> m_release;
    bool m_released = false;
    // The future of the hold job, which release() waits on.
    QFuture<void> m_busy;
};

TEST_F(EditorAutosaveTest, ThePromptRowIsWrittenFourHundredMillisecondsAfterTheLastChange)
{
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    ASSERT_TRUE(service.editorContext());
    const QString id = activeId();

    type(u"he"_s);
    // 300 ms is short of 400, so nothing is stored yet.
    clock.advance(300);
    type(u"llo"_s); // restarts the 400 ms
    // 699 ms have passed since the first keystroke, but only 399 since "llo", so the restarted
    // timer has not fired.
    clock.advance(399);
    // A new prompt has no row until its first save.
    EXPECT_FALSE(dialog(id));
    EXPECT_TRUE(service.editorContext()->hasUnsavedChanges);

    // 400 ms after "llo": the save runs now.
    clock.advance(1);
    const auto row = dialog(id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->draftText, u"hello"_s);
    // A newly created prompt is stored open.
    EXPECT_EQ(row->status, u"OPEN"_s);
    EXPECT_TRUE(service.editorContext()->isPersisted);
    EXPECT_FALSE(service.editorContext()->hasUnsavedChanges);
    const Conversation task = *conversations.getById(u"c1"_s);
    // The task's prompt count and preview are updated together with the row.
    EXPECT_EQ(task.dialogCount, 1);
    EXPECT_EQ(task.previewText, u"hello"_s);
}

TEST_F(EditorAutosaveTest, IndexAndOutboxFollowTwoSecondsAfterTheLastSave)
{
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    const QString id = activeId();
    type(u"first"_s);
    clock.advance(400); // created: the index entry is written with the row
    EXPECT_EQ(indexRowsFor(id), 1);
    // The first save writes only the row and the index; the outbox gets nothing until the
    // checkpoint.
    EXPECT_TRUE(entriesOf(SyncEntityType::dialog, id).empty());

    type(u" second"_s);
    clock.advance(400); // a later save: index and checkpoint wait 2 s
    // At 1999 ms after the second save, the checkpoint is 1 ms away, so the index still holds the
    // first text.
    clock.advance(1999);
    EXPECT_TRUE(entriesOf(SyncEntityType::dialog, id).empty());
    EXPECT_EQ(indexedBody(id), u"first"_s);

    clock.advance(1);
    settleWithWorker(); // the index entry is written there
    const auto entries = entriesOf(SyncEntityType::dialog, id);
    // A single create carrying the latest text: nothing was recorded at the first save, so the
    // checkpoint sends the prompt whole.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].operation, PendingMutationOperation::create);
    const auto fields = fieldsOf(entries[0]);
    EXPECT_EQ(fields["draftText"], "first second");
    EXPECT_EQ(fields["conversationId"], "c1");
    // The create carries the whole prompt, unset times as null.
    EXPECT_EQ(entries[0].changedFieldsJson.toStdString(),
              R"({"conversationId":"c1","status":"OPEN","draftText":"first second",)"
              R"("sortOrder":1,"createdAt":1700000000400,"updatedAt":1700000000800,)"
              R"("completedAt":null,"reopenedAt":null})");
    EXPECT_EQ(indexedBody(id), u"first second"_s);
}

TEST_F(EditorAutosaveTest, TheIndexEntryOfASaveIsWrittenOnTheWorkerNotTheWindowsThread)
{
    const QString id = savedNewPrompt(u"first"_s);
    // Any statement that names the full-text table counts as an index write.
    static const QRegularExpression indexStatement(uR"(\bdialog_fts\b)"_s);

    // Opened after the first save, so only statements of the later save are counted.
    test::StatementLog window(db());
    type(u" second"_s);
    // One advance covers the save and then the index refresh delay.
    clock.advance(400 + ConversationEditorService::indexRefreshDelayMs);
    settleWithWorker();
    const QStringList indexStatements = window.take().filter(indexStatement);
    // The log sees no index statement, yet the body below shows the index was written, so the
    // write happened off this thread.
    EXPECT_TRUE(indexStatements.isEmpty()) << indexStatements.join(u'\n').toStdString();
    EXPECT_EQ(indexedBody(id), u"first second"_s);
}

TEST_F(EditorAutosaveTest, IndexEntriesStillOnTheirWayAreWrittenBeforeTheEditorCloses)
{
    const QString id = savedNewPrompt(u"first"_s);

    // The worker is busy elsewhere: the refresh waits behind that job when the editor closes.
    WorkerHold worker(*database);
    type(u" second"_s);
    // The refresh delay has passed, so the refresh job now waits behind the hold.
    clock.advance(400 + ConversationEditorService::indexRefreshDelayMs);
    // " third" is typed but not yet saved when the editor is destroyed.
    type(u" third"_s);
    editor.reset();
    // Closing saves the pending text and writes the index here, before the held worker runs
    // anything.
    EXPECT_EQ(indexedBody(id), u"first second third"_s);

    worker.release();
    settleWithWorker();
    // The queued refresh runs after the release and leaves the closing write in place.
    EXPECT_EQ(indexedBody(id), u"first second third"_s);
}

TEST_F(EditorAutosaveTest, AClosingWindowWritesTheIndexOnceWhateverTheEditorDoesAfter)
{
    const QString id = savedNewPrompt(u"first"_s);
    WorkerHold worker(*database);
    type(u" second"_s);
    clock.advance(400 + ConversationEditorService::indexRefreshDelayMs);

    static const QRegularExpression indexStatement(uR"(\bdialog_fts\b)"_s);
    test::StatementLog window(db());
    // Detaching writes the index entry on this thread at once, instead of waiting for the busy
    // worker.
    editor->didChangeAppLifecycleState(AppLifecycleState::detached);
    EXPECT_FALSE(window.take().filter(indexStatement).isEmpty());
    editor.reset();
    const QStringList again = window.take().filter(indexStatement);
    // Destroying the editor after detaching writes no second index entry.
    EXPECT_TRUE(again.isEmpty()) << again.join(u'\n').toStdString();
    EXPECT_EQ(indexedBody(id), u"first second"_s);

    worker.release();
    settleWithWorker();
    EXPECT_EQ(indexedBody(id), u"first second"_s);
}

TEST_F(EditorAutosaveTest, SavesOfAStoredPromptDoNotReadItsTextBack)
{
    addServerKnownDialog(u"d1"_s, u"c1"_s, u"stored text"_s);
    auto& service = makeEditor();
    service.openDialogForEditing(u"d1"_s);
    // Matches any query that reads the quoted draft_text column of the dialogs table.
    static const QRegularExpression textRead(uR"(^SELECT .*"draft_text".* FROM "dialogs")"_s);

    test::StatementLog statements(db());
    // Two saves of a stored prompt, each after its own 400 ms.
    for (const QString& typed : {u" one"_s, u" two"_s}) {
        type(typed);
        clock.advance(400);
    }
    const QStringList textReads = statements.take().filter(textRead);
    EXPECT_TRUE(textReads.isEmpty()) << textReads.join(u'\n').toStdString();
    EXPECT_EQ(dialog(u"d1"_s)->draftText, u"stored text one two"_s);
    EXPECT_FALSE(service.composerSaveState() == ComposerSaveState::pending);
}

TEST_F(EditorAutosaveTest, SavesOfALargePromptConvertOnlyTheTypedTextForTheDatabase)
{
    QString large;
    // More than 200000 UTF-16 units, mixing characters that take two, three and four bytes in
    // UTF-8, so that converting the whole text would show in the counter.
    while (large.size() < 200'000)
        large += u"A line of a long prompt, with é and ✓ and 😀.\n"_s;
    addServerKnownDialog(u"d1"_s, u"c1"_s, large);
    auto& service = makeEditor();
    service.openDialogForEditing(u"d1"_s);
    // Lets the opening's worker reads finish before the measured saves.
    settleWithWorker();
    type(u" one"_s);
    // The first save after opening is left out of the measurement.
    clock.advance(400);

    const qsizetype converted = db().largeTextUnitsConverted();
    for (const QString& typed : {u" two"_s, u" three"_s}) {
        type(typed);
        clock.advance(400);
    }
    // " two" and " three" are 4 and 6 units, 10 in all, which fits under 16. Converting the stored
    // text would count more than 200000.
    EXPECT_LE(db().largeTextUnitsConverted() - converted, 16);
    EXPECT_EQ(dialog(u"d1"_s)->draftText, large + u" one two three"_s);
    EXPECT_EQ(service.composerSaveState(), ComposerSaveState::saved);
}

TEST_F(EditorAutosaveTest, TheOpenPromptIsFollowedWithoutReadingItsTextOnTheWindowsThread)
{
    addServerKnownDialog(u"d1"_s, u"c1"_s, u"stored text"_s);
    auto& service = makeEditor();
    service.openDialogForEditing(u"d1"_s);
    settleWithWorker();
    // The draft read as a column; the save's own check compares it inside SQLite.
    static const QRegularExpression textRead(uR"(^SELECT (?!draft_text = \?).*\bdraft_text\b)"_s);

    test::StatementLog window(db());
    type(u" one"_s);
    clock.advance(400);
    settleWithWorker();
    const QStringList textReads = window.take().filter(textRead);
    EXPECT_TRUE(textReads.isEmpty()) << textReads.join(u'\n').toStdString();
    // The composer holds the saved text without the editor having read the row back.
    EXPECT_EQ(service.composer().text(), u"stored text one"_s);
    EXPECT_EQ(service.composerSaveState(), ComposerSaveState::saved);

    // Once the outbox holds the edits, another writer's text still reaches the composer, and
    // typing goes on from it.
    runTheCheckpoint();
    // Version 8 follows the 7 stored with the prompt; the pulled text reaches the composer through
    // the worker, hence the settle.
    writeAsPulled(u"d1"_s, u"pulled text"_s, 8);
    settleWithWorker();
    EXPECT_EQ(service.composer().text(), u"pulled text"_s);
    type(u"!"_s);
    clock.advance(400);
    settleWithWorker();
    // Typing continues from the pulled text, and the save stores that combined text.
    EXPECT_EQ(dialog(u"d1"_s)->draftText, u"pulled text!"_s);
    EXPECT_EQ(service.composer().text(), u"pulled text!"_s);
}

TEST_F(EditorAutosaveTest, ASaveOverItsOwnLastSaveSendsNoTextToCompareYetMeetsAnotherWriter)
{
    addServerKnownDialog(u"d1"_s, u"c1"_s, u"stored text"_s);
    auto& service = makeEditor();
    service.openDialogForEditing(u"d1"_s);
    settleWithWorker();
    type(u" one"_s);
    clock.advance(400);
    // The first save after opening happens before the window starts logging.
    settleWithWorker();

    test::StatementLog window(db());
    // Each later save follows the editor's own previous one.
    for (const QString& typed : {u" two"_s, u" three"_s}) {
        type(typed);
        clock.advance(400);
        settleWithWorker();
    }
    const QStringList comparisons = window.take().filter(draftComparison());
    // None of these saves sends a stored draft to compare.
    EXPECT_TRUE(comparisons.isEmpty()) << comparisons.join(u'\n').toStdString();
    EXPECT_EQ(dialog(u"d1"_s)->draftText, u"stored text one two three"_s);

    // Another device's text lands before the editor has heard of it: the next save looks.
    runTheCheckpoint();
    expectASaveOverAPulledTextLooks(window, u" four"_s, u"stored text one two three four"_s);
}

TEST_F(EditorAutosaveTest, TheFirstSaveAfterOpeningSendsNoTextToCompareYetMeetsAWriterSince)
{
    struct Case
    {
        const char* name;
        // Each case makes "d1" the active prompt in its own way.
        std::function<void(ConversationEditorService&)> open;
    };
    const Case cases[] = {
        {"opened for editing",
         [](auto& service) {
             service.openDialogForEditing(u"d1"_s);
         }},
        {"its task selected",
         [](auto& service) {
             // "d1" is the only prompt of "c1", so selecting the task makes it active.
             service.selectConversation(u"c1"_s);
         }},
        // The prompt's history is kept from the first visit, its stored text read then.
        {"its task selected again",
         [](auto& service) {
             service.selectConversation(u"c1"_s);
             service.selectConversation(u"c2"_s);
             service.selectConversation(u"c1"_s);
         }},
    };
    // Needed only by the third case, which leaves for "c2" and comes back.
    addTask(u"c2"_s, u"p1"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the prompts and the outbox, so each case starts from the same stored "d1".
        DialogsTable::deleteWhere(db(), u"1 = 1"_s);
        db().execute(u"DELETE FROM pending_mutations"_s,
                     {sql::deletedFrom(PendingMutationsTable::tableId)});
        addServerKnownDialog(u"d1"_s, u"c1"_s, u"stored text"_s);
        // Replaces the previous case's editor.
        auto& service = makeEditor();
        c.open(service);
        ASSERT_EQ(activeId(), u"d1"_s);
        // Lets the worker finish what opening queued before the window starts logging.
        settleWithWorker();

        test::StatementLog window(db());
        type(u" one"_s);
        clock.advance(400);
        const QStringList comparisons = window.take().filter(draftComparison());
        // The first save after opening sends no stored text to compare.
        EXPECT_TRUE(comparisons.isEmpty()) << comparisons.join(u'\n').toStdString();
        EXPECT_EQ(dialog(u"d1"_s)->draftText, u"stored text one"_s);

        // Opened again, and another device's text lands before the first save: that save looks.
        runTheCheckpoint();
        // A fresh editor, as after a restart, opened the same way; its first save is the one that
        // must meet the pulled text.
        c.open(makeEditor());
        expectASaveOverAPulledTextLooks(window, u" two"_s, u"stored text one two"_s);
    }
}

TEST_F(EditorAutosaveTest, ASaveInsideATransactionThatRewroteTheRowMeetsThatText)
{
    addServerKnownDialog(u"d1"_s, u"c1"_s, u"stored text"_s);
    auto& service = makeEditor();
    service.openDialogForEditing(u"d1"_s);
    type(u" one"_s);
    clock.advance(400);

    // The pull is not committed when the save runs in its transaction: the row's stamp is still
    // the one of the editor's own last save, yet the row holds the pulled text.
    db().transaction([&] {
        writeAsPulled(u"d1"_s, u"pulled text"_s, 8);
        type(u" two"_s);
        // Saves at once, inside the same uncommitted transaction as the pull.
        service.flush();
    });
    // The save still finds the pulled text and stores the editor's text over it.
    EXPECT_EQ(dialog(u"d1"_s)->draftText, u"stored text one two"_s);
    expectTheEditsKeepTheirRowVersion();
}

TEST_F(EditorAutosaveTest, TheCheckpointSendsTheTextAsStoredEvenWithALoneSurrogate)
{
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    const QString id = activeId();
    // Half of a pair, as a paste cut in the middle of an emoji leaves it.
    const QString text = u"cut "_s + QChar(0xD83D) + u" here"_s;
    type(text);
    clock.advance(400);
    type(u"!"_s);
    // The save of "!", then the two seconds to the checkpoint.
    clock.advance(400 + 2000);
    ASSERT_EQ(dialog(id)->draftText, text + u"!"_s);
    const auto entries = entriesOf(SyncEntityType::dialog, id);
    ASSERT_EQ(entries.size(), 1u);
    // The payload's JSON string decodes back to the same units, lone half included.
    EXPECT_EQ(textOfJsonString(fieldsOf(entries[0])["draftText"]), text + u"!"_s);

    // Typed on: the entry is merged with the same text, not taken for a different one.
    type(u"?"_s);
    clock.advance(400 + 2000);
    const auto merged = entriesOf(SyncEntityType::dialog, id);
    // Still one entry: the new text is merged into it rather than added as a second entry.
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(textOfJsonString(fieldsOf(merged[0])["draftText"]), text + u"!?"_s);
}

TEST_F(EditorAutosaveTest, WithSyncOffSavesRecordNoPromptEntries)
{
    // Built with sync off.
    auto& service = makeEditor(false);
    service.selectConversation(u"c1"_s);
    const QString id = activeId();
    type(u"offline"_s);
    clock.advance(400);
    type(u" more"_s);
    // Far past the checkpoint delay, yet no prompt entry appears.
    clock.advance(5000);
    EXPECT_EQ(dialog(id)->draftText, u"offline more"_s);
    EXPECT_TRUE(entriesOf(SyncEntityType::dialog, id).empty());
    // With sync off, no checkpoint timer is left waiting.
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(EditorAutosaveTest, MovingOnlyTheCaretNeitherMarksUnsavedNorStartsTheTimer)
{
    auto& service = makeEditor();
    // Added after the editor is made and before the task is selected, so selecting finds it.
    addServerKnownDialog(u"d1"_s, u"c1"_s, u"stored text"_s);
    service.selectConversation(u"c1"_s);
    ASSERT_EQ(activeId(), u"d1"_s);
    service.moveComposerCaretTo(3);
    service.selectComposerTextRange(5, 2);
    // The selection is kept exactly as set while it fits the text.
    EXPECT_EQ(service.composer().selection(), (TextSelection{5, 2}));
    EXPECT_FALSE(service.editorContext()->hasUnsavedChanges);
    EXPECT_EQ(clock.activeTimerCount(), 0);

    // Both values are clamped to the 11 units of "stored text": 50 becomes 11, and -3 becomes 0.
    service.selectComposerTextRange(50, -3);
    EXPECT_EQ(service.composer().selection(), (TextSelection{11, 0}));
}

TEST_F(EditorAutosaveTest, AWhitespaceDraftIsNeverStoredAndEndsCleanAndUnpersisted)
{
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    const QString id = activeId();
    // Spaces, a newline and a tab only.
    type(u"  \n\t "_s);
    clock.advance(400);
    // No row is created for whitespace-only text.
    EXPECT_FALSE(dialog(id));
    EXPECT_FALSE(service.editorContext()->hasUnsavedChanges);
    EXPECT_FALSE(service.editorContext()->isPersisted);
}

TEST_F(EditorAutosaveTest, AnEmptiedPromptTheServerNeverSawIsPurgedAndTypingStoresItAgain)
{
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    const QString id = activeId();
    type(u"draft"_s);
    clock.advance(400);
    clock.advance(2000); // its create is in the outbox
    ASSERT_EQ(entriesOf(SyncEntityType::dialog, id).size(), 1u);

    // An empty text replaces the stored "draft".
    replaceText(QString());
    clock.advance(400);
    EXPECT_FALSE(dialog(id));
    // The row and its pending create are both dropped, since the server never saw the prompt.
    EXPECT_TRUE(entriesOf(SyncEntityType::dialog, id).empty());
    EXPECT_FALSE(service.editorContext()->isPersisted);
    // The task's prompt count goes back with the row.
    EXPECT_EQ(conversations.getById(u"c1"_s)->dialogCount, 0);

    type(u"again"_s);
    clock.advance(400);
    // Typing again stores the prompt under the same id.
    EXPECT_EQ(activeId(), id);
    EXPECT_EQ(dialog(id)->draftText, u"again"_s);
}

TEST_F(EditorAutosaveTest, AnEmptiedPromptTheServerKnowsIsDeletedThroughTheOutbox)
{
    auto& service = makeEditor();
    addServerKnownDialog(u"d1"_s, u"c1"_s, u"known"_s);
    service.selectConversation(u"c1"_s);
    ASSERT_EQ(activeId(), u"d1"_s);

    // Whitespace only counts as emptied here as well.
    replaceText(u"   "_s);
    clock.advance(400);
    const auto entries = entriesOf(SyncEntityType::dialog, u"d1"_s);
    ASSERT_EQ(entries.size(), 1u);
    // A prompt the server knows is deleted through an outbox entry rather than purged.
    EXPECT_EQ(entries[0].operation, PendingMutationOperation::deleteEntity);
    // Hidden from the task's list, while the row stays until the server confirms the delete.
    EXPECT_TRUE(dialogs.listVisibleDialogsForConversation(u"c1"_s).empty());

    // The deleted row waits for the server; new typing becomes a new prompt.
    type(u"fresh"_s);
    clock.advance(400);
    // Typing after the delete makes a new prompt with its own id.
    EXPECT_NE(activeId(), u"d1"_s);
    // The new prompt starts from the composer's text, the three spaces included.
    EXPECT_EQ(dialog(activeId())->draftText, u"   fresh"_s);
    // The deleted row keeps its last stored text.
    EXPECT_EQ(dialog(u"d1"_s)->draftText, u"known"_s);
}

TEST_F(EditorAutosaveTest, EmptyingAPromptWithASavedVersionStoresTheEmptyText)
{
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    const QString id = activeId();
    type(u"versioned"_s);
    // A saved version makes the empty text worth keeping.
    service.saveVersion();
    replaceText(QString());
    clock.advance(400);
    ASSERT_TRUE(dialog(id));
    // The row is kept with an empty text instead of being purged.
    EXPECT_EQ(dialog(id)->draftText, QString());
}

TEST_F(EditorAutosaveTest, EditingADonePromptWritesTheReopenTimeOnlyForRealTextChanges)
{
    DialogsCompanion done;
    done.status = u"DONE"_s;
    done.draftText = u"finished   work"_s;
    // A done prompt with a completion time of 5.
    done.completedAt = std::optional<qint64>(5);
    addDialog(u"d1"_s, u"c1"_s, done);
    auto& service = makeEditor();
    service.openDialogForEditing(u"d1"_s);
    ASSERT_EQ(service.editorContext()->mode, EditorMode::editExistingDialog);

    // "finished   work" and "finished work  " differ only in white space.
    replaceText(u"finished work  "_s); // white space only
    clock.advance(400);
    EXPECT_EQ(dialog(u"d1"_s)->reopenedAt, std::nullopt);
    // Nothing about completion changes for a white-space edit.
    EXPECT_EQ(dialog(u"d1"_s)->completedAt, 5);

    clock.advance(1000);
    type(u"!"_s);
    clock.advance(400);
    // A real change stamps reopenedAt with the clock's current time.
    EXPECT_EQ(dialog(u"d1"_s)->reopenedAt, clock.nowMs());
    // The prompt stays done; only the reopen time records the edit.
    EXPECT_EQ(dialog(u"d1"_s)->status, u"DONE"_s);
}

TEST_F(EditorAutosaveTest, APromptReCreatedFromADoneContextIsStoredDone)
{
    DialogsCompanion done;
    done.status = u"DONE"_s;
    done.draftText = u"x"_s;
    addDialog(u"d1"_s, u"c1"_s, done);
    auto& service = makeEditor();
    service.openDialogForEditing(u"d1"_s);
    replaceText(QString());
    clock.advance(400);
    // Not server-known, so emptying purges the row.
    ASSERT_FALSE(dialog(u"d1"_s));
    type(u"back"_s);
    clock.advance(400);
    // Created again under the same id, the prompt keeps the done status of the context it was
    // opened in.
    EXPECT_EQ(dialog(u"d1"_s)->status, u"DONE"_s);
}

TEST_F(EditorAutosaveTest, TheActivityBumpMovesTheTaskOnceAfterSelection)
{
    auto& service = makeEditor();
    // Turns on the activity bump for autosaves.
    service.setBumpAutosaveActivity(true);
    addServerKnownDialog(u"d1"_s, u"c1"_s, u"text"_s);
    service.selectConversation(u"c1"_s);
    QSignalSpy reveals(&service, &ConversationEditorService::conversationRevealRequested);

    type(u"1"_s);
    clock.advance(400);
    const qint64 firstSave = clock.nowMs();
    // The task's activity lands 1 ms past the clock's time at the first save.
    EXPECT_EQ(conversations.getById(u"c1"_s)->lastActivityAt, firstSave + 1);
    ASSERT_EQ(reveals.count(), 1);
    // The reveal's sequence and activity time follow that first bump.
    EXPECT_EQ(service.conversationRevealSignal()->sequence, 1);
    EXPECT_EQ(service.conversationRevealSignal()->activityAt, firstSave + 1);

    type(u"2"_s);
    clock.advance(400);
    EXPECT_EQ(conversations.getById(u"c1"_s)->lastActivityAt, firstSave + 1);
    // A second save in the same visit moves nothing and reveals nothing.
    EXPECT_EQ(reveals.count(), 1);

    service.setBumpAutosaveActivity(false);
    service.selectConversation(u"c1"_s);
    type(u"3"_s);
    clock.advance(400);
    // With the bump off, a fresh selection does not move the task either.
    EXPECT_EQ(conversations.getById(u"c1"_s)->lastActivityAt, firstSave + 1);
}

// Task lists order by the last activity: plain autosaves keep that order stable (unless the
// activity bump is on); a saved version is work on the task and moves it.
TEST_F(EditorAutosaveTest, AutosavesLeaveTheTasksActivityAndASavedVersionMovesIt)
{
    auto& service = makeEditor();
    addServerKnownDialog(u"d1"_s, u"c1"_s, u"text"_s);
    service.selectConversation(u"c1"_s);
    const qint64 before = conversations.getById(u"c1"_s)->lastActivityAt;

    // Time passes, so any move would change the activity value.
    clock.advance(1000);
    type(u" more"_s);
    clock.advance(400);
    ASSERT_EQ(dialog(u"d1"_s)->draftText, u"text more"_s);
    // A plain autosave leaves the activity where it was.
    EXPECT_EQ(conversations.getById(u"c1"_s)->lastActivityAt, before);

    clock.advance(1000);
    service.saveVersion();
    // Saving a version sets the activity to the current time.
    EXPECT_EQ(conversations.getById(u"c1"_s)->lastActivityAt, clock.nowMs());
}

TEST_F(EditorAutosaveTest, AFlushAskedForDuringAPassReturnsAndTheRunningFlushWritesIt)
{
    auto& service = makeEditor();
    service.setBumpAutosaveActivity(true);
    service.selectConversation(u"c1"_s);
    const QString id = activeId();
    // The reveal signal goes out in the middle of the first save: a view typing and flushing
    // from there meets the running pass.
    bool innerFlushReturned = false;
    QString storedWhenInnerReturned;
    // With the bump on, the first save emits the reveal signal, so this lambda runs in the middle
    // of that save.
    QObject::connect(&service, &ConversationEditorService::conversationRevealRequested, &service,
                     [&] {
                         type(u" and more"_s);
                         service.flush();
                         innerFlushReturned = true;
                         // At that point the row is not stored yet, so the inner flush returned
                         // without writing it.
                         storedWhenInnerReturned = dialog(id) ? dialog(id)->draftText : u"<none>"_s;
                     });
    type(u"start"_s);
    // Saves "start" at once, with no need for the timer.
    service.flush();
    EXPECT_TRUE(innerFlushReturned);
    EXPECT_EQ(storedWhenInnerReturned, u"<none>"_s);
    // The running pass stores the text typed from inside it.
    EXPECT_EQ(dialog(id)->draftText, u"start and more"_s);
    EXPECT_FALSE(service.editorContext()->hasUnsavedChanges);
}

TEST_F(EditorAutosaveTest, UndoStepsFollowHalfSecondGroupsAndReachTheAutosave)
{
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    const QString id = activeId();
    type(u"a"_s);
    // 100 ms apart, "a" and "b" fall in one half-second group.
    clock.advance(100);
    type(u"b"_s);
    EXPECT_FALSE(service.canUndoComposer()); // the first typing into an empty draft
    // 600 ms is past the half second, so "c" starts a new step.
    clock.advance(600);
    type(u"c"_s);
    ASSERT_TRUE(service.canUndoComposer());
    service.undoComposer();
    EXPECT_EQ(service.composer().text(), u"ab"_s);
    // Only one step exists, because the first group typed into an empty draft is not undoable.
    EXPECT_FALSE(service.canUndoComposer());
    clock.advance(400);
    // The undone text is what the next autosave stores.
    EXPECT_EQ(dialog(id)->draftText, u"ab"_s);
    service.redoComposer();
    clock.advance(400);
    // Redo also restarts the autosave, which stores "abc".
    EXPECT_EQ(dialog(id)->draftText, u"abc"_s);
}

TEST_F(EditorAutosaveTest, ASnippetInsertionIsItsOwnUndoStep)
{
    // A snippet whose text is "SNIPPET", not marked for new tasks.
    const QString snippetId =
        snippets.saveSnippet(u"SNIPPET"_s, std::nullopt, false, std::nullopt, u"title"_s);
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    type(u"word"_s);
    service.insertSnippet(snippetId);
    // After text, a snippet goes in after a blank line.
    EXPECT_EQ(service.composer().text(), u"word\n\nSNIPPET"_s);
    service.undoComposer();
    // One undo removes the whole insertion.
    EXPECT_EQ(service.composer().text(), u"word"_s);

    replaceText(u"  "_s);
    service.insertSnippet(snippetId);
    // After whitespace-only text, no separator is added: the snippet follows the spaces directly.
    EXPECT_EQ(service.composer().text(), u"  SNIPPET"_s);
}

TEST_F(EditorAutosaveTest, ReturningToAPromptShowsTextAnotherWriterStoredMeanwhile)
{
    struct Case
    {
        const char* name;
        QString typedBeforeLeaving;
    };
    // One case leaves the prompt untouched, the other leaves it after typing " two".
    for (const Case& c : {Case{"only viewed", QString()}, Case{"edited and saved", u" two"_s}}) {
        SCOPED_TRACE(c.name);
        DialogsTable::deleteWhere(db(), u"1 = 1"_s);
        db().execute(u"DELETE FROM pending_mutations"_s,
                     {sql::deletedFrom(PendingMutationsTable::tableId)});
        // "c2" survives between cases, since only the prompts and the outbox are cleared.
        if (!conversations.getById(u"c2"_s))
            addTask(u"c2"_s, u"p1"_s);
        addServerKnownDialog(u"d1"_s, u"c1"_s, u"one"_s);
        auto& service = makeEditor();
        service.selectConversation(u"c1"_s);
        type(c.typedBeforeLeaving);
        service.selectConversation(u"c2"_s); // saves what was typed
        ASSERT_EQ(dialog(u"d1"_s)->draftText, u"one"_s + c.typedBeforeLeaving);
        const auto entriesBefore = entriesOf(SyncEntityType::dialog, u"d1"_s);
        DialogsCompanion elsewhere;
        elsewhere.draftText = u"changed elsewhere"_s;
        // Writes the row directly, as another writer would, without going through the editor.
        DialogsTable::update(db(), elsewhere, u"id = ?"_s, QStringLiteral("d1"));

        service.selectConversation(u"c1"_s);
        EXPECT_EQ(service.composer().text(), u"changed elsewhere"_s);
        // The stored text is shown as it is, with nothing unsaved.
        EXPECT_FALSE(service.editorContext()->hasUnsavedChanges);
        clock.advance(400 + 2000);
        EXPECT_EQ(dialog(u"d1"_s)->draftText, u"changed elsewhere"_s);
        // The editor records nothing in the outbox for text it did not type.
        EXPECT_EQ(entriesOf(SyncEntityType::dialog, u"d1"_s).size(), entriesBefore.size());

        // Typing goes on from the stored text; the replaced text is one step back.
        type(u"!"_s);
        clock.advance(400);
        EXPECT_EQ(dialog(u"d1"_s)->draftText, u"changed elsewhere!"_s);
        service.undoComposer();
        // Two undos: one takes back "!", the next takes back the replacement by the other writer's
        // text.
        service.undoComposer();
        EXPECT_EQ(service.composer().text(), u"one"_s + c.typedBeforeLeaving);
    }
}

TEST_F(EditorAutosaveTest, ANewTaskDraftIsSeededWithTheMarkedSnippets)
{
    auto& service = makeEditor();
    // The third argument starts a new-task draft.
    service.selectConversation(u"c1"_s, std::nullopt, true);
    // With no marked snippets, the draft starts empty.
    EXPECT_EQ(service.composer().text(), QString());

    // Marked snippets with sort orders 1 and 2.
    snippets.saveSnippet(u"  first  "_s, std::nullopt, true, 1, u"a"_s);
    snippets.saveSnippet(u"second"_s, std::nullopt, true, 2, u"b"_s);
    service.selectConversation(u"c1"_s, std::nullopt, true);
    // Each snippet is trimmed and they are joined by newlines after a leading blank line: "  first
    // " becomes "first", giving "\n\nfirst\nsecond".
    EXPECT_EQ(service.composer().text(), u"\n\nfirst\nsecond"_s);
    // The caret sits at the start, before the blank line.
    EXPECT_EQ(service.composer().selection(), TextSelection::collapsed(0));
    type(u"x"_s);
    // Typing into the seeded text is undoable, unlike the first typing into an empty draft.
    EXPECT_TRUE(service.canUndoComposer());
}

// A lifecycle state, and whether that state stores the pending text.
struct LifecycleCase
{
    AppLifecycleState state;
    bool flushes;
};

// Runs the lifecycle test once for each LifecycleCase below.
class EditorLifecycleTest : public EditorTest, public testing::WithParamInterface<LifecycleCase>
{};

TEST_P(EditorLifecycleTest, BoundariesFlushCheckpointAndRefreshAtOnceThenWakeTheSync)
{
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    const QString id = activeId();
    type(u"stored"_s);
    clock.advance(400);
    // Left unsaved, so the boundary decides whether it is stored.
    type(u" pending"_s);

    service.didChangeAppLifecycleState(GetParam().state);
    // The sync is woken in every state, resumed included.
    EXPECT_EQ(dispatcher.flushes, 1);
    if (!GetParam().flushes) {
        // When the app resumes, nothing is saved early.
        EXPECT_EQ(dialog(id)->draftText, u"stored"_s);
        return;
    }
    EXPECT_EQ(dialog(id)->draftText, u"stored pending"_s);
    const auto entries = entriesOf(SyncEntityType::dialog, id);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(fieldsOf(entries[0])["draftText"], "stored pending");
    // The index entry is handed to the worker at once; written here when the window closes.
    if (GetParam().state != AppLifecycleState::detached)
        settleWithWorker();
    EXPECT_EQ(indexedBody(id), u"stored pending"_s);
    // Everything was done at the boundary, so no timer is left waiting.
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

// Resumed is the one state that stores nothing.
INSTANTIATE_TEST_SUITE_P(States, EditorLifecycleTest,
                         testing::Values(LifecycleCase{AppLifecycleState::inactive, true},
                                         LifecycleCase{AppLifecycleState::hidden, true},
                                         LifecycleCase{AppLifecycleState::paused, true},
                                         LifecycleCase{AppLifecycleState::detached, true},
                                         LifecycleCase{AppLifecycleState::resumed, false}));

TEST_F(EditorAutosaveTest, TheSaveStateFollowsTheSaveNotTheKeystrokes)
{
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    // Nothing is typed yet, so there is nothing pending.
    EXPECT_EQ(service.composerSaveState(), ComposerSaveState::saved);
    QSignalSpy notified(&service, &ConversationEditorService::changed);

    type(u"a"_s);
    type(u"b"_s);
    clock.advance(200);
    type(u"c"_s);
    // The state turns pending at the first keystroke, not at the save.
    EXPECT_EQ(service.composerSaveState(), ComposerSaveState::pending);
    EXPECT_EQ(notified.count(), 1); // once for the run of typing
    clock.advance(399);
    EXPECT_EQ(service.composerSaveState(), ComposerSaveState::pending);
    clock.advance(1);
    EXPECT_EQ(service.composerSaveState(), ComposerSaveState::saved);
    // The save adds the second notification.
    EXPECT_EQ(notified.count(), 2);

    // A later save of a stored prompt settles the unsaved flag alone, and says so.
    type(u"d"_s);
    clock.advance(400);
    EXPECT_EQ(service.composerSaveState(), ComposerSaveState::saved);
    // Two more notifications: one for the run of typing and one for the save.
    EXPECT_EQ(notified.count(), 4);
}

TEST_F(EditorAutosaveTest, AFailedSaveStaysReadableUntilASaveSucceeds)
{
    makeLoggingEditor();
    editor->selectConversation(u"c1"_s);
    const QString id = activeId();
    type(u"first"_s);
    clock.advance(400);
    QSignalSpy notified(editor.get(), &ConversationEditorService::changed);

    // Makes every write fail while reads still work.
    db().executeScript(u"PRAGMA query_only = ON"_s);
    type(u" second"_s);
    clock.advance(400);
    EXPECT_EQ(editor->composerSaveState(), ComposerSaveState::failed);
    EXPECT_EQ(notified.count(), 2); // unsaved, then failed
    EXPECT_EQ(dialog(id)->draftText, u"first"_s);
    // The failure is logged once.
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].message, u"conversation editor autosave failed"_s);

    // Typing on does not hide the failure; neither does another failed save.
    type(u" third"_s);
    clock.advance(400);
    EXPECT_EQ(editor->composerSaveState(), ComposerSaveState::failed);
    // No notification follows: the state was already failed.
    EXPECT_EQ(notified.count(), 2);

    db().executeScript(u"PRAGMA query_only = OFF"_s);
    type(u"!"_s);
    clock.advance(399);
    // Typing alone leaves the failure in place until a save succeeds.
    EXPECT_EQ(editor->composerSaveState(), ComposerSaveState::failed);
    clock.advance(1);
    EXPECT_EQ(editor->composerSaveState(), ComposerSaveState::saved);
    EXPECT_EQ(notified.count(), 3);
    // The successful save stores all the text typed since the last good save.
    EXPECT_EQ(dialog(id)->draftText, u"first second third!"_s);
}

TEST_F(EditorAutosaveTest, WhileARestoreHoldsTheLibraryTheComposerKeepsItsTextUnsaved)
{
    makeLoggingEditor();
    editor->selectConversation(u"c1"_s);
    const QString stored = activeId();
    type(u"first"_s);
    // 400 ms for the save plus 2000 ms for the checkpoint.
    clock.advance(2400); // stored and handed to the outbox
    const auto entriesBefore = entriesOf(SyncEntityType::dialog, stored);

    // The save of a stored prompt, the creation of a new one and the removal of an emptied one
    // are all refused: the restore's baseline must be what the library holds until it ends.
    holdLibraryLock();
    type(u" second"_s);
    clock.advance(400);
    EXPECT_EQ(editor->composerSaveState(), ComposerSaveState::failed);
    EXPECT_EQ(dialog(stored)->draftText, u"first"_s);
    ASSERT_EQ(log.entries().size(), 1u);
    ASSERT_TRUE(log.entries()[0].error);
    EXPECT_EQ(log.entries()[0].error->toText(),
              u"local library writes are blocked while restore_reset is active."_s);
    replaceText(QString());
    clock.advance(400);
    // Removing the emptied prompt is refused as well; the row keeps "first".
    EXPECT_EQ(dialog(stored)->draftText, u"first"_s);
    clock.advance(2000);
    // The refused saves add nothing to the outbox.
    EXPECT_EQ(entriesOf(SyncEntityType::dialog, stored).size(), entriesBefore.size());

    // Creating a new prompt is refused by throwing.
    EXPECT_ANY_THROW(editor->startNewDialogInSelectedConversation());
    EXPECT_EQ(activeId(), stored); // the emptied prompt stays open, unsaved

    // Once the restore let go, the next save stores what the composer holds and sends it.
    db().executeScript(u"DELETE FROM local_library_operation_locks"_s);
    type(u"after"_s);
    clock.advance(400);
    EXPECT_EQ(editor->composerSaveState(), ComposerSaveState::saved);
    // The composer was emptied, so typing "after" makes the stored text exactly "after".
    EXPECT_EQ(dialog(stored)->draftText, u"after"_s);
    clock.advance(2000);
    const auto entries = entriesOf(SyncEntityType::dialog, stored);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(fieldsOf(entries.back())["draftText"], "after");

    editor->startNewDialogInSelectedConversation();
    // Locked again after the new draft opened, so its creation is the save that gets refused.
    holdLibraryLock();
    const QString fresh = activeId();
    type(u"new prompt"_s);
    clock.advance(400);
    // No row is created for the new draft.
    EXPECT_FALSE(dialog(fresh));
    EXPECT_EQ(editor->composerSaveState(), ComposerSaveState::failed);
}

TEST_F(EditorAutosaveTest, ANavigationSaveThatFailsIsReadableToo)
{
    addTask(u"c2"_s, u"p1"_s);
    auto& service = makeEditor();
    service.selectConversation(u"c1"_s);
    type(u"kept"_s);
    db().executeScript(u"PRAGMA query_only = ON"_s);
    // Leaving the task tries to save at once; the refused write throws out of the selection.
    EXPECT_ANY_THROW(service.selectConversation(u"c2"_s));
    EXPECT_EQ(service.composerSaveState(), ComposerSaveState::failed);
    db().executeScript(u"PRAGMA query_only = OFF"_s);
    service.flush();
    // A later flush with writes allowed stores the text and clears the failure.
    EXPECT_EQ(service.composerSaveState(), ComposerSaveState::saved);
}

TEST_F(EditorAutosaveTest, ALifecycleFailureIsLoggedAndTheServiceGoesOn)
{
    makeLoggingEditor();
    // Every wake of the sync now throws.
    dispatcher.onFlush = [] {
        throw std::runtime_error("sync broke");
    };
    editor->selectConversation(u"c1"_s);
    type(u"kept"_s);

    editor->didChangeAppLifecycleState(AppLifecycleState::paused);
    // The pending text is still stored although the sync wake failed.
    EXPECT_EQ(dialog(activeId())->draftText, u"kept"_s);
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, u"conversation editor lifecycle task failed"_s);
    EXPECT_EQ(entries[0].category, u"sync"_s);
    EXPECT_EQ(entries[0].level, AppLogLevel::warning);
    EXPECT_EQ(detailsToJson(entries[0].details),
              uR"({"task":"flush_editor_state_for_lifecycle_boundary","disposed":false})"_s);
    ASSERT_TRUE(entries[0].error);
}

TEST_F(EditorAutosaveTest, BadInputIsStoredAndReadBackUnchanged)
{
    QString surrogates = u"a"_s;
    // Each lone half of a pair stays in the text unchanged.
    surrogates.append(QChar(0xD800)); // a high surrogate without its pair
    surrogates.append(u"b"_s);
    surrogates.append(QChar(0xDC00)); // a low one alone
    // 10 units: "nul", the NUL character and "inside", so the text continues past the NUL.
    const QString withNul = QString::fromUtf16(u"nul\u0000inside", 10);
    // Past a mebibyte, so a cut at any smaller buffer shows; every save, outbox payload and
    // read-back costs in proportion to the length.
    const QString large = QString(1024 * 1024, u'x') + u"end"_s;

    for (const QString& text : {surrogates, withNul, large}) {
        auto& service = makeEditor();
        // Each text gets its own fresh prompt in "c1".
        service.startNewDialogInSelectedConversation();
        service.selectConversation(u"c1"_s);
        service.startNewDialogInSelectedConversation();
        const QString id = activeId();
        type(u"before "_s);
        clock.advance(400);
        type(text);
        clock.advance(400);
        const auto row = dialog(id);
        ASSERT_TRUE(row);
        const QString expected = u"before "_s + text;
        // The length is checked first, so a cut text shows as a length mismatch.
        EXPECT_EQ(row->draftText.size(), expected.size());
        // A plain comparison, so a failure prints no mebibyte-long value.
        EXPECT_TRUE(row->draftText == expected);
        // And back through a fresh editor, as after a restart.
        makeEditor().openDialogForEditing(id);
        EXPECT_TRUE(editor->composer().text() == expected);
    }
}

} // namespace
} // namespace vellora
