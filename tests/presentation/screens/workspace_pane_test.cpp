/*
 * Drives a real workspace pane over a test database through the fixture's editor, controller,
 * quick-search service and fakes for the clipboard, URL opener and clock. Each test stores tasks
 * and prompts, selects a task through the editor, shows the pane and calls settle() so queued
 * window and worker work finishes before it asserts on widgets, on the timeline list's measured
 * extents and on stored rows. Some tests log SQL on the window's connection and on the worker's
 * separately to pin down which thread reads whole prompt rows. WorkspacePaneMenusTest adds helpers
 * for context menus, reordering, tags and the version history sheet.
 */
#include "presentation/screens/workspace_pane/workspace_pane.h"
#include "presentation/screens/workspace_pane_fixture.h"

#include "infrastructure/clipboard/clipboard_bundle_writer.h"
#include "infrastructure/clipboard/prompt_clipboard_service.h"
#include "presentation/screens/workspace_pane/composer_panel.h"
#include "presentation/screens/workspace_pane/composer_tag_editor_dialog.h"
#include "presentation/screens/workspace_pane/conversation_task_notes_dialog.h"
#include "presentation/screens/workspace_pane/delete_confirmation_dialog.h"
#include "presentation/screens/workspace_pane/rename_conversation_dialog.h"
#include "presentation/screens/workspace_pane/workspace_pane_controller.h"
#include "presentation/widgets/composer_text_editor.h"

#include "application/services/editor_test_support.h"
#include "application/services/manual_search_runner.h"
#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_service.h"
#include "core/utils/dialog_prompt_text_projection.h"
#include "infrastructure/navigation/external_url_opener.h"
#include "infrastructure/repositories/statement_log.h"
#include "presentation/screens/workspace_pane/dialog_attachment_preview_strip.h"
#include "presentation/screens/workspace_pane/dialog_card.h"
#include "presentation/screens/workspace_pane/dialog_reorder_menu_button.h"
#include "presentation/screens/workspace_pane/dialog_status_badge.h"
#include "presentation/screens/workspace_pane/dialog_timeline_view.h"
#include "presentation/screens/workspace_pane/dialog_version_history_sheet.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/conversation_notes_card.h"
#include "presentation/widgets/dialog_prompt_preview.h"
#include "presentation/widgets/exact_extent_list_view.h"
#include "presentation/widgets/overflow_aware_highlighted_text.h"
#include "presentation/widgets/painted_text.h"
#include "presentation/widgets/workspace_conversation_empty_state.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Fixture that records every toast's message and tone in order, so a test can compare the whole
// sequence shown.
class WorkspacePaneTest : public test::WorkspacePaneFixture
{
protected:
    // Replaces the fixture's toast hook: each toast is appended here instead of being displayed.
    void toastShown(const QString& message, PromptCopyToastTone tone) override
    {
        toasts.append(message);
        toastTones.append(tone);
    }

    // Adds count prompts to taskId with ids "<task>-d<i>" and sortOrder i+1, so they list in index
    // order. repeat multiplies the sentence to make taller cards; for example, repeat 4 puts four
    // copies of it in each prompt.
    void addPrompts(const QString& taskId, int count, int repeat = 1)
    {
        for (int i = 0; i < count; ++i) {
            DialogsCompanion extra;
            extra.draftText =
                u"Prompt %1 of the task, long enough to wrap a little. "_s.arg(i).repeated(repeat);
            extra.sortOrder = qint64(i + 1);
            addDialog(u"%1-d%2"_s.arg(taskId).arg(i), taskId, extra);
        }
    }

    // Writes task notes with a direct SQL update and names the conversations table as the one
    // updated, so the change is reported like any other write to that table.
    void setNotes(const QString& taskId, const QString& notes)
    {
        db().execute(u"UPDATE conversations SET task_notes = ? WHERE id = ?"_s,
                     {sql::updatedIn(ConversationsTable::tableId)}, notes, taskId);
    }

    // The timeline's list view. The tests read row widgets at even child indices and take a row's
    // extent from the offsets of neighbouring children.
    ExactExtentListView& list() { return pane->timeline()->list(); }

    // Texts of the labels that are visible within the pane. isVisibleTo checks against the pane,
    // not the screen, so this works before the window is exposed.
    QStringList visibleTexts() const
    {
        QStringList texts;
        for (const QLabel* label : pane->findChildren<QLabel*>()) {
            if (label->isVisibleTo(pane.get()))
                texts.append(label->text());
        }
        return texts;
    }

    // The page that the pane's stacked widget currently shows; a stacked widget is expected to
    // exist.
    QWidget* currentPage() const { return pane->findChild<QStackedWidget*>()->currentWidget(); }

    // Counts empty-state widgets of one variant that exist, shown or hidden, so a test can tell
    // whether one was ever built and whether it was built again.
    qsizetype emptyStatesBuilt(WorkspaceConversationEmptyStateVariant variant) const
    {
        return std::ranges::count_if(pane->findChildren<WorkspaceConversationEmptyState*>(),
                                     [variant](const WorkspaceConversationEmptyState* state) {
                                         return state->variant() == variant;
                                     });
    }

    QStringList toasts;
    QList<PromptCopyToastTone> toastTones;
};

// With no selection the stacked page is itself the empty state that asks for a task, and quick
// search gets a default scope.
TEST_F(WorkspacePaneTest, WithoutATaskItAsksForOneAndReportsEmptyScopes)
{
    showPane();
    auto* empty = qobject_cast<WorkspaceConversationEmptyState*>(currentPage());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->variant(), WorkspaceConversationEmptyStateVariant::noSelection);
    EXPECT_EQ(quickSearch.workspaceScope(), WorkspaceQuickSearchWorkspaceScope{});
}

// Looks for the visible empty state, since hidden ones may also exist. The title reads as the
// fallback because c1 has none.
TEST_F(WorkspacePaneTest, ATaskWithoutPromptsOrNotesShowsTheEmptyConversation)
{
    editor->selectConversation(u"c1"_s);
    showPane();
    const QList<WorkspaceConversationEmptyState*> states =
        pane->findChildren<WorkspaceConversationEmptyState*>();
    const auto shown = std::ranges::find_if(states, [&](WorkspaceConversationEmptyState* state) {
        return state->isVisibleTo(pane.get());
    });
    ASSERT_NE(shown, states.end());
    EXPECT_EQ((*shown)->variant(), WorkspaceConversationEmptyStateVariant::emptyConversation);
    EXPECT_EQ(quickSearch.workspaceScope().conversationId, u"c1"_s);
    EXPECT_EQ(quickSearch.workspaceScope().title, u"Untitled task"_s);
}

// The pane starts on a task, so the page asking for one must not exist yet. Two rounds of reset
// and reselect then show that the first build is reused, because the count stays at one.
TEST_F(WorkspacePaneTest, ThePageAskingForATaskIsBuiltOnlyWhenFirstShown)
{
    addPrompts(u"c1"_s, 1);
    editor->selectConversation(u"c1"_s);
    showPane();
    const auto askingPages = [this] {
        return emptyStatesBuilt(WorkspaceConversationEmptyStateVariant::noSelection);
    };
    EXPECT_EQ(askingPages(), 0);

    for (int round = 0; round < 2; ++round) {
        editor->resetSelectedConversationView();
        settle();
        auto* empty = qobject_cast<WorkspaceConversationEmptyState*>(currentPage());
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->variant(), WorkspaceConversationEmptyStateVariant::noSelection);
        EXPECT_TRUE(empty->isVisibleTo(pane.get()));
        EXPECT_EQ(askingPages(), 1);
        editor->selectConversation(u"c1"_s);
        settle();
        EXPECT_NE(currentPage(), empty);
    }
}

// The same check for the hint of a task without prompts: c2 has none, and across two rounds
// exactly one hint widget exists, visible on c2 and hidden once c1 returns.
TEST_F(WorkspacePaneTest, TheHintOfATaskWithoutPromptsIsBuiltOnlyWhenFirstShown)
{
    addPrompts(u"c1"_s, 1);
    addTask(u"c2"_s, u"p1"_s);
    editor->selectConversation(u"c1"_s);
    showPane();
    const auto hints = [this] {
        return emptyStatesBuilt(WorkspaceConversationEmptyStateVariant::emptyConversation);
    };
    ASSERT_NE(pane->timeline()->cardFor(u"c1-d0"_s), nullptr);
    EXPECT_EQ(hints(), 0);

    for (int round = 0; round < 2; ++round) {
        editor->selectConversation(u"c2"_s);
        settle();
        const QList<WorkspaceConversationEmptyState*> states =
            pane->findChildren<WorkspaceConversationEmptyState*>();
        ASSERT_EQ(states.size(), 1);
        EXPECT_EQ(states.front()->variant(),
                  WorkspaceConversationEmptyStateVariant::emptyConversation);
        EXPECT_TRUE(states.front()->isVisibleTo(pane.get()));
        editor->selectConversation(u"c1"_s);
        settle();
        EXPECT_FALSE(states.front()->isVisibleTo(pane.get()));
        EXPECT_EQ(hints(), 1);
    }
}

// Notes placed first plus three prompts. The test checks that settling builds nothing again, that
// the list is the lazy one with seven children, that the notes card is row 0 and that the cards
// carry the dialog id in their object names.
TEST_F(WorkspacePaneTest, NotesFirstAndThreePromptsLayOutExactly)
{
    addPrompts(u"c1"_s, 3);
    setNotes(u"c1"_s, u"  Check https://example.com/x first.  "_s);
    editor->selectConversation(u"c1"_s);
    showPane({.taskNotesPlacement = TaskNotesPlacement::first});
    ASSERT_NE(pane->timeline()->resolver(), nullptr);
    // Settled means idle: nothing builds the body again on its own.
    const DialogTimelineExtentResolver* settled = pane->timeline()->resolver();
    settle();
    EXPECT_EQ(pane->timeline()->resolver(), settled);
    // Four rows, the notes and three prompts, sit on the even children, which gives seven children
    // in all.
    EXPECT_EQ(list().source()->childCount(), 7);
    EXPECT_EQ(list().objectName(), u"workspaceDialogTimelineLazy"_s);
    const auto* notes = qobject_cast<ConversationNotesCard*>(list().rowWidget(0));
    ASSERT_NE(notes, nullptr);
    // Every built row is exactly as tall as its measured extent.
    for (int child = 0; child < 7; child += 2) {
        // rowWidget returns null for a row that has not been built, and such rows are skipped.
        if (QWidget* row = list().rowWidget(child)) {
            EXPECT_EQ(row->height(),
                      qRound(list().offsetOfChild(child + 1)) - qRound(list().offsetOfChild(child)))
                << "child " << child;
        }
    }
    ASSERT_NE(pane->findChild<QWidget*>(u"dialog-card-host-c1-d0"_s), nullptr);
    ASSERT_NE(pane->findChild<DialogCard*>(u"dialogCardSurface-c1-d0"_s), nullptr);
}

// Typing into the open prompt c1-d1 must re-measure only its row: the resolver stays, c1-d0 keeps
// its card widget and its bound time, and the edited row grows.
TEST_F(WorkspacePaneTest, ASaveOfTheOpenPromptMeasuresAndBindsItsCardAlone)
{
    addPrompts(u"c1"_s, 3);
    editor->selectConversation(u"c1"_s, u"c1-d1"_s);
    showPane();
    const DialogTimelineExtentResolver* resolver = pane->timeline()->resolver();
    ASSERT_NE(resolver, nullptr);
    DialogCard* other = pane->timeline()->cardFor(u"c1-d0"_s);
    ASSERT_NE(other, nullptr);
    // The clock time at which this card was last bound; an unchanged value below proves the card
    // was not bound again.
    const qint64 otherBoundAt = other->inputs().nowMs;
    // With no notes, child 2 is the row of the second prompt, c1-d1.
    const qreal heightBefore = list().extentOfChild(2);
    // A card bound again after this would show the ages at the later time.
    clock.advance(60'000);

    auto* field = pane->findChild<ComposerTextEditor*>();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->moveCursor(QTextCursor::End);
    const QString added = u" A sentence that makes the card wrap onto more lines."_s.repeated(4);
    QTest::keyClicks(field, added);
    // flush saves the draft at once instead of waiting for the autosave delay.
    editor->flush();
    settle();

    EXPECT_EQ(pane->timeline()->resolver(), resolver) << "the timeline was set up anew";
    DialogCard* open = pane->timeline()->cardFor(u"c1-d1"_s);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(open->preview(), nullptr);
    EXPECT_TRUE(open->preview()->projection().text.endsWith(added.trimmed()));
    EXPECT_GT(list().extentOfChild(2), heightBefore);
    EXPECT_EQ(pane->timeline()->cardFor(u"c1-d0"_s), other);
    EXPECT_EQ(other->inputs().nowMs, otherBoundAt) << "another card was bound again";
    // After the re-measure every built row must still match its extent exactly, not only the
    // edited one.
    for (int child = 0; child < list().source()->childCount(); child += 2) {
        if (QWidget* row = list().rowWidget(child)) {
            EXPECT_EQ(row->height(),
                      qRound(list().offsetOfChild(child + 1)) - qRound(list().offsetOfChild(child)))
                << "child " << child;
        }
    }

    // Anything beside the rows sets the timeline up anew.
    pane->setInputs({.showFullPromptByDefault = true});
    settle();
    ASSERT_NE(pane->timeline()->cardFor(u"c1-d0"_s), nullptr);
    // A full rebuild binds every card again, now at the advanced clock time.
    EXPECT_EQ(pane->timeline()->cardFor(u"c1-d0"_s)->inputs().nowMs, clock.nowMs());
}

// The autosave after typing must not SELECT the prompt's draft_text by id on the window's
// connection. The stored draft must still match the field, and the composer's labels must update.
TEST_F(WorkspacePaneTest, ASaveOfTheOpenPromptDoesNotReadItsRowBackWhole)
{
    addPrompts(u"c1"_s, 2);
    // Five minutes of age make sure the updated label is not already "just now" before the save.
    clock.advance(5 * 60'000);
    editor->selectConversation(u"c1"_s, u"c1-d1"_s);
    showPane();
    auto* field = pane->findChild<ComposerTextEditor*>();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->moveCursor(QTextCursor::End);
    const QString versionLabel = pane->composer()->inputs().versionLabel;
    ASSERT_NE(pane->composer()->inputs().updatedLabel, u"just now"_s);

    // Logging starts after setup, so only statements caused by the save are collected.
    test::StatementLog log(db());
    QTest::keyClicks(field, u" more"_s);
    // Advancing the fake clock by the autosave delay fires the pending save.
    clock.advance(ConversationEditorService::autosaveDelayMs);
    settle();

    // The save checks the stored draft and the composer's labels follow the row: neither needs
    // the prompt's text read back, which for a prompt of megabytes stalls the window.
    static const QRegularExpression rowReadById(
        uR"(^SELECT .*"draft_text".* FROM "dialogs" WHERE id = \?)"_s);
    const QStringList rowReadsById = log.take().filter(rowReadById);
    EXPECT_TRUE(rowReadsById.isEmpty()) << rowReadsById.join(u'\n').toStdString();
    EXPECT_EQ(dialog(u"c1-d1"_s)->draftText, field->toPlainText());
    // The save leaves the version label as it was, while the updated label moves to now.
    EXPECT_EQ(pane->composer()->inputs().versionLabel, versionLabel);
    EXPECT_EQ(pane->composer()->inputs().updatedLabel, u"just now"_s);
}

// Two logs are kept: db() is the window's connection and *database is the worker's. Whole-row
// reads of the task's prompts must show up only in the worker's log.
TEST_F(WorkspacePaneTest, ASaveReadsTheTasksPromptsOnTheWorkerAlone)
{
    addPrompts(u"c1"_s, 2);
    editor->selectConversation(u"c1"_s, u"c1-d1"_s);
    showPane();
    auto* field = pane->findChild<ComposerTextEditor*>();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->moveCursor(QTextCursor::End);

    test::StatementLog window(db());
    test::StatementLog worker(*database);
    QTest::keyClicks(field, u" more"_s);
    clock.advance(ConversationEditorService::autosaveDelayMs);
    settle();

    // The list holds every prompt's whole text: read on the window's thread after each save, a
    // prompt of megabytes stalls the window.
    static const QRegularExpression wholeRows(uR"(^SELECT d\.\*)"_s);
    // Comparing against an empty list prints any offending statements on failure.
    EXPECT_EQ(window.take().filter(wholeRows), QStringList());
    EXPECT_FALSE(worker.take().filter(wholeRows).isEmpty());
    DialogCard* open = pane->timeline()->cardFor(u"c1-d1"_s);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(open->preview(), nullptr);
    EXPECT_TRUE(open->preview()->projection().text.endsWith(u" more"_s));
}

// While the worker is blocked, switching tasks must hide c1's cards and must not show the empty
// hint, even though quick search already names c2.
TEST_F(WorkspacePaneTest, AnotherTaskShowsNothingOfTheLastUntilItsPromptsArrive)
{
    addPrompts(u"c1"_s, 2);
    addTask(u"c2"_s, u"p1"_s);
    addPrompts(u"c2"_s, 1);
    editor->selectConversation(u"c1"_s);
    showPane();
    ASSERT_NE(pane->timeline()->cardFor(u"c1-d0"_s), nullptr);
    const auto shownCards = [this] {
        QStringList ids;
        for (const DialogCard* card : pane->findChildren<DialogCard*>()) {
            if (card->isVisibleTo(pane.get()))
                ids.append(card->objectName());
        }
        return ids;
    };
    const auto hintShown = [this] {
        return std::ranges::any_of(pane->findChildren<WorkspaceConversationEmptyState*>(),
                                   [this](const WorkspaceConversationEmptyState* state) {
                                       return state->isVisibleTo(pane.get());
                                   });
    };

    // The worker is busy: the new task's prompts have not arrived.
    QSemaphore gate;
    // The worker job waits on the semaphore, so any read queued after it cannot run until the
    // release below.
    const QFuture<void> busy = database->runOnWorker([&gate](sql::Connection&) { gate.acquire(); });
    editor->selectConversation(u"c2"_s);
    // A few passes of the event loop let window-side work run without waiting on the worker.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::processEvents();
    EXPECT_EQ(shownCards(), QStringList());
    EXPECT_FALSE(hintShown());
    EXPECT_EQ(quickSearch.workspaceScope().conversationId, u"c2"_s);

    // Releasing the gate lets the queued reads finish; afterwards only c2's card shows.
    gate.release();
    settle();
    EXPECT_EQ(shownCards(), QStringList{u"dialogCardSurface-c2-d0"_s});
    EXPECT_FALSE(hintShown());
}

// Notes without prompts give exactly two entries, the notes and the hint, in either placement.
// showPane is called again for each placement.
TEST_F(WorkspacePaneTest, NotesWithoutPromptsShowTheHintUnderThem)
{
    setNotes(u"c1"_s, u"notes"_s);
    editor->selectConversation(u"c1"_s);
    for (TaskNotesPlacement placement : {TaskNotesPlacement::first, TaskNotesPlacement::last}) {
        showPane({.taskNotesPlacement = placement});
        const auto& entries = pane->timeline()->resolver()->entries();
        ASSERT_EQ(entries.size(), 2);
        EXPECT_EQ(entries.at(0).kind, DialogTimelineEntry::Kind::notes);
        EXPECT_EQ(entries.at(1).text, u"Start typing below. Drafts persist automatically."_s);
    }
}

// Forty tall prompts in a 700 by 500 pane. Opening quick search switches to the eager list, which
// builds all forty cards, and the offset of 900 survives both switches within half a pixel.
TEST_F(WorkspacePaneTest, FindInViewBuildsEveryCardAndClosingKeepsTheOffset)
{
    addPrompts(u"c1"_s, 40, 4);
    editor->selectConversation(u"c1"_s);
    showPane({}, {700, 500});
    list().jumpTo(900);
    settle();
    quickSearch.open();
    settle();
    EXPECT_EQ(list().objectName(), u"workspaceDialogTimelineEager"_s);
    EXPECT_EQ(pane->findChildren<DialogCard*>().size(), 40);
    EXPECT_NEAR(list().scrollOffset(), 900, 0.5);
    quickSearch.close();
    settle();
    EXPECT_EQ(list().objectName(), u"workspaceDialogTimelineLazy"_s);
    EXPECT_NEAR(list().scrollOffset(), 900, 0.5);
}

// An offset within range comes back exactly. An offset of 5000 on c2, which has only two prompts,
// lies past the end, so the list lands on its maximum offset.
TEST_F(WorkspacePaneTest, ASavedOffsetComesBackAndAFarOneLandsAtTheEnd)
{
    addPrompts(u"c1"_s, 40, 4);
    addTask(u"c2"_s, u"p1"_s);
    addPrompts(u"c2"_s, 2);
    editor->selectConversation(u"c1"_s);
    showPane({}, {700, 500});
    pane->restoreDialogTimelineOffset(400);
    settle();
    EXPECT_NEAR(list().scrollOffset(), 400, 0.5);

    editor->selectConversation(u"c2"_s);
    settle();
    pane->restoreDialogTimelineOffset(5000);
    settle();
    EXPECT_NEAR(list().scrollOffset(), list().maxScrollOffset(), 0.5);
    // Cleared: expanding a card later does not snap the list to its end.
    list().jumpTo(0);
    settle();
    EXPECT_EQ(list().scrollOffset(), 0);
}

// Expanding a card records an override for it; switching tasks clears every override and returns
// the composer to its default size.
TEST_F(WorkspacePaneTest, AnotherTaskCollapsesPromptsAndResetsTheComposer)
{
    addPrompts(u"c1"_s, 2);
    addTask(u"c2"_s, u"p1"_s);
    editor->selectConversation(u"c1"_s);
    showPane();
    pane->findChild<DialogCard*>(u"dialogCardSurface-c1-d0"_s)
        ->togglePromptExpandedRequested(u"c1-d0"_s);
    settle();
    EXPECT_EQ(pane->promptExpansion().overrideDialogIds(), QStringList{u"c1-d0"_s});
    editor->selectConversation(u"c2"_s);
    settle();
    EXPECT_TRUE(pane->promptExpansion().overrideDialogIds().isEmpty());
    EXPECT_EQ(pane->composerSize(), ComposerSizeState{});
}

// Changing the show-full-prompt default clears the per-card override made just before.
TEST_F(WorkspacePaneTest, TurningShowFullPromptDropsEveryChoice)
{
    addPrompts(u"c1"_s, 2);
    editor->selectConversation(u"c1"_s);
    showPane();
    pane->findChild<DialogCard*>(u"dialogCardSurface-c1-d1"_s)
        ->togglePromptExpandedRequested(u"c1-d1"_s);
    settle();
    pane->setInputs({.showFullPromptByDefault = true});
    settle();
    EXPECT_TRUE(pane->promptExpansion().overrideDialogIds().isEmpty());
}

// The advance signal carries the target status, and that status is what gets written to the row.
TEST_F(WorkspacePaneTest, AdvancingTheStatusWritesTheNextOne)
{
    addPrompts(u"c1"_s, 1);
    editor->selectConversation(u"c1"_s);
    showPane();
    emit pane->timeline()->advanceStatusRequested(u"c1-d0"_s, u"EXECUTING"_s);
    settle();
    EXPECT_EQ(dialog(u"c1-d0"_s)->status, u"EXECUTING"_s);
}

// A successful open adds to urlOpener.opened and shows no toast. A failing open toasts a message
// that names the URL. The file URL is not handed to the opener, so the count stays at two.
TEST_F(WorkspacePaneTest, NotesLinksOpenOutsideAndAFailureSaysSo)
{
    setNotes(u"c1"_s, u"see https://a.b/c"_s);
    editor->selectConversation(u"c1"_s);
    showPane();
    emit pane->timeline()->notesLinkRequested(QUrl(u"https://a.b/c"_s));
    ASSERT_EQ(urlOpener.opened.size(), 1);
    EXPECT_TRUE(toasts.isEmpty());
    urlOpener.fail = true;
    emit pane->timeline()->notesLinkRequested(QUrl(u"https://a.b/c"_s));
    EXPECT_EQ(toasts, QStringList{u"Could not open https://a.b/c."_s});
    // Only web links leave the program.
    emit pane->timeline()->notesLinkRequested(QUrl(u"file:///etc/passwd"_s));
    EXPECT_EQ(urlOpener.opened.size(), 2);
}

// Reveals a match in prompt 20, then steps the fake clock through 15 frames of 16 ms each so the
// scroll animation can finish. The card's top ends 0.08 of the free space below the viewport's
// top; for example, a 400 px viewport and a 150 px card leave 250 px, which puts the card's top 20
// px down.
TEST_F(WorkspacePaneTest, AFindMatchScrollsItsCardNearTheTopAndTheMatchIntoView)
{
    addPrompts(u"c1"_s, 30, 3);
    editor->selectConversation(u"c1"_s);
    showPane({}, {700, 500});
    // childOfEntry turns a timeline entry index into the list child that holds its row.
    const int child = DialogTimelineExtentResolver::childOfEntry(20);
    pane->timeline()->revealQuickSearchMatch(u"c1-d20"_s, {0, 6});
    for (int step = 0; step < 15; ++step) {
        clock.advance(16);
        settle();
    }
    EXPECT_FALSE(list().isAnimating());
    const qreal viewport = list().viewport()->height();
    EXPECT_NEAR(list().scrollOffset(),
                list().offsetOfChild(child) - 0.08 * (viewport - list().extentOfChild(child)), 0.5);
    // Nothing to reveal for a prompt the task does not have.
    const qreal before = list().scrollOffset();
    // An id the task does not have leaves the scroll offset unchanged.
    pane->timeline()->revealQuickSearchMatch(u"elsewhere"_s, {0, 1});
    EXPECT_EQ(list().scrollOffset(), before);
}

// Only the open prompt's card resolves to the selected-dialog drop surface; any other card
// resolves to none. Hovering that surface flags only the open card, and opening another prompt
// clears the hover.
TEST_F(WorkspacePaneTest, FilesOverTheOpenPromptsCardMakeItTheDropTarget)
{
    addPrompts(u"c1"_s, 2);
    editor->selectConversation(u"c1"_s, u"c1-d1"_s);
    showPane();
    DialogCard* open = pane->timeline()->cardFor(u"c1-d1"_s);
    DialogCard* other = pane->timeline()->cardFor(u"c1-d0"_s);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(other, nullptr);
    // The resolver takes global coordinates, so a point 20 px inside each card is mapped to global
    // first.
    EXPECT_EQ(pane->resolveAttachmentDropSurface(open->mapToGlobal(QPoint(20, 20))),
              AttachmentDropSurface::selectedDialog);
    EXPECT_EQ(pane->resolveAttachmentDropSurface(other->mapToGlobal(QPoint(20, 20))), std::nullopt);
    pane->setHoveredAttachmentDropSurface(AttachmentDropSurface::selectedDialog);
    settle();
    EXPECT_TRUE(open->inputs().isAttachmentDropTarget);
    EXPECT_FALSE(other->inputs().isAttachmentDropTarget);
    // Another prompt opening in the composer ends the drag's highlight.
    editor->openDialogForEditing(u"c1-d0"_s);
    settle();
    EXPECT_EQ(pane->hoveredAttachmentDropSurface(), std::nullopt);
}

// The controller keeps a view state before any pane attaches and hands it back for the task it was
// kept for. On attach the state is applied, and revealAndFocusComposer, requested beforehand,
// lifts the minimized composer while keeping its 260 px height.
TEST_F(WorkspacePaneTest, TheControllerKeepsTheViewStateBetweenPanes)
{
    addPrompts(u"c1"_s, 40, 4);
    editor->selectConversation(u"c1"_s);
    WorkspacePaneViewState saved;
    saved.selectedConversationId = u"c1"_s;
    saved.isInputMinimized = true;
    saved.composerBodyHeightOverride = 260;
    saved.dialogListOffset = 400;
    saved.expandedPromptDialogIds = {u"c1-d3"_s, u"c1-d1"_s};
    // Before any pane: kept and handed back for its task. The task is always the one asked for
    // (the editor's), and the timeline's place belongs to the task it was kept for.
    controller.restoreViewState(saved);
    // Asked for the same task with no selected dialog, the controller gives back the saved state
    // unchanged.
    EXPECT_EQ(controller.captureViewState(u"c1"_s, std::nullopt), saved);
    WorkspacePaneViewState another = saved;
    another.selectedConversationId = u"other"_s;
    another.dialogListOffset = 0;
    another.expandedPromptDialogIds.clear();
    // For another task the composer fields are kept, but the list offset and the expanded prompts
    // are dropped.
    EXPECT_EQ(controller.captureViewState(u"other"_s, std::nullopt), another);
    controller.revealAndFocusComposer();

    showPane({}, {700, 500});
    EXPECT_EQ(pane->composerSize(), (ComposerSizeState{false, false, 260}))
        << "the restore applied on attach, then the focus request revealed the composer";
    EXPECT_EQ(pane->promptExpansion().overrideDialogIds(), saved.expandedPromptDialogIds);
    EXPECT_NEAR(list().scrollOffset(), 400, 0.5);

    // A live pane reports its current offset and the dialog id passed in.
    const WorkspacePaneViewState captured = controller.captureViewState(u"c1"_s, u"c1-d2"_s);
    EXPECT_EQ(captured.selectedDialogId, u"c1-d2"_s);
    EXPECT_NEAR(captured.dialogListOffset, 400, 0.5);
    EXPECT_EQ(captured.expandedPromptDialogIds, saved.expandedPromptDialogIds);
    EXPECT_TRUE(
        controller.captureViewState(std::nullopt, std::nullopt).expandedPromptDialogIds.isEmpty())
        << "without a task nothing of the timeline is kept";

    // The pane goes: its last state stays with the controller for the next one.
    list().jumpTo(700);
    settle();
    pane.reset();
    EXPECT_FALSE(controller.hasAttachedPane());
    EXPECT_NEAR(controller.lastViewState().dialogListOffset, 700, 0.5);
    EXPECT_EQ(controller.lastViewState().selectedConversationId, u"c1"_s);
    const std::optional<EditorContext> before = editor->editorContext();
    controller.startNewPrompt(); // without a pane: nothing
    EXPECT_EQ(editor->editorContext(), before);
}

// The controller's commands reach the pane: pin toggles the stored row, expand and minimize change
// the composer size, and the tag editor opens. It is rejected at the end so it does not stay open.
TEST_F(WorkspacePaneTest, CommandsActOnTheSelectedTask)
{
    addPrompts(u"c1"_s, 1);
    editor->selectConversation(u"c1"_s);
    showPane();
    controller.toggleSelectedConversationPin();
    EXPECT_TRUE(conversations.getById(u"c1"_s)->pinned);
    controller.toggleComposerExpanded();
    EXPECT_TRUE(pane->composerSize().isExpanded);
    controller.toggleComposerMinimized();
    // Minimizing from the expanded state clears expansion, matching the state table.
    EXPECT_EQ(pane->composerSize(), (ComposerSizeState{false, true, std::nullopt}));
    controller.openTagEditor();
    ASSERT_NE(pane->composer()->tagEditor(), nullptr);
    EXPECT_EQ(pane->composer()->tagEditor()->windowTitle(), u"Edit tags"_s);
    pane->composer()->tagEditor()->reject();
}

// With no task selected, the rename and notes commands open no dialog at all.
TEST_F(WorkspacePaneTest, TheTaskDialogCommandsNeedASelectedTask)
{
    showPane();
    controller.showRenameConversationDialog();
    controller.showConversationTaskNotesDialog();
    settle();
    EXPECT_EQ(pane->findChild<QDialog*>(), nullptr);
}

// The rename button sits 8 px past the title. Return saves a trimmed title, a double click on the
// painted title opens the dialog again, and saving a blank title stores no title so the header
// shows the fallback. No step toasts.
TEST_F(WorkspacePaneTest, TheHeaderRenamesTheTaskAndABlankTitleIsUntitled)
{
    db().execute(u"UPDATE conversations SET title = ? WHERE id = ?"_s,
                 {sql::updatedIn(ConversationsTable::tableId)}, u"Old"_s, u"c1"_s);
    editor->selectConversation(u"c1"_s);
    showPane();
    auto* rename = pane->findChild<QToolButton*>(u"workspaceRenameConversationButton"_s);
    ASSERT_NE(rename, nullptr);
    EXPECT_EQ(rename->toolTip(), u"Rename"_s);
    auto* title = pane->findChild<OverflowAwareHighlightedText*>(u"workspacePaneTitle"_s);
    // QRect::right() is left + width - 1, so +1 reaches the first pixel after the title and 8 is
    // the gap.
    EXPECT_EQ(rename->x(), title->geometry().right() + 1 + 8);

    QTest::mouseClick(rename, Qt::LeftButton);
    settle();
    auto* dialog = pane->findChild<RenameConversationDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->field()->text(), u"Old"_s);
    // The spaces around the text are trimmed on save, so the stored title is "New title".
    dialog->field()->setText(u"  New title "_s);
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    settle();
    EXPECT_EQ(pane->findChild<RenameConversationDialog*>(), nullptr);
    EXPECT_EQ(conversations.getById(u"c1"_s)->title, u"New title"_s);
    EXPECT_EQ(title->text(), u"New title"_s);

    // A double click on the title opens it too; a blank title clears the task's title.
    PaintedText* shownTitle = title->findChild<PaintedText*>();
    ASSERT_NE(shownTitle, nullptr);
    // The double click lands 5 px in and halfway down, inside the painted text.
    QTest::mouseDClick(shownTitle, Qt::LeftButton, {}, QPoint(5, shownTitle->height() / 2));
    settle();
    dialog = pane->findChild<RenameConversationDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->field()->text(), u"New title"_s);
    dialog->field()->setText(u"   "_s);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(conversations.getById(u"c1"_s)->title, std::nullopt);
    EXPECT_EQ(title->text(), u"Untitled task"_s);
    EXPECT_TRUE(toasts.isEmpty());
}

// query_only makes the write fail: the failure toasts once, and the dialog stays open, no longer
// saving, with the typed text kept. Once writes work again the same dialog saves, closes, and adds
// no further toast.
TEST_F(WorkspacePaneTest, ARenameTheLibraryRefusesIsToastedAndKeptForAnotherTry)
{
    editor->selectConversation(u"c1"_s);
    showPane();
    controller.showRenameConversationDialog();
    settle();
    auto* dialog = pane->findChild<RenameConversationDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->field()->setText(u"Kept"_s);
    db().executeScript(u"PRAGMA query_only = ON"_s);
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    settle();
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_FALSE(toasts[0].isEmpty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isSaving());
    EXPECT_EQ(dialog->field()->text(), u"Kept"_s);

    db().executeScript(u"PRAGMA query_only = OFF"_s);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(conversations.getById(u"c1"_s)->title, u"Kept"_s);
    EXPECT_EQ(pane->findChild<RenameConversationDialog*>(), nullptr);
    EXPECT_EQ(toasts.size(), 1);
}

// editRequested opens the notes dialog with the current notes. A second request does not open a
// second dialog, and Ctrl+Return saves the multi-line notes and closes it.
TEST_F(WorkspacePaneTest, TheNotesCardOpensTheNotesDialogWhichSavesTheNotes)
{
    setNotes(u"c1"_s, u"Old notes"_s);
    editor->selectConversation(u"c1"_s);
    showPane();
    auto* card = pane->findChild<ConversationNotesCard*>();
    ASSERT_NE(card, nullptr);
    emit card->editRequested();
    settle();
    auto* dialog = pane->findChild<ConversationTaskNotesDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->field()->toPlainText(), u"Old notes"_s);
    emit card->editRequested();
    settle();
    EXPECT_EQ(pane->findChildren<ConversationTaskNotesDialog*>().size(), 1) << "one at a time";

    dialog->field()->setPlainText(u"New\nnotes"_s);
    QTest::keyClick(dialog->field(), Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_EQ(conversations.getById(u"c1"_s)->taskNotes, u"New\nnotes"_s);
    EXPECT_EQ(pane->findChild<ConversationTaskNotesDialog*>(), nullptr);
}

// A pulled change at row version 8 replaces the composer text while the composer holds no edits.
// After local typing, the later pull at version 9 does not replace the field, and flush stores the
// local text.
TEST_F(WorkspacePaneTest, APulledChangeOfTheOpenPromptShowsInTheComposerUnlessItHoldsEdits)
{
    addServerKnownDialog(u"d1"_s, u"c1"_s, u"Local text"_s);
    editor->selectConversation(u"c1"_s, u"d1"_s);
    showPane();
    const auto field = [this] {
        return pane->findChild<ComposerTextEditor*>();
    };
    ASSERT_NE(field(), nullptr);
    EXPECT_EQ(field()->toPlainText(), u"Local text"_s);

    writeAsPulled(u"d1"_s, u"Text from the other device"_s, 8);
    settle();
    EXPECT_EQ(field()->toPlainText(), u"Text from the other device"_s);

    field()->setFocus();
    field()->moveCursor(QTextCursor::End);
    QTest::keyClicks(field(), u" and mine"_s);
    writeAsPulled(u"d1"_s, u"A later text from the other device"_s, 9);
    settle();
    EXPECT_EQ(field()->toPlainText(), u"Text from the other device and mine"_s);
    editor->flush();
    EXPECT_EQ(dialog(u"d1"_s)->draftText, u"Text from the other device and mine"_s);
}

TEST_F(WorkspacePaneTest, TheNotesDialogFollowsPulledNotesUntilEditedThenKeepsTheEditsVersion)
{
    // Writes the notes and the conversation's sync meta with its server row version in one
    // transaction, the way a pull lands both.
    const auto writeAsPulled = [this](const QString& notes, qint64 rowVersion) {
        db().transaction([&] {
            setNotes(u"c1"_s, notes);
            EntitySyncMetasCompanion meta =
                EntitySyncMetasCompanion::insert(SyncEntityType::conversation, u"c1"_s, 1);
            meta.lastKnownServerRowVersion = std::optional<qint64>(rowVersion);
            EntitySyncMetasTable::insert(db(), meta, table::InsertMode::InsertOrReplace);
        });
    };
    // The dialog opens on notes at version 5, follows the pull to version 6, then keeps the local
    // edits when version 7 arrives.
    writeAsPulled(u"Old notes"_s, 5);
    editor->selectConversation(u"c1"_s);
    showPane();
    emit pane->findChild<ConversationNotesCard*>()->editRequested();
    settle();
    auto* dialog = pane->findChild<ConversationTaskNotesDialog*>();
    ASSERT_NE(dialog, nullptr);

    writeAsPulled(u"Notes from the other device"_s, 6);
    settle();
    EXPECT_EQ(dialog->field()->toPlainText(), u"Notes from the other device"_s);

    dialog->field()->moveCursor(QTextCursor::End);
    QTest::keyClicks(dialog->field(), u" and mine"_s);
    writeAsPulled(u"Later notes from the other device"_s, 7);
    settle();
    EXPECT_EQ(dialog->field()->toPlainText(), u"Notes from the other device and mine"_s);
    QTest::keyClick(dialog->field(), Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_EQ(conversations.getById(u"c1"_s)->taskNotes, u"Notes from the other device and mine"_s);
    // Exactly one pending mutation exists for the conversation after the save.
    const std::vector<PendingMutation> entries = entriesOf(SyncEntityType::conversation, u"c1"_s);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].baseRowVersion, std::optional<qint64>(6))
        << "sent on the version it was typed on, the push meets the later notes as a conflict";
}

// The delete button is 32 by 32 and carries a tooltip. The first loop pass cancels and the prompt
// stays; the second confirms and it is gone. c1-d1 survives both passes.
TEST_F(WorkspacePaneTest, ACardsDeleteAsksFirstAndDeletesOnlyOnDelete)
{
    addPrompts(u"c1"_s, 2);
    editor->selectConversation(u"c1"_s);
    showPane();
    const auto deleteOf = [&](const QString& id) -> QToolButton* {
        auto* card = pane->findChild<DialogCard*>(u"dialogCardSurface-"_s + id);
        return card ? card->deleteButton() : nullptr;
    };
    QToolButton* button = deleteOf(u"c1-d0"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), u"Delete prompt"_s);
    EXPECT_EQ(button->size(), QSize(32, 32));

    for (const bool confirm : {false, true}) {
        QTest::mouseClick(deleteOf(u"c1-d0"_s), Qt::LeftButton);
        settle();
        // The confirmation is looked up from the pane's window rather than from the pane itself.
        auto* confirmation = pane->window()->findChild<DeleteConfirmationDialog*>();
        ASSERT_NE(confirmation, nullptr);
        EXPECT_EQ(confirmation->windowTitle(), u"Delete prompt?"_s);
        QTest::mouseClick(confirm ? confirmation->deleteButton() : confirmation->cancelButton(),
                          Qt::LeftButton);
        settle();
        EXPECT_EQ(dialogs.getById(u"c1-d0"_s).has_value(), !confirm) << confirm;
        EXPECT_TRUE(dialogs.getById(u"c1-d1"_s).has_value());
    }
}

// With five attachments the strip shows four thumbnails and a "+1" tile. Clicking the tile shows
// all five and drops the tile, and the card fills its re-measured row. Removing the second file
// deletes a1 and toasts a success.
TEST_F(WorkspacePaneTest, ACardsAttachmentStripRevealsAllAndRemovesAFile)
{
    addPrompts(u"c1"_s, 1);
    for (int i = 0; i < 5; ++i) {
        const QString id = u"a%1"_s.arg(i);
        attachments.saveAttachment(AttachmentsCompanion::insert(
            id, u"c1-d0"_s, u"file%1.txt"_s.arg(i), 5, u"attachments/"_s + id + u"/f.txt"_s, 1, 1));
    }
    editor->selectConversation(u"c1"_s);
    showPane();
    const auto card = [&] {
        return pane->findChild<DialogCard*>(u"dialogCardSurface-c1-d0"_s);
    };
    ASSERT_NE(card(), nullptr);
    const auto strip = [&] {
        return card()->attachmentStrip();
    };
    EXPECT_EQ(strip()->thumbnails().size(), 4u);
    EXPECT_EQ(strip()->revealLabel(), u"+1"_s);

    QTest::mouseClick(strip()->revealTile(), Qt::LeftButton);
    settle();
    EXPECT_EQ(strip()->thumbnails().size(), 5u);
    EXPECT_EQ(strip()->revealTile(), nullptr);
    // The row was measured for the whole strip, and the card fills it exactly.
    EXPECT_EQ(card()->height(), card()->parentWidget()->height());
    EXPECT_EQ(card()->height(), card()->heightForWidth(card()->width()));

    AttachmentPreviewThumbnail* second = strip()->thumbnails().at(1);
    QTest::mouseClick(second->removeButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(attachments.getById(u"a1"_s).has_value());
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_EQ(toasts.last(), u"Removed file1.txt"_s);
    EXPECT_EQ(toastTones.last(), PromptCopyToastTone::success);
    // The strip can update after settle returns, so this polls until four thumbnails remain.
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip()->thumbnails().size() == 4u; }));
    // Four files remain and all of them fit, so the reveal tile does not come back.
    EXPECT_EQ(strip()->revealTile(), nullptr) << "the prompt still shows every attachment";
}

TEST_F(WorkspacePaneTest, ACardsCopyMovesAnOpenPromptOnOnlyWhenAsked)
{
    // One row of the table: the prompt's status, the copy-moves-open setting, and the status
    // expected after the copy.
    struct Case
    {
        const char* status;
        bool setExecutingOnCopyWhenOpen;
        const char* after;
    };
    // Only an OPEN prompt with the setting on moves to EXECUTING; an OPEN prompt with it off stays
    // OPEN, and a DRAFT stays DRAFT either way.
    const Case cases[] = {
        {"OPEN", true, "EXECUTING"},
        {"OPEN", false, "OPEN"},
        {"DRAFT", true, "DRAFT"},
    };
    int index = 0;
    // Each case adds a fresh prompt and shows the pane again with that case's settings before
    // copying.
    for (const Case& c : cases) {
        const QString id = u"c1-p%1"_s.arg(index++);
        DialogsCompanion extra;
        extra.status = QString::fromLatin1(c.status);
        extra.draftText = u"Copy me"_s;
        addDialog(id, u"c1"_s, extra);
        editor->selectConversation(u"c1"_s);
        showPane({.promptTarget = PromptTarget::claudeCodeCli,
                  .setExecutingOnCopyWhenOpen = c.setExecutingOnCopyWhenOpen});
        emit pane->timeline()->copyRequested(id);
        settle();
        ASSERT_FALSE(clipboard.copies.isEmpty());
        EXPECT_EQ(clipboard.copies.last().snapshot.text, u"Copy me"_s);
        EXPECT_EQ(clipboard.copies.last().target, PromptTarget::claudeCodeCli);
        EXPECT_EQ(dialog(id)->status, QString::fromLatin1(c.after)) << c.status;
        EXPECT_EQ(toasts.last(), u"Copied for Claude CLI."_s);
    }
    // Every one of the three copies reported its target as used.
    EXPECT_EQ(usedTargets.size(), 3);
}

// Copying to a target chosen on the card restarts the copy cycle and reports that target as used.
// After that, copyPrimary without the composer's focus copies the prompt open in the editor.
TEST_F(WorkspacePaneTest, ATargetChosenOnACardIsToldAndStartsTheCycleAgain)
{
    addPrompts(u"c1"_s, 1);
    editor->selectConversation(u"c1"_s);
    showPane();
    emit pane->timeline()->copyToTargetRequested(u"c1-d0"_s, PromptTarget::codexWeb);
    ASSERT_EQ(clipboard.copies.size(), 1);
    EXPECT_EQ(clipboard.copies.first().target, PromptTarget::codexWeb);
    EXPECT_TRUE(clipboard.copies.first().resetCopyCycle);
    EXPECT_EQ(usedTargets, QList<PromptTarget>{PromptTarget::codexWeb});
    // Without the composer's focus the copy shortcut copies the open prompt.
    controller.copyPrimary();
    ASSERT_EQ(clipboard.copies.size(), 2);
    EXPECT_EQ(clipboard.copies.last().snapshot.dialogId, editor->editorContext()->dialogId);
}

// The new-prompt button opens an empty composer context. After typing and the autosave, the new
// card exists and the list sits at its end.
TEST_F(WorkspacePaneTest, NewPromptOpensAnEmptyComposerAndRevealsTheNewCard)
{
    addPrompts(u"c1"_s, 30, 3);
    editor->selectConversation(u"c1"_s);
    showPane({}, {700, 600});
    auto* newPrompt = pane->findChild<QToolButton*>(u"workspaceNewPromptButton"_s);
    ASSERT_NE(newPrompt, nullptr);
    EXPECT_EQ(newPrompt->toolTip(), u"New prompt"_s);
    newPrompt->click();
    settle();
    ASSERT_TRUE(editor->editorContext());
    const QString started = editor->editorContext()->dialogId;
    EXPECT_TRUE(editor->composer().text().isEmpty());
    // The draft is stored once text arrives; its card then stands at the end, in view.
    type(u"A new prompt"_s);
    clock.advance(ConversationEditorService::autosaveDelayMs);
    settle();
    settle();
    EXPECT_EQ(pane->composer()->editor()->toPlainText(), u"A new prompt"_s);
    EXPECT_NEAR(list().scrollOffset(), list().maxScrollOffset(), 0.5);
    EXPECT_NE(pane->timeline()->cardFor(started), nullptr);
}

// With the composer focused, copyPrimary copies the composer's current text, edits included.
TEST_F(WorkspacePaneTest, TheComposerCopiesItsOwnTextWhileItHasTheFocus)
{
    addPrompts(u"c1"_s, 1);
    editor->selectConversation(u"c1"_s, u"c1-d0"_s);
    showPane();
    replaceText(u"edited in the composer"_s);
    pane->composer()->editor()->setFocus();
    settle();
    ASSERT_TRUE(pane->composer()->editor()->hasFocus());
    controller.copyPrimary();
    ASSERT_EQ(clipboard.copies.size(), 1);
    EXPECT_EQ(clipboard.copies.first().snapshot.text, u"edited in the composer"_s);
    EXPECT_TRUE(controller.hasComposerFocus());
}

// Destroying the pane clears the conversation id from the quick-search scope.
TEST_F(WorkspacePaneTest, UnmountingClearsThePanesScopes)
{
    addPrompts(u"c1"_s, 1);
    editor->selectConversation(u"c1"_s);
    showPane();
    ASSERT_TRUE(quickSearch.workspaceScope().conversationId);
    pane.reset();
    EXPECT_FALSE(quickSearch.workspaceScope().conversationId);
}

// A withdrawn pane reports an empty scope, even after a task switch. Giving it back reports the
// current task, c2, at once.
TEST_F(WorkspacePaneTest, AWithdrawnPaneLeavesFindInViewAloneUntilGivenBack)
{
    addPrompts(u"c1"_s, 1);
    addTask(u"c2"_s, u"p1"_s);
    editor->selectConversation(u"c1"_s);
    showPane();
    ASSERT_EQ(quickSearch.workspaceScope().conversationId, u"c1"_s);

    pane->setFindScopeWithdrawn(true);
    EXPECT_FALSE(quickSearch.workspaceScope().conversationId);
    editor->selectConversation(u"c2"_s);
    settle();
    EXPECT_FALSE(quickSearch.workspaceScope().conversationId)
        << "the pane's builds report nothing while another view stands in for it";

    pane->setFindScopeWithdrawn(false);
    EXPECT_EQ(quickSearch.workspaceScope().conversationId, u"c2"_s);
}

// Menus and the version history opened from a card or the pane's commands.
class WorkspacePaneMenusTest : public WorkspacePaneTest
{
protected:
    // The shown widget of that name: a closed menu or sheet lingers hidden until deleted.
    QWidget* find(const QString& key) const
    {
        // Returns the first visible widget with that object name, or null when none is visible.
        for (QWidget* widget : pane->findChildren<QWidget*>(key)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    void click(const QString& key)
    {
        // ASSERT inside a void helper returns only from the helper, so the test itself goes on
        // after a failure here.
        QWidget* target = find(key);
        ASSERT_NE(target, nullptr) << key.toStdString();
        QTest::mouseClick(target, Qt::LeftButton);
        settle();
    }

    // The stored order of c1's prompts as the repository lists them.
    QStringList orderOfTask() const
    {
        QStringList ids;
        for (const Dialog& each : dialogs.listDialogsForConversation(u"c1"_s))
            ids.append(each.id);
        return ids;
    }

    // Inserts version v<number> of c1-d0 with the given text and reason and one fixed timestamp.
    void addVersion(int number, const QString& text, const QString& reason)
    {
        versions.insert(DialogVersionsCompanion::insert(u"v%1"_s.arg(number), u"c1-d0"_s, number,
                                                        text, reason, 1'700'000'000'000));
    }

    // Every write to the prompts fails from now on.
    void refusePromptWrites()
    {
        // The temporary trigger aborts each UPDATE of dialogs, so status and order changes fail
        // from here on.
        db().executeScript(u"CREATE TEMP TRIGGER refuse BEFORE UPDATE ON dialogs "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;"_s);
    }

    // Gathers every painted text in the sheet, shown or not, followed by the visible labels.
    QStringList sheetTexts() const
    {
        QStringList texts;
        auto* sheet = pane->findChild<DialogVersionHistorySheet*>();
        for (const PaintedText* text : sheet->findChildren<PaintedText*>())
            texts.append(text->text());
        for (const QLabel* label : sheet->findChildren<QLabel*>()) {
            if (label->isVisibleTo(sheet))
                texts.append(label->text());
        }
        return texts;
    }
};

// A right click on the badge opens the status menu; choosing DONE writes the status and closes the
// menu.
TEST_F(WorkspacePaneMenusTest, TheStatusBadgesMenuSetsTheChosenStatus)
{
    addPrompts(u"c1"_s, 2);
    editor->selectConversation(u"c1"_s);
    showPane();
    DialogStatusBadge* badge = pane->timeline()->cardFor(u"c1-d0"_s)->statusBadge();
    QTest::mouseClick(badge, Qt::RightButton, {}, badge->rect().center());
    settle();
    ASSERT_NE(find(u"dialog-status-context-menu"_s), nullptr);
    click(u"dialog-status-context-item-DONE"_s);
    EXPECT_EQ(dialog(u"c1-d0"_s)->status, u"DONE"_s);
    EXPECT_EQ(find(u"dialog-status-context-menu"_s), nullptr);
}

// The first prompt cannot move up, and moving it down swaps it with c1-d1. c1-d2, now last, cannot
// move down, and moving it up places it before c1-d0.
TEST_F(WorkspacePaneMenusTest, TheReorderButtonMovesThePrompt)
{
    addPrompts(u"c1"_s, 3);
    editor->selectConversation(u"c1"_s);
    showPane();
    click(u"dialogReorderMenuButton-c1-d0"_s);
    EXPECT_FALSE(find(u"dialogReorderMenuItemMoveUp"_s)->isEnabled());
    click(u"dialogReorderMenuItemMoveDown"_s);
    EXPECT_EQ(orderOfTask(), (QStringList{u"c1-d1"_s, u"c1-d0"_s, u"c1-d2"_s}));

    click(u"dialogReorderMenuButton-c1-d2"_s);
    EXPECT_FALSE(find(u"dialogReorderMenuItemMoveDown"_s)->isEnabled());
    click(u"dialogReorderMenuItemMoveUp"_s);
    EXPECT_EQ(orderOfTask(), (QStringList{u"c1-d1"_s, u"c1-d2"_s, u"c1-d0"_s}));
}

// For the open prompt c1-d0, which cannot move up, the reorder command focuses Move Down, and
// Return applies it.
TEST_F(WorkspacePaneMenusTest, TheReorderCommandFocusesTheFirstPossibleMove)
{
    addPrompts(u"c1"_s, 2);
    editor->selectConversation(u"c1"_s, u"c1-d0"_s);
    showPane();
    controller.openDialogReorderMenu();
    settle();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), u"dialogReorderMenuItemMoveDown"_s);
    QTest::keyClick(focused, Qt::Key_Return);
    settle();
    EXPECT_EQ(orderOfTask(), (QStringList{u"c1-d1"_s, u"c1-d0"_s}));
}

// With updates refused, both menu choices toast errors in the order they were made, and the stored
// order stays as it was.
TEST_F(WorkspacePaneMenusTest, FailedMenuChoicesAreToldAsErrors)
{
    addPrompts(u"c1"_s, 2);
    editor->selectConversation(u"c1"_s);
    showPane();
    refusePromptWrites();
    click(u"dialogReorderMenuButton-c1-d0"_s);
    click(u"dialogReorderMenuItemMoveDown"_s);
    DialogStatusBadge* badge = pane->timeline()->cardFor(u"c1-d0"_s)->statusBadge();
    QTest::mouseClick(badge, Qt::RightButton, {}, badge->rect().center());
    settle();
    click(u"dialog-status-context-item-DONE"_s);
    EXPECT_EQ(toasts, (QStringList{u"Could not move the prompt."_s,
                                   u"Could not change the prompt's status."_s}));
    EXPECT_EQ(toastTones, (QList{PromptCopyToastTone::error, PromptCopyToastTone::error}));
    EXPECT_EQ(orderOfTask(), (QStringList{u"c1-d0"_s, u"c1-d1"_s}));
}

TEST_F(WorkspacePaneMenusTest, TheTagEditorCommandRewritesTheOpenPromptsTags)
{
    addPrompts(u"c1"_s, 1);
    editor->selectConversation(u"c1"_s, u"c1-d0"_s);
    showPane();
    // Spaces are trimmed and collapsed, commas split the tags, and baz comes first in the result;
    // empty text clears every tag.
    for (const auto& [text, expected] :
         {std::pair{u"  Foo  Bar , baz"_s, QStringList{u"baz"_s, u"Foo Bar"_s}},
          std::pair{QString(), QStringList()}}) {
        controller.openTagEditor();
        ComposerTagEditorDialog* dialog = pane->composer()->tagEditor();
        ASSERT_NE(dialog, nullptr);
        dialog->field()->setText(text);
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        settle();
        EXPECT_EQ(editor->currentTagNames(), expected) << text.toStdString();
    }
}

// With no versions the sheet shows only its empty text, and Escape closes it.
TEST_F(WorkspacePaneMenusTest, TheHistoryButtonShowsAPromptWithoutVersions)
{
    addPrompts(u"c1"_s, 1);
    editor->selectConversation(u"c1"_s);
    showPane();
    QToolButton* history = pane->timeline()->cardFor(u"c1-d0"_s)->historyButton();
    EXPECT_EQ(history->toolTip(), u"Version history"_s);
    EXPECT_EQ(history->iconSize(), QSize(16, 16));
    history->click();
    settle();
    ASSERT_NE(find(DialogVersionHistorySheet::sheetKey), nullptr);
    EXPECT_EQ(sheetTexts(), QStringList{DialogVersionHistorySheet::emptyText});
    QTest::keyClick(pane->findChild<DialogVersionHistorySheet*>(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(find(DialogVersionHistorySheet::sheetKey), nullptr);
}

// Reasons show with underscores as spaces and the newer version first. Only a manual save offers a
// copy button, and copying fills versionClipboard and toasts a success.
TEST_F(WorkspacePaneMenusTest, ManualSavesOfferTheirTextToCopy)
{
    addPrompts(u"c1"_s, 1);
    addVersion(1, u"the first words"_s, u"MANUAL_SAVE_VERSION"_s);
    addVersion(2, u"later words"_s, u"AUTO_SAVE"_s);
    editor->selectConversation(u"c1"_s, u"c1-d0"_s);
    showPane();
    controller.openVersionHistory();
    settle();
    const QStringList texts = sheetTexts();
    EXPECT_TRUE(texts.contains(u"MANUAL SAVE VERSION"_s));
    EXPECT_TRUE(texts.contains(u"AUTO SAVE"_s));
    EXPECT_LT(texts.indexOf(u"later words"_s), texts.indexOf(u"the first words"_s));
    EXPECT_EQ(find(u"dialogVersionCopyButton-2"_s), nullptr);
    auto* copy = qobject_cast<QToolButton*>(find(u"dialogVersionCopyButton-1"_s));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->toolTip(), u"Copy version text"_s);
    copy->click();
    EXPECT_EQ(versionClipboard.text, u"the first words"_s);
    EXPECT_EQ(toasts, QStringList{u"Version text copied."_s});
    EXPECT_EQ(toastTones, QList{PromptCopyToastTone::success});

    // It follows versions saved while it is open.
    addVersion(3, u"saved while open"_s, u"manual_save_version"_s);
    settle();
    EXPECT_NE(find(u"dialogVersionCopyButton-3"_s), nullptr);
}

} // namespace
} // namespace vellora
