/*
 * Checks how SidebarController relays commands, reveal requests and view state between callers and
 * whichever sidebar is attached. RecordingSidebar stands in for the sidebar: it logs each call by
 * name, keeps the last restored state and reveal requests, and answers captureViewState and
 * hasListLaidOutSinceAttach from fields a test sets. Commands reach only an attached sidebar. A
 * reveal or view state that arrives with none attached is held and handed to the next attach. On
 * detach the controller captures the leaving sidebar's state.
 */
#include "presentation/screens/workspace_sidebar/sidebar_controller.h"

#include "application/services/workspace_quick_search_scopes.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// A sidebar that writes down what the controller asks of it.
class RecordingSidebar final : public SidebarCommandTarget
{
public:
    // Logs the capture and returns whatever shownState the test set, so the test chooses the
    // offset left at detach.
    WorkspaceSidebarViewState captureViewState() override
    {
        calls.append(u"capture"_s);
        return shownState;
    }
    // Lets a test claim the list was never laid out. The controller then treats a captured zero
    // offset differently on detach.
    bool hasListLaidOutSinceAttach() const override { return laidOut; }
    void restoreViewState(const WorkspaceSidebarViewState& state) override
    {
        calls.append(u"restore"_s);
        restored = state;
    }
    void requestConversationReveal(const SidebarConversationRevealRequest& request) override
    {
        calls.append(u"reveal"_s);
        revealed = request;
    }
    // This is a separate path from requestConversationReveal. The controller uses it on attach to
    // pass on a waiting reveal, which lets tests tell the two apart.
    void adoptPendingReveal(const SidebarConversationRevealRequest& request) override
    {
        calls.append(u"adopt"_s);
        adopted = request;
    }
    void revealQuickSearchMatch(const WorkspaceQuickSearchMatch&) override
    {
        calls.append(u"quickSearch"_s);
    }
    void selectProject(const std::optional<QString>& projectId) override
    {
        calls.append(u"project:"_s + projectId.value_or(u"all"_s));
    }
    void copyInitialSnippets() override { calls.append(u"copy"_s); }
    void togglePriorityNumbers() override { calls.append(u"numbers"_s); }
    void togglePriorityGrouping() override { calls.append(u"priority"_s); }
    void toggleStatusGrouping() override { calls.append(u"status"_s); }
    void toggleStatusFilterMenu() override { calls.append(u"filterMenu"_s); }
    void toggleProjectMenu() override { calls.append(u"projectMenu"_s); }
    void selectAdjacentConversation(int step) override
    {
        calls.append(u"adjacent:"_s + QString::number(step));
    }
    void openTagSearch() override { calls.append(u"tags"_s); }
    void focusSearchField() override { calls.append(u"focus"_s); }
    void openNewTaskDialog() override { calls.append(u"newTask"_s); }

    WorkspaceSidebarViewState shownState;
    // Defaults to true, so only a test that clears it reaches the never-laid-out path.
    bool laidOut = true;
    QStringList calls;
    std::optional<WorkspaceSidebarViewState> restored;
    std::optional<SidebarConversationRevealRequest> revealed;
    std::optional<SidebarConversationRevealRequest> adopted;
};

// A view state that differs from the default only in the list offset.
WorkspaceSidebarViewState stateAt(double offset)
{
    WorkspaceSidebarViewState state;
    state.conversationListOffset = offset;
    return state;
}

// Sends each of the twelve commands once, in the order the expected log lists them.
void sendEveryCommand(SidebarController& controller)
{
    controller.selectProject(u"p1"_s);
    controller.copyInitialSnippets();
    controller.togglePriorityNumbers();
    controller.togglePriorityGrouping();
    controller.toggleStatusGrouping();
    controller.toggleStatusFilterMenu();
    controller.toggleProjectMenu();
    controller.selectAdjacentConversation(1);
    controller.openTagSearch();
    controller.focusSearchField();
    controller.openNewTaskDialog();
    controller.revealQuickSearchMatch(WorkspaceQuickSearchMatch{});
}

TEST(SidebarControllerTest, ForwardsEveryCommandToTheAttachedSidebarAndDropsThemWithoutOne)
{
    SidebarController controller;
    sendEveryCommand(controller);

    RecordingSidebar sidebar;
    controller.attach(sidebar);
    EXPECT_TRUE(sidebar.calls.isEmpty()) << "commands sent while detached are not replayed";

    sendEveryCommand(controller);
    EXPECT_EQ(sidebar.calls,
              QStringList({u"project:p1"_s, u"copy"_s, u"numbers"_s, u"priority"_s, u"status"_s,
                           u"filterMenu"_s, u"projectMenu"_s, u"adjacent:1"_s, u"tags"_s,
                           u"focus"_s, u"newTask"_s, u"quickSearch"_s}));
}

TEST(SidebarControllerTest, KeepsTheLastRevealUntilASidebarAttaches)
{
    SidebarController controller;
    // Two reveals arrive while detached, and only the later one is kept. The kanban reveal is
    // stored as a tag-search request for b.
    controller.revealCreatedConversation(u"a"_s);
    controller.revealKanbanConversation(u"b"_s);

    RecordingSidebar sidebar;
    controller.attach(sidebar);
    EXPECT_EQ(sidebar.adopted, SidebarConversationRevealRequest::tagSearch(u"b"_s));
    EXPECT_FALSE(sidebar.revealed) << "handed over for the first build, not as its own rebuild";
    EXPECT_FALSE(controller.pendingReveal());

    // With a sidebar attached, reveals go straight to requestConversationReveal.
    controller.revealNavigatedConversation(u"c"_s);
    EXPECT_EQ(sidebar.revealed, SidebarConversationRevealRequest::navigation(u"c"_s));
}

TEST(SidebarControllerTest, AViewStateRestoredWithoutASidebarWaitsForTheNextOne)
{
    SidebarController controller;
    RecordingSidebar first;
    first.shownState = stateAt(300);
    controller.attach(first);
    // The detach captures the leaving sidebar's offset of 300 as the state to hand on.
    controller.detach(first);

    // The explicit restore wins over what the leaving sidebar left.
    controller.restoreViewState(stateAt(40));
    // While detached, captureViewState answers with the held state instead of asking a sidebar.
    EXPECT_EQ(controller.captureViewState(), stateAt(40));

    RecordingSidebar second;
    controller.attach(second);
    EXPECT_EQ(second.restored, stateAt(40));
    // Handing the state to second consumes it, so nothing stays pending.
    EXPECT_FALSE(controller.pendingViewState());
}

TEST(SidebarControllerTest, TheNextSidebarGetsTheViewStateTheLastOneLeft)
{
    SidebarController controller;
    RecordingSidebar never;
    controller.attach(never);
    EXPECT_FALSE(never.restored) << "nothing to restore on the first attach";

    never.shownState = stateAt(120);
    controller.detach(never);
    RecordingSidebar next;
    controller.attach(next);
    EXPECT_EQ(next.restored, stateAt(120));
}

TEST(SidebarControllerTest, DetachKeepsAnOlderOffsetOnlyWhenTheListNeverLaidOut)
{
    // The first sidebar leaves 250. The second's captured offset replaces it whenever its list was
    // laid out, even at 0. If the list never laid out, a captured 0 keeps 250, while any other
    // offset, such as 30, still wins.
    const struct
    {
        const char* name;
        bool laidOut;
        double capturedOffset;
        double expected;
    } cases[] = {
        {"user scrolled back to the top", true, 0, 0},
        {"user scrolled elsewhere", true, 90, 90},
        {"list never laid out", false, 0, 250},
        {"never laid out but an offset was set", false, 30, 30},
    };
    for (const auto& row : cases) {
        SidebarController controller;
        RecordingSidebar first;
        controller.attach(first);
        first.shownState = stateAt(250);
        controller.detach(first);

        RecordingSidebar second;
        controller.attach(second);
        second.laidOut = row.laidOut;
        second.shownState = stateAt(row.capturedOffset);
        controller.detach(second);
        EXPECT_EQ(controller.lastCapturedViewState().conversationListOffset, row.expected)
            << row.name;
    }
}

TEST(SidebarControllerTest, ADetachOfAnotherSidebarIsIgnored)
{
    SidebarController controller;
    RecordingSidebar shown;
    RecordingSidebar gone;
    controller.attach(shown);
    // gone was never attached, so its detach changes nothing: shown stays attached and keeps
    // receiving commands.
    controller.detach(gone);

    EXPECT_TRUE(controller.isAttached());
    controller.toggleStatusGrouping();
    EXPECT_EQ(shown.calls, QStringList({u"status"_s}));
    EXPECT_TRUE(gone.calls.isEmpty());
}

} // namespace
} // namespace vellora
