// The sidebar of the real program over the demo library: its grouped task list, a group it
// collapses, and a tile that opens its task.

#include "e2e_test.h"
#include "vellora_session.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vellora::e2e {
namespace {

// A pinned task of the demo library, listed at the top of the sidebar.
const QString pinnedTaskTitle = u"Profile cache eviction"_s;

class WorkspaceSidebarE2eTest : public E2eTest
{
protected:
    // The showing status separator whose name starts with `label` ("Executing (38)").
    static std::optional<AccessibleNode> statusSeparator(const VelloraSession& session,
                                                         const QString& label)
    {
        const QRegularExpressionMatch name =
            QRegularExpression(QRegularExpression::escape(label) + u" \\(\\d+\\)"_s)
                .match(session.accessibility().outline());
        if (!name.hasMatch())
            return std::nullopt;
        return session.findAccessible(name.captured(), accessible_role::pushButton);
    }
};

TEST_F(WorkspaceSidebarE2eTest, PressingATileOpensItsTaskInThePane)
{
    const VelloraSession session({.library = SessionOptions::Library::demo});
    const std::optional<AccessibleNode> tile =
        session.waitForAccessible(pinnedTaskTitle, accessible_role::listItem);
    ASSERT_TRUE(tile);
    session.screenshot(u"grouped"_s);

    ASSERT_TRUE(session.click(*tile));

    // The pane's header names the task it opened.
    EXPECT_TRUE(session.waitForAccessible(pinnedTaskTitle, accessible_role::label));
    session.screenshot(u"opened"_s);
}

TEST_F(WorkspaceSidebarE2eTest, AStatusSeparatorCollapsesItsGroup)
{
    const VelloraSession session({.library = SessionOptions::Library::demo});
    ASSERT_TRUE(session.waitForAccessible(pinnedTaskTitle, accessible_role::listItem));
    std::optional<AccessibleNode> separator;
    ASSERT_TRUE(session.waitUntil([&] {
        separator = statusSeparator(session, u"Executing"_s);
        return separator.has_value();
    }));
    ASSERT_TRUE(separator->isExpanded());
    const int listed = session.accessibility().outline().count(u"list item '"_s);

    ASSERT_TRUE(session.click(*separator));

    // The head says so, and its tasks make way for those of the next groups.
    EXPECT_TRUE(session.waitUntil([&] { return !separator->isExpanded(); }));
    EXPECT_GE(session.accessibility().outline().count(u"list item '"_s), listed);
    session.screenshot(u"collapsed"_s);
}

TEST_F(WorkspaceSidebarE2eTest, AProjectAndATaskAreMadeThroughThePickerAndTheDialogs)
{
    const VelloraSession session({.library = SessionOptions::Library::demo});
    const std::optional<AccessibleNode> picker =
        session.waitForAccessible(u"All projects"_s, accessible_role::pushButton);
    ASSERT_TRUE(picker);
    ASSERT_TRUE(session.click(*picker));
    const std::optional<AccessibleNode> create =
        session.waitForAccessible(u"Create new project"_s, accessible_role::pushButton);
    ASSERT_TRUE(create);
    session.screenshot(u"project-menu"_s);
    ASSERT_TRUE(session.click(*create));

    ASSERT_TRUE(session.waitForAccessible(u"Project name"_s, accessible_role::text));
    session.type(u"Garden"_s);
    session.keys(u"Return"_s);
    // The new project is selected: the picker names it, with no tasks yet.
    ASSERT_TRUE(session.waitForAccessible(u"Garden (0/0)"_s, accessible_role::pushButton));
    ASSERT_TRUE(session.waitForAccessible(u"No tasks yet"_s));

    const std::optional<AccessibleNode> newTask =
        session.findAccessible(u"New task"_s, accessible_role::pushButton);
    ASSERT_TRUE(newTask);
    ASSERT_TRUE(session.click(*newTask));
    ASSERT_TRUE(session.waitForAccessible(u"Title"_s, accessible_role::text));
    session.type(u"Plant the tulips"_s);
    session.screenshot(u"new-task-dialog"_s);
    session.keys(u"Return"_s);

    // Listed in the new project, and open in the pane.
    EXPECT_TRUE(session.waitForAccessible(u"Plant the tulips"_s, accessible_role::listItem));
    EXPECT_TRUE(session.waitForAccessible(u"Garden (1/1)"_s, accessible_role::pushButton));
    session.screenshot(u"task-made"_s);
}

TEST_F(WorkspaceSidebarE2eTest, TheDrawerWidensTheSidebar)
{
    const VelloraSession session({.library = SessionOptions::Library::demo});
    const std::optional<AccessibleNode> newTask =
        session.waitForAccessible(u"New task"_s, accessible_role::pushButton);
    ASSERT_TRUE(newTask);
    const int before = newTask->extents().value_or(QRect()).width();

    session.keys(u"ctrl+u"_s);
    const std::optional<AccessibleNode> wide = session.waitForAccessible(u"Wide"_s);
    ASSERT_TRUE(wide);
    // The drawer's entries run past the window's bottom: scroll notch by notch until the width
    // choices stand above the sidebar's last button.
    const int windowBottom = newTask->extents().value_or(QRect()).bottom();
    const auto wideBottom = [&] {
        return wide->extents().value_or(QRect()).bottom();
    };
    for (int notch = 0; notch < 30 && wideBottom() > windowBottom; ++notch) {
        const int was = wideBottom();
        session.turnWheel(QPoint(wide->extents().value_or(QRect()).center().x(), windowBottom / 2),
                          1);
        session.waitUntil([&] { return wideBottom() != was; }, std::chrono::milliseconds(2000));
    }
    ASSERT_LE(wideBottom(), windowBottom);
    session.screenshot(u"drawer"_s);
    ASSERT_TRUE(session.click(*wide));

    // 286 px become 336: the full-width button grows by 50.
    EXPECT_TRUE(session.waitUntil(
        [&] { return newTask->extents().value_or(QRect()).width() == before + 50; }));
    session.screenshot(u"wide"_s);
}

} // namespace
} // namespace vellora::e2e
