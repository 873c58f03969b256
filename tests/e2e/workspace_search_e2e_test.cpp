// Full-text search in the sidebar of the real program over the demo library: grouped results with
// their matches, and the tag search sheet.

#include "e2e_test.h"
#include "vellora_session.h"

using namespace Qt::StringLiterals;

namespace vellora::e2e {
namespace {

using WorkspaceSearchE2eTest = E2eTest;

TEST_F(WorkspaceSearchE2eTest, ATypedQueryShowsGroupedResultsAndAHitOpensItsTask)
{
    const VelloraSession session({.library = SessionOptions::Library::demo});
    const std::optional<AccessibleNode> field =
        session.waitForAccessible(u"Search tasks and snippets"_s, accessible_role::text);
    ASSERT_TRUE(field);
    ASSERT_TRUE(session.click(*field));
    session.type(u"parser"_s);

    // The heading names how many tasks were found.
    ASSERT_TRUE(
        session.waitUntil([&] { return session.accessibility().outline().contains(u"Tasks "_s); }));
    session.screenshot(u"results"_s);
    // A task of the project "Parser", found by its project's name.
    const QString task = u"Profile cache eviction"_s;
    const std::optional<AccessibleNode> hit =
        session.waitForAccessible(task, accessible_role::listItem);
    ASSERT_TRUE(hit);
    ASSERT_TRUE(session.click(*hit));
    EXPECT_TRUE(session.waitForAccessible(task, accessible_role::label));
}

TEST_F(WorkspaceSearchE2eTest, TheTagButtonOpensTheTagSearch)
{
    const VelloraSession session({.library = SessionOptions::Library::demo});
    const std::optional<AccessibleNode> tags =
        session.waitForAccessible(u"Search by tags"_s, accessible_role::pushButton);
    ASSERT_TRUE(tags);
    ASSERT_TRUE(session.click(*tags));

    EXPECT_TRUE(session.waitForAccessible(u"Filter tags"_s, accessible_role::text));
    session.screenshot(u"tag-sheet"_s);
}

} // namespace
} // namespace vellora::e2e
