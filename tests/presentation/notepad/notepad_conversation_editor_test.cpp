/*
 * Tests for NotepadConversationEditor on top of test::EditorTest, over task c1 with five prompts
 * whose stored texts are read on a database worker. view() builds the editor view once, with hooks
 * that record status menus and failures. settleTurns() alternates event processing with waits on
 * the worker until queued reads and their results have been handled. The tests cover where the
 * active prompt opens, focus kept across a late list, per-prompt scroll offsets, pulled changes,
 * that saves read on the worker, read-only behaviour, status menus, load failures, new prompts,
 * caret reports and switching tasks. NotepadEditorFindTest adds find-in-view through
 * WorkspaceQuickSearchService: the shown scope, highlights, and revealing a match.
 */
#include "presentation/screens/notepad_mode/notepad_conversation_editor.h"

#include "application/services/editor_test_support.h"
#include "application/services/workspace_quick_search_service.h"
#include "core/utils/text_editing_controller.h"
#include "infrastructure/repositories/statement_log.h"
#include "presentation/notepad/notepad_quick_search.h"
#include "presentation/screens/notepad_mode/notepad_timeline_rows.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/composer_text_editor.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

QString manyLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << u"line %1"_s.arg(i + 1);
    return lines.join(u'\n');
}

// Task c1 with prompts d1 … d5 in that order, d3 open in the editing service.
class NotepadConversationEditorTest : public test::EditorTest
{
protected:
    NotepadConversationEditorTest()
    {
        // sortOrder i fixes the order d1 to d5. Only d1 and d3 hold long texts; the others hold
        // "prompt i".
        for (int i = 1; i <= 5; ++i) {
            DialogsCompanion extra;
            extra.sortOrder = i;
            extra.draftText = i == 1 || i == 3 ? manyLines(300) : u"prompt %1"_s.arg(i);
            addDialog(u"d%1"_s.arg(i), u"c1"_s, extra);
        }
        // The editing service is initialized before c1 and d3 are selected, so the view opens with
        // d3 already in the composer.
        makeEditor(false);
        editor->initialize();
        editor->selectConversation(u"c1"_s, u"d3"_s);
    }

    // Lets the queued steps run and the worker answer (the task's prompts are read there).
    void settleTurns()
    {
        // The empty worker job returns only after the jobs queued before it. Six rounds let a
        // chain of event, then read, then event run to its end.
        for (int i = 0; i < 6; ++i) {
            QApplication::processEvents();
            database->runOnWorker([](sql::Connection&) {}).waitForFinished();
        }
        QApplication::processEvents();
    }

    NotepadConversationEditor& view(bool readOnly = false)
    {
        // Built on first use only, so the readOnly argument takes effect only on the first call of
        // a test.
        if (!m_view) {
            m_view =
                std::make_unique<NotepadConversationEditor>(*editor, dialogs, quickSearch, clock);
            m_view->setTheme(AppThemeCatalog::of(AppThemeId::lumen).theme);
            // Records the status the menu opened with, and answers at once only when a test has
            // set chooseStatus.
            m_view->setStatusMenu([this](QWidget&, const QPoint&, const QString& current,
                                         std::function<void(const QString&)> onChosen) {
                menusOpened << current;
                if (chooseStatus)
                    onChosen(*chooseStatus);
            });
            m_view->setFailureReporter([this](const QString& what) { failures << what; });
            NotepadConversationEditorInputs inputs;
            inputs.conversationId = u"c1"_s;
            inputs.composer = &editor->composer();
            inputs.readOnly = readOnly;
            // A read-only view is pinned to d3.
            if (readOnly)
                inputs.readOnlyDialogId = u"d3"_s;
            m_view->setInputs(inputs);
            m_view->resize(700, 400);
            m_view->show();
            // Settles so that the worker's list of prompts is shown before any test inspects the
            // view.
            settleTurns();
        }
        return *m_view;
    }

    NotepadCollapsedDialogRow* row(const QString& id)
    {
        return view().findChild<NotepadCollapsedDialogRow*>(u"notepadCollapsedDialog-"_s + id);
    }

    // The vertical scroll bar of the active prompt's text field.
    QScrollBar& fieldScroll() { return *view().activeEntry()->textField()->verticalScrollBar(); }

    WorkspaceQuickSearchService quickSearch;
    std::unique_ptr<NotepadConversationEditor> m_view;
    QStringList menusOpened;
    std::optional<QString> chooseStatus;
    QStringList failures;
};

TEST_F(NotepadConversationEditorTest, TheActivePromptIsAtTheTopInTheFirstFrame)
{
    NotepadConversationEditor& editorView = view();
    EXPECT_EQ(editorView.activeDialogId(), u"d3"_s);
    // The offset of 34 fits two collapsed rows of 17 px above d3; d2's row height is checked
    // below.
    EXPECT_EQ(editorView.timelineView()->scrollOffset(), 34);
    NotepadActiveDialogEntry* active = editorView.activeEntry();
    ASSERT_NE(active, nullptr);
    // The active entry starts at the viewport's top and is exactly as tall as the viewport.
    EXPECT_EQ(active->mapTo(editorView.timelineView()->viewport(), QPoint()).y(), 0);
    EXPECT_EQ(active->header()->objectName(), u"notepadActiveDialogHeader-d3"_s);
    EXPECT_EQ(active->header()->accessibleName(), u"Prompt 3"_s);
    EXPECT_EQ(active->height(), editorView.timelineView()->viewport()->height());

    // Scrolling the timeline to 0 brings the collapsed rows above d3 into view.
    editorView.timelineView()->jumpTo(0);
    settleTurns();
    ASSERT_NE(row(u"d1"_s), nullptr);
    EXPECT_TRUE(row(u"d1"_s)->isVisible());
    EXPECT_EQ(row(u"d2"_s)->height(), 17);
}

// The tab's cached list may hold the open prompt at another place than the task's list read
// on the worker: when that arrives, the open prompt moves to its row and keeps the keyboard, so
// a key typed right after opening notepad mode is not lost.
TEST_F(NotepadConversationEditorTest, TheTextFieldKeepsTheKeyboardWhenTheTasksPromptsArrive)
{
    // The worker answers only once the field has the keyboard.
    QSemaphore workerGate;
    // Blocks the worker until released, so the task's list read queues behind this job and cannot
    // arrive before the field has focus.
    QFuture<void> held =
        database->runOnWorker([&workerGate](sql::Connection&) { workerGate.acquire(); });
    NotepadConversationEditor editorView(*editor, dialogs, quickSearch, clock);
    editorView.setTheme(AppThemeCatalog::of(AppThemeId::lumen).theme);
    NotepadConversationEditorInputs inputs;
    inputs.conversationId = u"c1"_s;
    inputs.composer = &editor->composer();
    // The cached list holds only d3, so the first layout puts it at offset 0.
    DialogListItem cached;
    cached.dialog = *dialog(u"d3"_s);
    inputs.initialItems = {cached};
    editorView.setInputs(inputs);
    editorView.resize(700, 400);
    editorView.show();
    editorView.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editorView));
    editorView.focusTextField();
    ASSERT_NE(editorView.activeEntry(), nullptr);
    ASSERT_TRUE(editorView.activeEntry()->textField()->hasFocus());
    ASSERT_EQ(editorView.timelineView()->scrollOffset(), 0) << "the cached list holds one prompt";

    workerGate.release();
    held.waitForFinished();
    settleTurns();

    // Once the worker's five-prompt list arrives, d3 moves down to its row, but focus stays in the
    // same field.
    ASSERT_GT(editorView.timelineView()->scrollOffset(), 0) << "d3 is the third of five now";
    ComposerTextEditor* field = editorView.activeEntry()->textField();
    EXPECT_EQ(QApplication::focusWidget(), field);
    // The selection is not at 0 yet, so Ctrl+Home landing at 0 proves that the key reached the
    // field.
    ASSERT_NE(editor->composer().selection(), TextSelection::collapsed(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(editor->composer().selection(), TextSelection::collapsed(0));
}

TEST_F(NotepadConversationEditorTest, ClickingARowOpensItsPromptAndEachKeepsItsOffset)
{
    view();
    // d3's field is scrolled to 120 before leaving it. d1, opened for the first time, scrolls to
    // its caret at the end; switching back and forth then restores 120 and 40.
    fieldScroll().setValue(120);
    view().timelineView()->jumpTo(0);
    settleTurns();
    QTest::mouseClick(row(u"d1"_s), Qt::LeftButton);
    settleTurns();
    EXPECT_EQ(activeId(), u"d1"_s);
    EXPECT_EQ(view().activeDialogId(), u"d1"_s);
    EXPECT_EQ(view().timelineView()->scrollOffset(), 0);
    EXPECT_EQ(fieldScroll().value(), fieldScroll().maximum())
        << "opened for the first time: its caret (at the end) shows";

    fieldScroll().setValue(40);
    view().openDialog(u"d3"_s);
    settleTurns();
    EXPECT_EQ(fieldScroll().value(), 120);
    view().openDialog(u"d1"_s);
    settleTurns();
    EXPECT_EQ(fieldScroll().value(), 40);
}

TEST_F(NotepadConversationEditorTest, APulledChangeOfTheActivePromptShowsUnlessItHoldsEdits)
{
    const auto field = [this] {
        return view().activeEntry()->textField();
    };
    // A pulled text for d3 replaces an untouched field. After typing, a later pull is not shown,
    // and flush() stores the typed text.
    writeAsPulled(u"d3"_s, u"Text from the other device"_s, 8);
    settleTurns();
    EXPECT_EQ(field()->toPlainText(), u"Text from the other device"_s);

    field()->setFocus();
    field()->moveCursor(QTextCursor::End);
    QTest::keyClicks(field(), u" and mine"_s);
    writeAsPulled(u"d3"_s, u"A later text from the other device"_s, 9);
    settleTurns();
    EXPECT_EQ(field()->toPlainText(), u"Text from the other device and mine"_s);
    editor->flush();
    EXPECT_EQ(dialog(u"d3"_s)->draftText, u"Text from the other device and mine"_s);
}

TEST_F(NotepadConversationEditorTest, ASaveReadsTheTasksPromptsOnTheWorkerAlone)
{
    std::optional<std::vector<DialogListItem>> delivered;
    QObject::connect(&view(), &NotepadConversationEditor::dialogItemsChanged,
                     [&delivered](const std::vector<DialogListItem>& items) { delivered = items; });
    // One log per connection, so each read can be attributed to the window's thread or to the
    // worker.
    test::StatementLog window(db());
    test::StatementLog worker(*database);
    type(u" more"_s);
    clock.advance(ConversationEditorService::autosaveDelayMs);
    settleTurns();

    // The list holds every prompt's whole text: read on the window's thread after each save, a
    // prompt of megabytes stalls the window.
    static const QRegularExpression wholeRows(uR"(^SELECT d\.\*)"_s);
    EXPECT_EQ(window.take().filter(wholeRows), QStringList());
    EXPECT_FALSE(worker.take().filter(wholeRows).isEmpty());
    ASSERT_TRUE(delivered.has_value());
    // Finds d3 in the delivered list by dialog id, to see that the saved text reached the list.
    const auto saved = std::ranges::find(*delivered, u"d3"_s,
                                         [](const DialogListItem& item) { return item.dialog.id; });
    ASSERT_NE(saved, delivered->end());
    EXPECT_TRUE(saved->dialog.draftText.endsWith(u" more"_s));
}

TEST_F(NotepadConversationEditorTest, AnOpeningRowSpinsAndIgnoresClicks)
{
    // A stand-alone row in its opening state. Left and right clicks emit neither signal, and an
    // empty draft previews as "Empty prompt".
    NotepadCollapsedDialogRow openingRow(clock);
    DialogListItem item;
    item.dialog.id = u"d9"_s;
    item.dialog.status = u"OPEN"_s;
    openingRow.show(item, true, true, Qt::blue, AppThemeCatalog::of(AppThemeId::lumen).theme);
    openingRow.resize(300, 17);
    QSignalSpy opens(&openingRow, &NotepadCollapsedDialogRow::openRequested);
    QSignalSpy menus(&openingRow, &NotepadCollapsedDialogRow::statusMenuRequested);
    QTest::mouseClick(&openingRow, Qt::LeftButton);
    QTest::mouseClick(&openingRow, Qt::RightButton);
    EXPECT_EQ(opens.size(), 0);
    EXPECT_EQ(menus.size(), 0);
    EXPECT_EQ(openingRow.previewText(), u"Empty prompt"_s);
}

TEST_F(NotepadConversationEditorTest, AReadOnlyEditorChangesNothing)
{
    // Read-only: with chooseStatus set, clicks on d1 and right-clicks on a row or header still
    // open nothing, show no menu and change no status.
    view(true);
    chooseStatus = u"DONE"_s;
    EXPECT_TRUE(view().activeEntry()->textField()->isReadOnly());
    view().timelineView()->jumpTo(0);
    settleTurns();
    QTest::mouseClick(row(u"d1"_s), Qt::LeftButton);
    QTest::mouseClick(row(u"d1"_s), Qt::RightButton);
    QTest::mouseClick(view().activeEntry()->header(), Qt::RightButton);
    settleTurns();
    EXPECT_EQ(view().activeDialogId(), u"d3"_s);
    EXPECT_EQ(activeId(), u"d3"_s);
    EXPECT_TRUE(menusOpened.isEmpty());
    EXPECT_EQ(dialog(u"d1"_s)->status, u"OPEN"_s);
}

// The header menu opens with the current status, OPEN. Choosing REJECTED also stores the text
// typed just before.
TEST_F(NotepadConversationEditorTest, TheHeaderStatusMenuSavesTheTextThenSetsTheStatus)
{
    view();
    type(u"\nunsaved"_s);
    chooseStatus = u"REJECTED"_s;
    QTest::mouseClick(view().activeEntry()->header(), Qt::RightButton);
    settleTurns();
    EXPECT_EQ(menusOpened, QStringList{u"OPEN"_s});
    EXPECT_EQ(dialog(u"d3"_s)->status, u"REJECTED"_s);
    EXPECT_TRUE(dialog(u"d3"_s)->draftText.endsWith(u"unsaved"_s));
}

// A row's menu changes that prompt's status while d3 stays open.
TEST_F(NotepadConversationEditorTest, ARowStatusMenuSetsThatPromptsStatus)
{
    view();
    view().timelineView()->jumpTo(0);
    settleTurns();
    chooseStatus = u"DONE"_s;
    QTest::mouseClick(row(u"d2"_s), Qt::RightButton);
    settleTurns();
    EXPECT_EQ(dialog(u"d2"_s)->status, u"DONE"_s);
    EXPECT_EQ(activeId(), u"d3"_s);
}

TEST_F(NotepadConversationEditorTest, FailuresAreReportedAndShown)
{
    view();
    // Without the prompts table neither opening a prompt nor reading the list can work.
    db().executeScript(u"DROP TABLE dialogs"_s, {sql::wroteTo(DialogsTable::tableId)});
    view().openDialog(u"d1"_s);
    settleTurns();
    EXPECT_EQ(failures, QStringList{u"Unable to open the prompt."_s});
    EXPECT_FALSE(view().openingDialogId());
    EXPECT_EQ(view().activeDialogId(), u"d3"_s);
    EXPECT_TRUE(view().showsLoadFailure());
    EXPECT_TRUE(view().findChild<QLabel*>()->isVisible());
}

TEST_F(NotepadConversationEditorTest, ANewPromptGetsItsEntryAtTheEnd)
{
    view();
    editor->startNewDialogInSelectedConversation();
    settleTurns();
    // The new prompt is appended as the sixth entry, index 5, named "Prompt 6" and OPEN.
    ASSERT_EQ(view().timeline().entries.size(), 6u);
    EXPECT_EQ(view().timeline().activeIndex, 5);
    EXPECT_EQ(view().activeEntry()->header()->accessibleName(), u"Prompt 6"_s);
    EXPECT_EQ(view().timeline().statusOf(5), u"OPEN"_s);
}

TEST_F(NotepadConversationEditorTest, TheCaretIsReportedAfterTheTurn)
{
    QSignalSpy carets(&view(), &NotepadConversationEditor::caretPositionChanged);
    editor->composer().moveCaretTo(editor->composer().text().indexOf(u"line 12"_s) + 4);
    ASSERT_FALSE(carets.isEmpty());
    EXPECT_EQ(carets.last().at(0).value<NotepadCaretPosition>().text(), u"Line 12, Column 5"_s);
}

// --- find-in-view ----------------------------------------------------------------------------

class NotepadEditorFindTest : public NotepadConversationEditorTest
{
protected:
    void find(const QString& query)
    {
        // The query is set before opening, and the bar is opened only when shut, so repeated calls
        // just change the query.
        quickSearch.queryController().setText(query);
        if (!quickSearch.isVisible())
            quickSearch.open();
        settleTurns();
    }

    // The current match after stepping until it lies in `entryId`.
    WorkspaceQuickSearchMatch stepTo(const QString& entryId)
    {
        // Steps at most once per match. ADD_FAILURE marks a search that never reached `entryId`.
        for (int i = 0; i < quickSearch.matches().size(); ++i) {
            if (quickSearch.currentMatch()->entryId == entryId)
                return *quickSearch.currentMatch();
            quickSearch.nextMatch();
        }
        ADD_FAILURE() << "no match in " << entryId.toStdString();
        return {};
    }

    QList<QTextEdit::ExtraSelection> fieldHighlights()
    {
        return view().activeEntry()->textField()->extraSelections();
    }
};

TEST_F(NotepadEditorFindTest, TheShownTextsAreReportedWhileTheBarIsOpen)
{
    view();
    // The scope is reported only while the bar is open and the view is shown, and is cleared when
    // the view is hidden or destroyed.
    EXPECT_FALSE(quickSearch.workspaceScope().conversationId) << "nothing while the bar is shut";

    find(u"prompt"_s);
    const WorkspaceQuickSearchWorkspaceScope& scope = quickSearch.workspaceScope();
    EXPECT_EQ(scope.conversationId, u"c1"_s);
    QStringList ids;
    for (const WorkspaceQuickSearchDialogScope& dialog : scope.quickSearchDialogs)
        ids << dialog.dialogId;
    EXPECT_EQ(ids, QStringList({u"d1"_s, u"d2"_s, u"d3"_s, u"d4"_s, u"d5"_s}));
    EXPECT_EQ(scope.quickSearchDialogs[1].text, u"prompt 2"_s);
    EXPECT_EQ(scope.composerText, editor->composer().text());
    EXPECT_TRUE(scope.includesComposer);
    // "prompt" matches the stored texts of d2, d4 and d5. d1 and d3 hold only "line …" text.
    EXPECT_EQ(quickSearch.matches().size(), 3) << "prompt 2, 4 and 5";

    quickSearch.close();
    settleTurns();
    EXPECT_FALSE(quickSearch.workspaceScope().conversationId);

    quickSearch.open();
    settleTurns();
    ASSERT_EQ(quickSearch.workspaceScope().conversationId, u"c1"_s);
    view().hide();
    EXPECT_FALSE(quickSearch.workspaceScope().conversationId)
        << "another view took the editor's place";
    view().show();
    settleTurns();
    EXPECT_EQ(quickSearch.workspaceScope().conversationId, u"c1"_s);

    m_view.reset();
    EXPECT_FALSE(quickSearch.workspaceScope().conversationId);
}

TEST_F(NotepadEditorFindTest, MatchesArePaintedInTheFieldAndInThePreviews)
{
    view();
    find(u"line 12"_s);
    // "line 12" of d1 and of d3 (stored and in the field), and "line 120" … "line 129" of each.
    const QList<QTextEdit::ExtraSelection> marks = fieldHighlights();
    EXPECT_EQ(marks.size(), 11);
    view().timelineView()->jumpTo(0);
    settleTurns();
    const QList<TextMatchHighlight> preview = row(u"d1"_s)->previewHighlights();
    ASSERT_EQ(preview.size(), 1) << "the preview shows only the start of the prompt";
    EXPECT_EQ(row(u"d1"_s)->previewText().mid(preview[0].range.start, 7), u"line 12"_s);

    // Changing the query to "prompt 2" clears the field's highlights and makes d2's preview hold
    // the active match.
    quickSearch.queryController().setText(u"prompt 2"_s);
    settleTurns();
    EXPECT_TRUE(fieldHighlights().isEmpty());
    ASSERT_EQ(row(u"d2"_s)->previewHighlights().size(), 1);
    EXPECT_TRUE(row(u"d2"_s)->previewHighlights()[0].isActive);
    EXPECT_TRUE(row(u"d1"_s)->previewHighlights().isEmpty());
}

TEST_F(NotepadEditorFindTest, AMatchInAStoredPromptMarksTheSamePlaceInTheField)
{
    view();
    find(u"line 299"_s);
    const WorkspaceQuickSearchMatch stored =
        stepTo(WorkspaceQuickSearchService::dialogTextEntryId(u"d3"_s));
    settleTurns();
    const QList<TextMatchHighlight> marks =
        notepadComposerHighlights(quickSearch, u"c1"_s, u"d3"_s);
    ASSERT_EQ(marks.size(), 1);
    EXPECT_TRUE(marks[0].isActive);
    EXPECT_EQ(marks[0].range, stored.range);
    EXPECT_FALSE(notepadComposerHighlights(quickSearch, u"c1"_s, u"d1"_s)[0].isActive)
        << "the match lies in another prompt";
}

TEST_F(NotepadEditorFindTest, TypingMovesTheFieldsMatches)
{
    view();
    find(u"line 299"_s);
    const QString entry = WorkspaceQuickSearchService::composerEntryId(u"c1"_s);
    ASSERT_EQ(quickSearch.entryMatches(entry).size(), 1);
    const qsizetype before = quickSearch.entryMatches(entry)[0].range.start;
    // Typing 4 characters before the match moves its start by exactly 4.
    editor->composer().setValue(
        {u"new "_s + editor->composer().text(), TextSelection::collapsed(4), {}});
    settleTurns();
    ASSERT_EQ(quickSearch.entryMatches(entry).size(), 1);
    EXPECT_EQ(quickSearch.entryMatches(entry)[0].range.start, before + 4);
}

TEST_F(NotepadEditorFindTest, AMatchInAnotherPromptOpensItWithoutFocusThenSelectsAndShowsIt)
{
    view().focusTextField();
    find(u"line 250"_s);
    const WorkspaceQuickSearchMatch match =
        stepTo(WorkspaceQuickSearchService::dialogTextEntryId(u"d1"_s));
    settleTurns();
    ASSERT_EQ(view().activeDialogId(), u"d3"_s);

    NotepadConversationEditorController handle;
    view().setController(&handle);
    // Revealing a match in d1 opens d1 without taking focus, selects the matched range, and
    // scrolls so that the caret's centre is on screen.
    handle.revealQuickSearchMatch(match);
    settleTurns();
    EXPECT_EQ(activeId(), u"d1"_s);
    EXPECT_EQ(handle.activeDialogId(), u"d1"_s);
    EXPECT_EQ(editor->composer().selection().baseOffset, match.range.start);
    EXPECT_EQ(editor->composer().selection().extentOffset, match.range.end);
    ComposerTextEditor& field = *view().activeEntry()->textField();
    EXPECT_FALSE(field.hasFocus());
    const QRect caret = field.cursorRect();
    EXPECT_TRUE(field.viewport()->rect().contains(caret.center())) << "line 250 is on screen";

    // A match in the field's own text scrolls it back into view.
    find(u"line 280"_s);
    const WorkspaceQuickSearchMatch inField =
        stepTo(WorkspaceQuickSearchService::composerEntryId(u"c1"_s));
    settleTurns();
    field.verticalScrollBar()->setValue(0);
    handle.revealQuickSearchMatch(inField);
    settleTurns();
    EXPECT_EQ(editor->composer().selection().baseOffset, inField.range.start);
    EXPECT_TRUE(field.viewport()->rect().contains(field.cursorRect().center()));

    WorkspaceQuickSearchMatch elsewhere = match;
    elsewhere.conversationId = u"c2"_s;
    elsewhere.dialogId = u"d5"_s;
    // A match whose task differs from the view's is ignored, and d1 stays open.
    handle.revealQuickSearchMatch(elsewhere);
    settleTurns();
    EXPECT_EQ(activeId(), u"d1"_s) << "another task's match is ignored";

    m_view.reset();
    // After the view is destroyed, the controller reports no active prompt, and a reveal through
    // it must return without effect.
    EXPECT_FALSE(handle.activeDialogId());
    handle.revealQuickSearchMatch(match);
}

TEST_F(NotepadEditorFindTest, AReadOnlyEditorOnlyScrollsToAMatch)
{
    view(true);
    find(u"line 250"_s);
    const WorkspaceQuickSearchMatch match =
        stepTo(WorkspaceQuickSearchService::composerEntryId(u"c1"_s));
    settleTurns();
    // Read-only: a reveal leaves the selection as it was and only scrolls the match's start into
    // view.
    const TextSelection before = editor->composer().selection();
    ComposerTextEditor& field = *view().activeEntry()->textField();
    field.verticalScrollBar()->setValue(0);
    view().revealQuickSearchMatch(match);
    settleTurns();
    EXPECT_EQ(editor->composer().selection(), before);
    QTextCursor at(field.document());
    at.setPosition(int(match.range.start));
    EXPECT_TRUE(field.viewport()->rect().contains(field.cursorRect(at).center()));
}

TEST_F(NotepadConversationEditorTest, ASwitchedEditorNeverShowsThePreviousTasksList)
{
    addTask(u"c2"_s, u"p1"_s);
    DialogsCompanion extra;
    extra.draftText = u"own"_s;
    addDialog(u"e1"_s, u"c2"_s, extra);
    view();
    // c1's list shows its five prompts before switching.
    ASSERT_EQ(view().timeline().entries.size(), 5u);
    const auto shownIds = [this] {
        QStringList ids;
        for (const NotepadTimelineEntry& entry : view().timeline().entries)
            ids << entry.id;
        return ids;
    };

    // The tab of c2 remembers a prompt its list does not hold yet.
    NotepadConversationEditorInputs inputs;
    inputs.conversationId = u"c2"_s;
    inputs.composer = &editor->composer();
    inputs.readOnly = true;
    inputs.readOnlyDialogId = u"cached"_s;
    view().setInputs(inputs);
    // Right after switching to c2, only the remembered read-only prompt is shown, never c1's list.
    // When c2's list arrives, e1 comes first and the remembered prompt follows it.
    EXPECT_EQ(shownIds(), QStringList{u"cached"_s}) << "before c2's own list arrives";
    settleTurns();
    EXPECT_EQ(shownIds(), QStringList({u"e1"_s, u"cached"_s}));
    EXPECT_TRUE(view().timelineView()->isVisible());

    // A task whose list cannot be read shows the failure, never the list shown before.
    db().executeScript(u"DROP TABLE dialogs"_s, {sql::wroteTo(DialogsTable::tableId)});
    inputs.conversationId = u"c1"_s;
    inputs.readOnlyDialogId = u"d3"_s;
    // Switching to a task whose list cannot be read hides the timeline and shows the failure, so
    // the list shown before never reappears.
    view().setInputs(inputs);
    settleTurns();
    EXPECT_TRUE(view().showsLoadFailure());
    EXPECT_FALSE(view().timelineView()->isVisible());
}

} // namespace
} // namespace vellora
