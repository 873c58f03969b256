// Notepad mode in the real program over the demo library: entered with its tab and with
// Ctrl+Shift+A, written in, left with its "Default mode" button, and its tab kept for the next
// start.

#include "e2e_test.h"
#include "program_names.h"
#include "vellora_session.h"

using namespace Qt::StringLiterals;

namespace vellora::e2e {
namespace {

const QString entryName = u"Enter Notepad mode"_s;
const QString exitName = u"Default mode"_s;

class NotepadModeE2eTest : public E2eTest
{};

TEST_F(NotepadModeE2eTest, WritingInNotepadModeReachesTheWorkspaceAndItsTabComesBack)
{
    VelloraSession session({.library = SessionOptions::Library::demo});
    const std::optional<AccessibleNode> entry =
        session.waitForAccessible(entryName, accessible_role::pushButton);
    ASSERT_TRUE(entry);
    ASSERT_TRUE(session.click(*entry));

    std::optional<AccessibleNode> editor =
        session.waitForAccessible(notepadEditor, accessible_role::text);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(session.waitUntil([&] { return editor->isFocused(); }))
        << "notepad mode did not give its editor the focus";
    const QString before = editor->text().value_or(QString());
    session.keys(u"ctrl+End"_s);
    session.type(u" written in notepad"_s);
    EXPECT_TRUE(
        session.waitUntil([&] { return editor->text() == before + u" written in notepad"_s; }));
    session.screenshot(u"notepad"_s);

    const std::optional<AccessibleNode> exit =
        session.waitForAccessible(exitName, accessible_role::pushButton);
    ASSERT_TRUE(exit);
    ASSERT_TRUE(session.click(*exit));
    const std::optional<AccessibleNode> composer =
        session.waitForAccessible(draftComposer, accessible_role::text);
    ASSERT_TRUE(composer);
    EXPECT_TRUE(session.waitUntil([&] {
        return composer->text().value_or(QString()).endsWith(u" written in notepad"_s);
    })) << composer->text().value_or(u"(no text)"_s).toStdString();
    session.screenshot(u"workspace"_s);

    session.closeWindow();
    ASSERT_TRUE(session.waitForProgramEnd());
    session.restartProgram();
    ASSERT_TRUE(session.waitForAccessible(entryName, accessible_role::pushButton));
    session.keys(u"ctrl+shift+a"_s);
    editor = session.waitForAccessible(notepadEditor, accessible_role::text);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(session.waitUntil(
        [&] { return editor->text().value_or(QString()).endsWith(u" written in notepad"_s); }));
    session.screenshot(u"restarted"_s);
}

TEST_F(NotepadModeE2eTest, DraggingTheMinimapBandToTheBottomShowsTheLastLine)
{
    VelloraSession session({.library = SessionOptions::Library::demoWithHugePrompt});
    // A program built with the sanitizers takes its time over a 5 MB prompt on a busy machine.
    constexpr std::chrono::seconds hugePromptLoad(60);
    ASSERT_TRUE(session.waitForAccessible(entryName, accessible_role::pushButton, hugePromptLoad));
    session.keys(u"ctrl+shift+a"_s);
    ASSERT_TRUE(session.waitForAccessible(notepadEditor, accessible_role::text, hugePromptLoad));
    // The caret starts at the end: to the top first, then the band is dragged down.
    session.keys(u"ctrl+Home"_s);
    ASSERT_TRUE(session.waitForAccessible(u"Line 1, Column 1"_s));
    const std::optional<AccessibleNode> minimap = session.waitForAccessible(u"Text minimap"_s);
    ASSERT_TRUE(minimap);
    const std::optional<QRect> strip = minimap->extents();
    ASSERT_TRUE(strip);
    session.drag(QPoint(strip->center().x(), strip->top() + 2),
                 QPoint(strip->center().x(), strip->bottom() + 80));
    // A click right of the lowest row shown puts the caret at the end of that line: the last.
    session.click(QPoint(strip->left() - 40, strip->bottom() - 4));
    EXPECT_TRUE(session.waitForAccessible(u"Line 100000, Column 49"_s));
    session.screenshot(u"minimap-dragged"_s);
}

} // namespace
} // namespace vellora::e2e
