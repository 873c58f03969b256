// The kanban board in the real program: Ctrl+5 opens it over the workspace and Backspace leaves
// it, its layout and collapsed groups survive a restart, and a card pressed opens its task; its
// toolbar filters by text, project and status.

#include "e2e_test.h"
#include "program_names.h"
#include "vellora_session.h"

using namespace Qt::StringLiterals;

namespace vellora::e2e {
namespace {

// A demo task with priority 5 that stays open.
const QString openDemoTask = u"Dark theme contrast"_s;

using KanbanBoardE2eTest = E2eTest;

TEST_F(KanbanBoardE2eTest, TheBoardKeepsItsLayoutAcrossARestartAndACardOpensItsTask)
{
    VelloraSession session({.library = SessionOptions::Library::demo});
    ASSERT_TRUE(session.waitForAccessible(draftComposer, accessible_role::text));

    session.keys(u"ctrl+5"_s);
    ASSERT_TRUE(session.waitForAccessible(u"Kanban board"_s, accessible_role::label));
    ASSERT_TRUE(
        session.waitForAccessible(u"Notes with no prompts yet"_s, accessible_role::pushButton))
        << "a task without prompts stands among the open tasks";
    session.screenshot(u"1-status-columns"_s);

    // Priority columns divided by status; the status sections read out as group heads.
    session.keys(u"ctrl+1"_s);
    session.keys(u"ctrl+2"_s);
    const std::optional<AccessibleNode> rejected =
        session.waitForAccessible(u"Rejected"_s, accessible_role::pushButton);
    ASSERT_TRUE(rejected);
    EXPECT_TRUE(rejected->isExpanded());
    session.keys(u"ctrl+shift+w"_s);
    EXPECT_TRUE(session.waitUntil([&] { return !rejected->isExpanded(); }))
        << "collapsing all groups collapses the status sections";
    session.screenshot(u"2-priority-columns-collapsed"_s);

    // Backspace leaves the board; Ctrl+5 opens it again as it was left.
    const std::optional<AccessibleNode> title =
        session.findAccessible(u"Kanban board"_s, accessible_role::label);
    ASSERT_TRUE(title);
    session.keys(u"BackSpace"_s);
    EXPECT_TRUE(session.waitUntil([&] { return !title->isShowing(); }));
    ASSERT_TRUE(session.waitForAccessible(draftComposer, accessible_role::text));
    session.keys(u"ctrl+5"_s);
    const std::optional<AccessibleNode> reopened =
        session.waitForAccessible(u"Rejected"_s, accessible_role::pushButton);
    ASSERT_TRUE(reopened);
    EXPECT_FALSE(reopened->isExpanded());

    session.closeWindow();
    ASSERT_TRUE(session.waitForProgramEnd());
    session.restartProgram();

    // The board was shown when the window closed: it comes back as it was left.
    const std::optional<AccessibleNode> restored =
        session.waitForAccessible(u"Rejected"_s, accessible_role::pushButton);
    ASSERT_TRUE(restored);
    EXPECT_FALSE(restored->isExpanded());
    // Meta works as Control does.
    session.keys(u"super+w"_s);
    EXPECT_TRUE(session.waitUntil([&] { return restored->isExpanded(); }));
    const std::optional<AccessibleNode> card =
        session.waitForAccessible(openDemoTask, accessible_role::pushButton);
    ASSERT_TRUE(card);
    session.screenshot(u"3-after-the-restart-expanded"_s);
    ASSERT_TRUE(session.click(*card));
    EXPECT_TRUE(session.waitUntil([&] { return !card->isShowing(); })) << "the board closes";
    EXPECT_TRUE(session.waitForAccessible(openDemoTask, accessible_role::label))
        << "the pane shows the task opened from the board";
    session.screenshot(u"4-task-opened"_s);
}

TEST_F(KanbanBoardE2eTest, TheToolbarFiltersByTextProjectAndStatus)
{
    VelloraSession session({.library = SessionOptions::Library::demo});
    ASSERT_TRUE(session.waitForAccessible(draftComposer, accessible_role::text));
    session.keys(u"ctrl+5"_s);
    ASSERT_TRUE(session.waitForAccessible(u"Kanban board"_s, accessible_role::label));

    // A search that matches nothing shows its state; Clear search brings the columns back.
    const std::optional<AccessibleNode> search =
        session.waitForAccessible(u"Search"_s, accessible_role::text);
    ASSERT_TRUE(search);
    ASSERT_TRUE(session.click(*search));
    session.type(u"zzzz  "_s);
    ASSERT_TRUE(session.waitForAccessible(u"No tasks match \"zzzz\""_s, accessible_role::label));
    session.screenshot(u"5-query-empty"_s);
    const std::optional<AccessibleNode> clear =
        session.waitForAccessible(u"Clear search"_s, accessible_role::pushButton);
    ASSERT_TRUE(clear);
    ASSERT_TRUE(session.click(*clear));
    ASSERT_TRUE(
        session.waitForAccessible(u"Notes with no prompts yet"_s, accessible_role::pushButton));

    // The project menu, opened by its button, scopes the board to the project chosen.
    const std::optional<AccessibleNode> projects =
        session.waitForAccessible(u"All projects"_s, accessible_role::pushButton);
    ASSERT_TRUE(projects);
    ASSERT_TRUE(session.click(*projects));
    const std::optional<AccessibleNode> website = session.waitForAccessible(u"Website (51/31)"_s);
    ASSERT_TRUE(website);
    session.screenshot(u"6-project-menu"_s);
    ASSERT_TRUE(session.click(*website));
    ASSERT_TRUE(session.waitForAccessible(u"Website"_s, accessible_role::pushButton))
        << "the project button names the project";

    // Unticking OPEN in the status menu narrows the board at once and leaves the menu open.
    session.keys(u"ctrl+3"_s);
    const std::optional<AccessibleNode> open =
        session.waitForAccessible(u"OPEN"_s, accessible_role::checkBox);
    ASSERT_TRUE(open);
    ASSERT_TRUE(session.click(*open));
    ASSERT_TRUE(session.waitForAccessible(u"4 statuses"_s, accessible_role::pushButton));
    EXPECT_TRUE(open->isShowing()) << "the menu stays open";
    session.screenshot(u"7-status-menu"_s);
    session.keys(u"ctrl+3"_s);
    EXPECT_TRUE(session.waitUntil([&] { return !open->isShowing(); }));

    // A project without tasks: the scope-empty state offers both ways out.
    session.keys(u"ctrl+5"_s);
    const std::optional<AccessibleNode> noProject =
        session.waitForAccessible(u"[No project] (0/0)"_s);
    ASSERT_TRUE(noProject);
    ASSERT_TRUE(session.click(*noProject));
    ASSERT_TRUE(
        session.waitForAccessible(u"No tasks match the current scope"_s, accessible_role::label));
    ASSERT_TRUE(session.waitForAccessible(u"Show all statuses"_s, accessible_role::pushButton));
    session.screenshot(u"8-scope-empty"_s);
    const std::optional<AccessibleNode> allProjects =
        session.waitForAccessible(u"All projects"_s, accessible_role::pushButton);
    ASSERT_TRUE(allProjects);
}

} // namespace
} // namespace vellora::e2e
