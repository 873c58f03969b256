// Typing in notepad mode reaches the prompt key by key, while the workspace's composer hidden
// beneath it does nothing with the text until the workspace is shown again. The open prompt takes
// the editor's whole width.

#include "offscreen_program.h"

#include "application/services/composer_text_controller.h"
#include "presentation/widgets/composer_text_editor.h"
#include "presentation/widgets/exact_extent_list_view.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextDocument>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Returns the first visible composer editor inside within, or null. Both composers exist at once,
// so visibility is what picks the notepad one once the workspace is hidden.
ComposerTextEditor* shownEditor(const QWidget& within)
{
    for (ComposerTextEditor* editor : within.findChildren<ComposerTextEditor*>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

TEST(NotepadTypingTest, TheHiddenWorkspaceComposerFollowsNoKeyAndCatchesUpWhenShown)
{
    test::OffscreenProgram program;
    ASSERT_TRUE(program.start());
    ConversationEditorService& editor = program.workspace().editor();
    // Dialog d2's composer starts with "Test the parser", as the checks below show.
    editor.openDialogForEditing(u"d2"_s);
    ASSERT_TRUE(program.waitFor(
        [&] { return editor.editorContext() && editor.editorContext()->dialogId == u"d2"_s; }));
    ComposerTextEditor* workspaceComposer =
        program.screen()->pane().findChild<ComposerTextEditor*>(u"composerTextEditor"_s);
    ASSERT_TRUE(workspaceComposer);
    program.screen()->controller().enterNotepadMode();
    ComposerTextEditor* notepadComposer = nullptr;
    ASSERT_TRUE(program.waitFor([&] {
        // The assignment inside the condition keeps the notepad composer as soon as it is shown.
        return !program.screen()->controller().isSwitchingPresentationMode() &&
               !workspaceComposer->isVisible() &&
               (notepadComposer = shownEditor(program.window())) != nullptr;
    }));
    // Listening starts only after the switch, so only changes made while the workspace composer is
    // hidden are counted.
    QSignalSpy hiddenChanges(workspaceComposer->document(), &QTextDocument::contentsChange);

    notepadComposer->setFocus();
    // Ctrl+End puts the cursor after the existing text, so the typed words are appended.
    QTest::keyClick(notepadComposer, Qt::Key_End, Qt::ControlModifier);
    // Sends one key press and release per character, so the shared composer text must keep up key
    // by key.
    QTest::keyClicks(notepadComposer, u" quickly"_s);

    EXPECT_EQ(editor.composer().text(), u"Test the parser quickly"_s) << "every key arrived";
    EXPECT_TRUE(hiddenChanges.isEmpty()) << hiddenChanges.size() << " changes nobody saw";

    program.screen()->controller().leaveNotepadMode();
    ASSERT_TRUE(program.waitFor([&] { return workspaceComposer->isVisible(); }));
    // Shown again, the workspace composer takes up the text typed while it was hidden.
    EXPECT_EQ(workspaceComposer->toPlainText(), u"Test the parser quickly"_s);
    // A single undo removes the whole typed run, so the typing reached the shared undo history.
    editor.undoComposer();
    EXPECT_EQ(workspaceComposer->toPlainText(), u"Test the parser"_s) << "the typing undoes";
}

TEST(NotepadTypingTest, ThePromptTimelineShowsNoScrollBarBesideTheEditor)
{
    test::OffscreenProgram program;
    ASSERT_TRUE(program.start());
    ConversationEditorService& editor = program.workspace().editor();
    // The second of two prompts: the first one's row lies above the open prompt.
    editor.openDialogForEditing(u"d2"_s);
    ASSERT_TRUE(program.waitFor(
        [&] { return editor.editorContext() && editor.editorContext()->dialogId == u"d2"_s; }));
    program.screen()->controller().enterNotepadMode();
    ComposerTextEditor* notepadComposer = nullptr;
    ASSERT_TRUE(program.waitFor([&] {
        return !program.screen()->controller().isSwitchingPresentationMode() &&
               (notepadComposer = shownEditor(program.window())) != nullptr;
    }));
    // The list of prompts that holds the open prompt's editor.
    auto* timeline = program.window().findChild<ExactExtentListView*>(u"notepadDialogTimeline"_s);
    ASSERT_NE(timeline, nullptr);
    ASSERT_TRUE(timeline->isAncestorOf(notepadComposer));
    // A maximum above zero means the rows are taller than the viewport, so a bar would have
    // something to scroll.
    ASSERT_TRUE(program.waitFor([&] { return timeline->verticalScrollBar()->maximum() > 0; }))
        << "the row above the open prompt is scrolled out of view";

    EXPECT_FALSE(timeline->verticalScrollBar()->isVisible());
    // A viewport as wide as the view means no space is set aside for a scroll bar.
    EXPECT_EQ(timeline->viewport()->width(), timeline->width())
        << "nothing stands beside the open prompt";

    QScrollBar& bar = *timeline->verticalScrollBar();
    const int offset = bar.value();
    const QPointF inside(10, 10);
    // An angle delta of +120 is one wheel notch away from the user, which scrolls up. The event
    // goes straight to the viewport at a point inside it.
    QWheelEvent wheel(inside, timeline->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(timeline->viewport(), &wheel);
    EXPECT_LT(bar.value(), offset) << "the wheel still brings the row above into view";
}

} // namespace
} // namespace vellora
