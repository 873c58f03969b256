// The workspace's keyboard shortcuts in the real program: chords pressed on the keyboard run the
// pane's commands, a double tap of Control held down shows the shortcut guide, and the keyboard
// lands where the user goes on writing: the composer of a task picked or made, and notepad
// mode's editor again once a sheet it opened closes.

#include "e2e_test.h"
#include "program_names.h"
#include "vellora_session.h"

using namespace Qt::StringLiterals;

namespace vellora::e2e {
namespace {

using WorkspaceShortcutsE2eTest = E2eTest;

TEST_F(WorkspaceShortcutsE2eTest, NewPromptSaveAndExpandRunFromTheKeyboard)
{
    const VelloraSession session({.library = SessionOptions::Library::demo});
    const std::optional<AccessibleNode> composer =
        session.waitForAccessible(draftComposer, accessible_role::text);
    ASSERT_TRUE(composer);

    // Control+Shift+N begins a new prompt; the wait checks focus and empty text together, so the
    // keys typed next go into that new prompt and not into the one the demo library opened at
    // start.
    session.keys(u"ctrl+shift+n"_s);
    ASSERT_TRUE(session.waitUntil([&] {
        return composer->isFocused() && composer->text() == QString();
    })) << "a new prompt opens empty in the focused composer";

    session.type(u"Written from the keyboard"_s);
    // Control+S saves the typed text as a version, which the status row then labels with its
    // number.
    session.keys(u"ctrl+s"_s);
    // The version badge of the status row.
    EXPECT_TRUE(session.waitForAccessible(u"v1"_s, QString())) << "saving a version numbers it";
    // Saving keeps the composer's text as it was typed, so the check compares it with the typed
    // string exactly.
    EXPECT_EQ(composer->text(), u"Written from the keyboard"_s);

    // Control+W expands the composer; the pane then offers a Collapse input button, and that
    // button is what the wait looks for.
    session.keys(u"ctrl+w"_s);
    EXPECT_TRUE(session.waitForAccessible(u"Collapse input"_s, accessible_role::pushButton))
        << "the composer fills the pane";
    session.screenshot(u"expanded-after-save"_s);
}

TEST_F(WorkspaceShortcutsE2eTest, ATaskMadeWithTheNewTaskKeyTakesTheNextKeysInItsComposer)
{
    const VelloraSession session({.library = SessionOptions::Library::demo});
    const std::optional<AccessibleNode> composer =
        session.waitForAccessible(draftComposer, accessible_role::text);
    ASSERT_TRUE(composer);
    // Control+N opens the new task dialog; its Title field must hold the focus before typing, or
    // the title's keys would land elsewhere.
    session.keys(u"ctrl+n"_s);
    const std::optional<AccessibleNode> titleField =
        session.waitForAccessible(u"Title"_s, accessible_role::text);
    ASSERT_TRUE(titleField);
    ASSERT_TRUE(session.waitUntil([&] { return titleField->isFocused(); }));
    session.type(u"Planned from the keyboard"_s);
    session.keys(u"Return"_s);
    // Waiting for the title field to stop showing makes sure the dialog has closed before the
    // composer's focus is checked.
    ASSERT_TRUE(session.waitUntil([&] { return !titleField->isShowing(); }));
    EXPECT_TRUE(session.waitUntil([&] { return composer->isShowing() && composer->isFocused(); }))
        << "the new task's composer has the keys";
    // The demo library's snippets for new prompts fill the composer, the caret before them.
    session.type(u"First words "_s);
    // A prefix check and not equality, because the snippets stay in the composer after the caret
    // and follow the typed words.
    EXPECT_TRUE(session.waitUntil(
        [&] { return composer->text().value_or(QString()).startsWith(u"First words "_s); }));
    session.screenshot(u"new-task-typed"_s);
}

TEST_F(WorkspaceShortcutsE2eTest, ADoubleTapOfControlHeldDownShowsTheGuideUntilItIsReleased)
{
    const VelloraSession session({.library = SessionOptions::Library::demo});
    ASSERT_TRUE(session.waitForAccessible(draftComposer, accessible_role::text));
    const QString title = u"Main view shortcuts"_s;
    // The guide must be absent at start, so that its appearance afterwards can only come from the
    // tap and hold.
    ASSERT_FALSE(session.findAccessible(title, accessible_role::label));

    // A tap of Control followed by a press that stays down; the guide should show for as long as
    // the key is held.
    session.tapAndHold(u"Control_L"_s);
    const std::optional<AccessibleNode> guide =
        session.waitForAccessible(title, accessible_role::label);
    ASSERT_TRUE(guide) << "a tap and a press of Control show the guide";
    EXPECT_TRUE(session.waitForAccessible(u"Release Control to close"_s, QString()));
    session.screenshot(u"guide-held"_s);

    // Releasing the held Control ends the hold, and the guide is expected to go away.
    session.keyUp(u"Control_L"_s);
    EXPECT_TRUE(session.waitUntil([&] { return !guide->isShowing(); }))
        << "releasing Control closes the guide";
}

TEST_F(WorkspaceShortcutsE2eTest, ATaskPickedWithTheMouseTakesTheNextKeysInItsComposer)
{
    const VelloraSession session({.library = SessionOptions::Library::demo});
    const std::optional<AccessibleNode> composer =
        session.waitForAccessible(draftComposer, accessible_role::text);
    ASSERT_TRUE(composer);

    // Any task the list shows other than the open one.
    std::optional<AccessibleNode> tile;
    // Tiles that are not showing are skipped so that the click lands on screen; the tile of the
    // task open at start is skipped so that the pane title really changes.
    for (const AccessibleNode& node :
         session.accessibility().findAll({.name = {}, .role = accessible_role::listItem})) {
        if (node.isShowing() && node.name() != u"Migrate the blog to static pages"_s) {
            tile = node;
            break;
        }
    }
    // The click runs only when a tile was found, because the && stops at an empty optional.
    ASSERT_TRUE(tile && session.click(*tile));
    // The pane header showing the tile's name as a label proves that the picked task opened.
    ASSERT_TRUE(session.waitForAccessible(tile->name(), accessible_role::label));
    EXPECT_TRUE(session.waitUntil([&] { return composer->isShowing() && composer->isFocused(); }))
        << "a picked task leaves the keyboard in its composer";
    session.type(u"picked"_s);
    EXPECT_TRUE(session.waitUntil(
        [&] { return composer->text().value_or(QString()).contains(u"picked"_s); }));
    session.screenshot(u"picked-task"_s);
}

TEST_F(WorkspaceShortcutsE2eTest, NotepadGivesItsEditorTheKeysBackWhenASheetItOpenedCloses)
{
    const VelloraSession session({.library = SessionOptions::Library::demo});
    ASSERT_TRUE(session.waitForAccessible(draftComposer, accessible_role::text));
    // Control+Shift+A switches the pane to notepad mode; its editor must take the focus before the
    // sheet is opened over it.
    session.keys(u"ctrl+shift+a"_s);
    const std::optional<AccessibleNode> editor =
        session.waitForAccessible(notepadEditor, accessible_role::text);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(session.waitUntil([&] { return editor->isFocused(); }));

    // The version history opens over notepad mode and Escape closes it.
    session.keys(u"ctrl+shift+v"_s);
    const std::optional<AccessibleNode> history = session.waitForAccessible(u"Version history"_s);
    ASSERT_TRUE(history) << "Ctrl+Shift+V opens the version history in notepad mode";
    session.screenshot(u"notepad-history"_s);
    session.keys(u"Escape"_s);
    EXPECT_TRUE(session.waitUntil([&] { return !history->isShowing(); }))
        << "Escape closes the version history";
    // After the sheet closes, the focus must return to the notepad editor itself, not to the
    // composer.
    EXPECT_TRUE(session.waitUntil([&] { return editor->isFocused(); }))
        << "the editor has the keys again";

    // Typing goes on where it was.
    session.keys(u"ctrl+End"_s);
    // The text is read after Control+End, so the typed words are appended at the end and the
    // result must equal this text followed by " WWW".
    const QString before = editor->text().value_or(QString());
    session.type(u" WWW"_s);
    EXPECT_TRUE(session.waitUntil([&] { return editor->text() == before + u" WWW"_s; }));
}

} // namespace
} // namespace vellora::e2e
