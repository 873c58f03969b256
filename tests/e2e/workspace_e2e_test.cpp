// The workspace of the real program over the demo library: what it opens at start, and what
// typing into the composer does.

#include "e2e_test.h"
#include "program_names.h"
#include "vellora_session.h"

using namespace Qt::StringLiterals;

namespace vellora::e2e {
namespace {

// The demo library's task worked on last, which the program opens at start.
const QString openTaskTitle = u"Migrate the blog to static pages"_s;

class WorkspaceE2eTest : public E2eTest
{
protected:
    // The composer of the open task, clicked into with the caret put at the end of its text.
    std::optional<AccessibleNode> focusComposerAtEnd(const VelloraSession& session)
    {
        std::optional<AccessibleNode> composer =
            session.waitForAccessible(draftComposer, accessible_role::text);
        if (!composer)
            return std::nullopt;
        EXPECT_TRUE(session.click(*composer)) << "the composer has no place on screen";
        EXPECT_TRUE(session.waitUntil([&] { return composer->isFocused(); }))
            << "a click did not give the composer the focus";
        session.keys(u"ctrl+End"_s);
        return composer;
    }
};

TEST_F(WorkspaceE2eTest, OpensTheLatestTaskWithItsTitleInThePaneHeaderAndAPromptInTheComposer)
{
    const VelloraSession session({.library = SessionOptions::Library::demo});

    const std::optional<AccessibleNode> title =
        session.waitForAccessible(openTaskTitle, accessible_role::label);
    ASSERT_TRUE(title);
    const std::optional<AccessibleNode> composer =
        session.waitForAccessible(draftComposer, accessible_role::text);
    ASSERT_TRUE(composer);
    // The header is above the composer, both inside the window.
    const std::optional<QRect> titleExtents = title->extents();
    const std::optional<QRect> composerExtents = composer->extents();
    ASSERT_TRUE(titleExtents && composerExtents);
    EXPECT_LT(titleExtents->bottom(), composerExtents->top());
    // A prompt of the task is open in it, with its text.
    EXPECT_FALSE(composer->text().value_or(QString()).isEmpty());
    session.screenshot(u"opened"_s);
}

TEST_F(WorkspaceE2eTest, TextTypedIntoTheComposerIsAddedToTheOpenPrompt)
{
    const VelloraSession session({.library = SessionOptions::Library::demo});
    const std::optional<AccessibleNode> composer = focusComposerAtEnd(session);
    ASSERT_TRUE(composer);
    const QString before = composer->text().value_or(QString());
    ASSERT_FALSE(before.isEmpty());

    session.type(u"hello e2e"_s);

    EXPECT_TRUE(session.waitUntil([&] { return composer->text() == before + u"hello e2e"_s; }))
        << composer->text().value_or(u"(no text)"_s).toStdString();
    session.screenshot(u"typed"_s);
}

// Shortcut tests hold modifiers across several keys: a held key stays down for the program
// until it is released.
TEST_F(WorkspaceE2eTest, KeysTypedWhileShiftIsHeldAreCapitalsUntilItIsReleased)
{
    const VelloraSession session({.library = SessionOptions::Library::demo});
    const std::optional<AccessibleNode> composer = focusComposerAtEnd(session);
    ASSERT_TRUE(composer);

    session.keyDown(u"Shift_L"_s);
    session.keys(u"a b"_s);
    session.keyUp(u"Shift_L"_s);
    session.keys(u"c"_s);

    EXPECT_TRUE(session.waitUntil([&] {
        return composer->text().value_or(QString()).endsWith(u"ABc"_s);
    })) << composer->text().value_or(u"(no text)"_s).toStdString();
}

} // namespace
} // namespace vellora::e2e
