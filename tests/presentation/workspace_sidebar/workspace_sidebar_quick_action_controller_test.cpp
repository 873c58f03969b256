/*
 * Tests the quick-action controller, which keeps two modes of sidebar view settings: one for the
 * normal task list and one for search. Each mode holds a status filter, status and priority
 * grouping switches, and sets of collapsed statuses and collapsed done days. Most checks run from
 * a table: each case builds a fresh controller, runs steps whose returned bool reports whether the
 * active mode changed, then compares the search flag and the mode read back through activeMode.
 * Separate tests cover collapsed sets read live, the snapshot of a new controller, and a restore
 * made while a search is active.
 */
#include "presentation/screens/workspace_sidebar/workspace_sidebar_quick_action_controller.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Controller = WorkspaceSidebarQuickActionController;
using ModeView = WorkspaceSidebarQuickActionModeViewState;

// The active mode as the sidebar reads it.
ModeView activeMode(const Controller& controller)
{
    // Sets are turned into lists with values(), and each case compares them in order. In the
    // bulk-collapse case, 03 is collapsed first and the call adds 05, skips 03 and adds 04, so the
    // list reads 03, 05, 04.
    return {.selectedStatuses = controller.currentStatusFilter().statuses(),
            .isStatusGroupingEnabled = controller.isStatusGroupingEnabled(),
            .isPriorityGroupingEnabled = controller.isPriorityGroupingEnabled(),
            .collapsedStatuses = controller.collapsedStatuses().values(),
            .collapsedDoneDayKeys = controller.collapsedDoneDayKeys().values()};
}

// Named modes leave every unnamed field at its default, so these differ only in grouping: the task
// list starts grouped by status, a search starts ungrouped.
const QStringList allStatuses = DialogStatus::all();
const ModeView normalDefaults{.selectedStatuses = allStatuses, .isStatusGroupingEnabled = true};
const ModeView searchDefaults{.selectedStatuses = allStatuses};

// One action on the controller and the bool it must return: true only when the action changed the
// active mode.
struct QuickActionStep
{
    std::function<bool(Controller&)> act;
    bool changed;
};

// endsInSearchMode and expected are checked once, after every step of the case has run.
struct QuickActionCase
{
    const char* name;
    std::vector<QuickActionStep> steps;
    bool endsInSearchMode;
    ModeView expected;
};

// Defaults to a change, since each toggle flips the group; toggling the same key twice reports a
// change both times and ends where it began.
QuickActionStep toggleStatus(const QString& status, bool changed = true)
{
    return {[=](Controller& c) { return c.toggleCurrentCollapsedStatus(status); }, changed};
}
QuickActionStep toggleDay(const QString& day, bool changed = true)
{
    return {[=](Controller& c) { return c.toggleCurrentCollapsedDoneDay(day); }, changed};
}
// No default here: setting the value a mode already has returns false, so each step states what it
// expects.
QuickActionStep statusGrouping(bool on, bool changed)
{
    return {[=](Controller& c) { return c.setCurrentStatusGroupingEnabled(on); }, changed};
}
QuickActionStep priorityGrouping(bool on, bool changed)
{
    return {[=](Controller& c) { return c.setCurrentPriorityGroupingEnabled(on); }, changed};
}
// Entering while already in search and leaving while not in search both return false and leave the
// modes alone.
QuickActionStep enterSearch(bool changed)
{
    return {[](Controller& c) { return c.enterSearchMode(); }, changed};
}
QuickActionStep exitSearch(bool changed)
{
    return {[](Controller& c) { return c.exitSearchMode(); }, changed};
}

// The cases show the rules the controller keeps. Turning status grouping off clears collapsed
// statuses and days, and a second off is no change. Priority grouping keeps what is collapsed. An
// expand reports true only for a collapsed key. Settings made during a search are dropped when it
// ends, while the task list's own settings come back. The restoreNormal calls change the task list
// even while a search is shown. collapseCurrentDoneDays reports false when every given day is
// already collapsed.
const std::vector<QuickActionCase> quickActionCases = {
    {"a new controller shows the task list's defaults", {}, false, normalDefaults},
    {"turning status grouping off expands every group, once",
     {toggleStatus(u"EXECUTING"_s), toggleStatus(u"OPEN"_s), toggleDay(u"2025-01-05"_s),
      statusGrouping(false, true), statusGrouping(false, false)},
     false,
     {.selectedStatuses = allStatuses}},
    {"turning priority grouping on keeps what is collapsed",
     {toggleStatus(u"DONE"_s), toggleDay(u"2025-01-05"_s), priorityGrouping(true, true),
      priorityGrouping(true, false)},
     false,
     {.selectedStatuses = allStatuses,
      .isStatusGroupingEnabled = true,
      .isPriorityGroupingEnabled = true,
      .collapsedStatuses = {u"DONE"_s},
      .collapsedDoneDayKeys = {u"2025-01-05"_s}}},
    {"toggling a day twice leaves the days as they were",
     {toggleDay(u"2025-01-04"_s), toggleDay(u"2025-01-05"_s), toggleDay(u"2025-01-05"_s)},
     false,
     {.selectedStatuses = allStatuses,
      .isStatusGroupingEnabled = true,
      .collapsedDoneDayKeys = {u"2025-01-04"_s}}},
    {"expanding reports whether the group was collapsed",
     {toggleStatus(u"OPEN"_s),
      toggleStatus(u"DONE"_s),
      {[](Controller& c) { return c.expandCurrentCollapsedStatus(u"DRAFT"_s); }, false},
      {[](Controller& c) { return c.expandCurrentCollapsedStatus(u"OPEN"_s); }, true},
      {[](Controller& c) { return c.expandCurrentCollapsedDoneDay(u"2025-01-05"_s); }, false}},
     false,
     {.selectedStatuses = allStatuses,
      .isStatusGroupingEnabled = true,
      .collapsedStatuses = {u"DONE"_s}}},
    {"an equal status filter is no change",
     {{[](Controller& c) { return c.setCurrentStatusFilter(ConversationStatusFilter::all()); },
       false},
      {[](Controller& c) {
           // The earlier step passes all(), which equals the default, and returns false; a filter
           // selecting OPEN alone differs, so this step returns true.
           return c.setCurrentStatusFilter(
               ConversationStatusFilter::selected(QStringList{u"OPEN"_s}));
       },
       true}},
     false,
     {.selectedStatuses = {u"OPEN"_s}, .isStatusGroupingEnabled = true}},
    {"a second enterSearchMode resets nothing",
     {enterSearch(true), toggleStatus(u"OPEN"_s), priorityGrouping(true, true), enterSearch(false)},
     true,
     {.selectedStatuses = allStatuses,
      .isPriorityGroupingEnabled = true,
      .collapsedStatuses = {u"OPEN"_s}}},
    {"leaving search mode outside a search is no change",
     {exitSearch(false)},
     false,
     normalDefaults},
    {"a new search starts from the search defaults",
     {enterSearch(true), toggleStatus(u"DONE"_s), statusGrouping(true, true), exitSearch(true),
      enterSearch(true)},
     true,
     searchDefaults},
    {"the task list's settings survive a search",
     {toggleStatus(u"EXECUTING"_s), enterSearch(true), statusGrouping(false, false),
      toggleStatus(u"DONE"_s), priorityGrouping(true, true), exitSearch(true)},
     false,
     {.selectedStatuses = allStatuses,
      .isStatusGroupingEnabled = true,
      .collapsedStatuses = {u"EXECUTING"_s}}},
    {"the older preferences change the task list even during a search",
     {toggleStatus(u"OPEN"_s),
      enterSearch(true),
      {[](Controller& c) { return c.restoreNormalPriorityGroupingEnabled(true); }, true},
      {[](Controller& c) { return c.restoreNormalStatusGroupingEnabled(false); }, true},
      {[](Controller& c) { return c.restoreNormalStatusGroupingEnabled(false); }, false},
      exitSearch(true)},
     false,
     {.selectedStatuses = allStatuses, .isPriorityGroupingEnabled = true}},
    {"the bulk menu collapses the given days and expands them all",
     {toggleDay(u"2025-01-03"_s),
      {[](Controller& c) {
           return c.collapseCurrentDoneDays({u"2025-01-05"_s, u"2025-01-03"_s, u"2025-01-04"_s});
       },
       true},
      {[](Controller& c) { return c.collapseCurrentDoneDays({u"2025-01-04"_s}); }, false}},
     false,
     {.selectedStatuses = allStatuses,
      .isStatusGroupingEnabled = true,
      .collapsedDoneDayKeys = {u"2025-01-03"_s, u"2025-01-05"_s, u"2025-01-04"_s}}},
    {"expanding all days twice changes once",
     {toggleDay(u"2025-01-03"_s),
      toggleStatus(u"DONE"_s),
      {[](Controller& c) { return c.expandAllCurrentDoneDays(); }, true},
      {[](Controller& c) { return c.expandAllCurrentDoneDays(); }, false}},
     false,
     {.selectedStatuses = allStatuses,
      .isStatusGroupingEnabled = true,
      .collapsedStatuses = {u"DONE"_s}}},
};

// A single TEST runs every case, so SCOPED_TRACE adds the case name and step index to any failure
// message.
TEST(WorkspaceSidebarQuickActionControllerTest, ActionsChangeTheActiveMode)
{
    for (const QuickActionCase& testCase : quickActionCases) {
        SCOPED_TRACE(testCase.name);
        // A fresh controller per case keeps one case's steps from leaking into the next.
        Controller controller;
        for (size_t index = 0; index < testCase.steps.size(); ++index) {
            SCOPED_TRACE("step " + std::to_string(index));
            EXPECT_EQ(testCase.steps[index].act(controller), testCase.steps[index].changed);
        }
        EXPECT_EQ(controller.isSearchMode(), testCase.endsInSearchMode);
        EXPECT_EQ(activeMode(controller), testCase.expected);
    }
}

TEST(WorkspaceSidebarQuickActionControllerTest, CollapsedSetsAreLiveViewsOfTheMode)
{
    Controller controller;
    // The reference is taken before the toggle and still sees later changes, so it reads the
    // mode's own set rather than a copy made at the call.
    const QuickActionCollapsedSet& statuses = controller.collapsedStatuses();
    controller.toggleCurrentCollapsedStatus(u"OPEN"_s);
    EXPECT_TRUE(statuses.contains(u"OPEN"_s));
    // Turning status grouping off empties the set the reference points to.
    controller.setCurrentStatusGroupingEnabled(false);
    EXPECT_TRUE(statuses.isEmpty());
}

TEST(WorkspaceSidebarQuickActionControllerTest, SnapshotOfANewControllerHoldsBothDefaults)
{
    // A new controller snapshots offset 0, priority badges shown, and each mode at its defaults.
    const WorkspaceSidebarViewState expected{.conversationListOffset = 0,
                                             .showConversationPriorityBadges = true,
                                             .normalQuickActions = normalDefaults,
                                             .searchQuickActions = searchDefaults};
    EXPECT_EQ(Controller().snapshot(), expected);
}

TEST(WorkspaceSidebarQuickActionControllerTest, RestoreAppliesBothModesAndKeepsTheActiveOne)
{
    // The saved values are normalised on restore. The unknown search status falls back to every
    // status, and the repeated REJECTED is kept once. With grouping off, the normal mode drops its
    // collapsed keys. The normal statuses come back as OPEN then DONE, though they were saved as
    // DONE then OPEN.
    const WorkspaceSidebarViewState saved{
        .conversationListOffset = 120,
        .showConversationPriorityBadges = false,
        // Grouping off: whatever was saved as collapsed cannot be shown collapsed.
        .normalQuickActions = {.selectedStatuses = {u"DONE"_s, u"OPEN"_s},
                               .isStatusGroupingEnabled = false,
                               .isPriorityGroupingEnabled = true,
                               .collapsedStatuses = {u"OPEN"_s},
                               .collapsedDoneDayKeys = {u"2025-01-05"_s}},
        .searchQuickActions = {.selectedStatuses = {u"UNKNOWN"_s},
                               .isStatusGroupingEnabled = true,
                               .collapsedStatuses = {u"REJECTED"_s, u"DONE"_s, u"REJECTED"_s},
                               .collapsedDoneDayKeys = {u"2025-01-06"_s, u"2025-01-02"_s}}};

    Controller controller;
    // Restoring while searching must keep search active and show the restored search mode.
    controller.enterSearchMode();
    controller.restoreSnapshot(saved);

    EXPECT_TRUE(controller.isSearchMode());
    const ModeView expectedSearch{.selectedStatuses = allStatuses,
                                  .isStatusGroupingEnabled = true,
                                  .collapsedStatuses = {u"REJECTED"_s, u"DONE"_s},
                                  .collapsedDoneDayKeys = {u"2025-01-06"_s, u"2025-01-02"_s}};
    EXPECT_EQ(activeMode(controller), expectedSearch);
    const ModeView expectedNormal{.selectedStatuses = {u"OPEN"_s, u"DONE"_s},
                                  .isPriorityGroupingEnabled = true};
    // Both halves of the snapshot reflect the restore, not only the active mode.
    EXPECT_EQ(controller.snapshot().normalQuickActions, expectedNormal);
    EXPECT_EQ(controller.snapshot().searchQuickActions, expectedSearch);

    // The mode's defaults stay its own: a new search starts from them, not from the restore.
    controller.exitSearchMode();
    // A search begun after the restore starts from searchDefaults again, so the restored search
    // settings last only for the search that was open.
    controller.enterSearchMode();
    EXPECT_EQ(activeMode(controller), searchDefaults);
}

} // namespace
} // namespace vellora
