/*
 * Checks the sidebar's reveal requests: what each factory fills in, how requests compare and hash,
 * which list entry stands for a target, which collapsed groups must open to show a hidden task,
 * the scroll offset and visibility maths, and the two trackers that turn successive list builds
 * into reveal requests. Requests are plain values compared field by field, with the hidden-target
 * resolver held as a pointer. Expansion plans are built against a
 * WorkspaceSidebarQuickActionController whose grouping and collapse state each case sets up first,
 * and against a record lookup that may return null. Each tracker keeps state between updates, so
 * every case feeds its builds in order to a fresh tracker.
 */
#include "presentation/screens/workspace_sidebar/sidebar_conversation_reveal.h"

#include "core/scoped_time_zone.h"
#include "presentation/screens/workspace_sidebar/selected_conversation_reveal_trackers.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar_quick_action_controller.h"
#include "sidebar_list_fixtures.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace vellora {
namespace {

using Request = SidebarConversationRevealRequest;
using Plan = SidebarConversationRevealExpansionPlan;

// The five positional values are the target, a duration, an alignment fraction, a flag and the
// resolver pointer. tagSearch differs from creation only in its resolver, quickSearch uses a
// shorter time and a smaller alignment, and activityBump and doneGroup set the flag.
TEST(SidebarConversationRevealRequestTest, FactoriesCarryTheirValues)
{
    // Resolvers are shared objects taken by reference, so the expected requests hold the addresses
    // of those same objects.
    const auto& expand = SidebarConversationRevealHiddenTargetResolver::expandCollapsedGroups();
    const auto& noop = SidebarConversationRevealHiddenTargetResolver::noop();
    const SidebarConversationRevealTarget a = SidebarConversationTileRevealTarget{u"a"_s};
    EXPECT_EQ(Request::creation(u"a"_s), (Request{a, 220ms, 0.12, false, &noop}));
    EXPECT_EQ(Request::tagSearch(u"a"_s), (Request{a, 220ms, 0.12, false, &expand}));
    EXPECT_EQ(Request::quickSearch(u"a"_s), (Request{a, 180ms, 0.08, false, &noop}));
    EXPECT_EQ(Request::activityBump(u"a"_s), (Request{a, 220ms, 0.12, true, &noop}));
    EXPECT_EQ(Request::doneGroup(),
              (Request{SidebarConversationDoneGroupRevealTarget{}, 220ms, 0.12, true, &noop}));
}

TEST(SidebarConversationRevealRequestTest, RequestsAreEqualByAllTheirValues)
{
    struct EqualityCase
    {
        const char* name;
        Request left;
        Request right;
        bool equal;
    };
    // Each row checks equality one way; equal rows must also hash alike. creation and navigation
    // carry the same values, and a request built without a resolver equals doneGroup(), so the
    // omitted resolver defaults to the noop one.
    const std::vector<EqualityCase> cases = {
        {"two creations of a task", Request::creation(u"a"_s), Request::creation(u"a"_s), true},
        {"creation and navigation", Request::creation(u"a"_s), Request::navigation(u"a"_s), true},
        {"another task", Request::creation(u"a"_s), Request::creation(u"b"_s), false},
        {"quick search moves less", Request::quickSearch(u"a"_s), Request::creation(u"a"_s), false},
        {"quick search and navigation", Request::quickSearch(u"a"_s), Request::navigation(u"a"_s),
         false},
        {"another resolver", Request::tagSearch(u"a"_s), Request::creation(u"a"_s), false},
        {"skipped when visible", Request::activityBump(u"a"_s), Request::creation(u"a"_s), false},
        {"DONE group requests", Request::doneGroup(),
         Request{SidebarConversationDoneGroupRevealTarget{}, 220ms, 0.12, true}, true},
        {"the DONE group is no task", Request::doneGroup(),
         Request{SidebarConversationTileRevealTarget{u"DONE"_s}, 220ms, 0.12, true}, false},
    };
    for (const EqualityCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(testCase.left == testCase.right, testCase.equal);
        if (testCase.equal) {
            EXPECT_EQ(qHash(testCase.left), qHash(testCase.right));
        }
    }
    // The DONE group target hashes like the string "DONE", while the cases above show it is
    // unequal to a tile whose id is "DONE": the hashes collide and equality still tells them
    // apart.
    EXPECT_EQ(qHash(SidebarConversationRevealTarget{SidebarConversationDoneGroupRevealTarget{}}),
              qHash(u"DONE"_s));
}

TEST(SidebarConversationRevealRequestTest, PresenceAndTheEntryThatStandsForTheTarget)
{
    // A day separator comes before the DONE status separator here, yet the expected entry is the
    // status separator at index 2, so a DONE status separator wins over day separators wherever it
    // sits.
    const ConversationListEntries withDoneSeparator{
        ConversationIdListEntry{u"a"_s, std::nullopt},
        ConversationDoneDaySeparatorEntry{u"2025-01-06"_s, u"Jan 6, 2025"_s, 1, false},
        ConversationStatusSeparatorEntry{u"DONE"_s, 1, true}};
    // Without a DONE status separator the first day separator, index 1, stands for the DONE group
    // rather than a later day.
    const ConversationListEntries daysOnly{
        ConversationIdListEntry{u"a"_s, u"OPEN"_s},
        ConversationDoneDaySeparatorEntry{u"2025-01-06"_s, u"Jan 6, 2025"_s, 1, true},
        ConversationDoneDaySeparatorEntry{u"2025-01-05"_s, u"Jan 5, 2025"_s, 1, false}};
    const ConversationListEntries noDone{ConversationStatusSeparatorEntry{u"OPEN"_s, 1, false},
                                         ConversationIdListEntry{u"a"_s, u"OPEN"_s}};
    struct PresenceCase
    {
        const char* name;
        Request request;
        ConversationListEntries entries;
        std::optional<int> entryIndex;
    };
    const std::vector<PresenceCase> cases = {
        {"a listed task", Request::creation(u"a"_s), noDone, 1},
        {"a task not listed", Request::creation(u"b"_s), noDone, std::nullopt},
        {"the DONE status separator before any day", Request::doneGroup(), withDoneSeparator, 2},
        {"the first day when status separators are hidden", Request::doneGroup(), daysOnly, 1},
        {"no DONE group", Request::doneGroup(), noDone, std::nullopt},
        {"an empty list", Request::doneGroup(), {}, std::nullopt},
    };
    for (const PresenceCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // entryIndexIn gives the position of the standing entry, and isPresentIn must agree with
        // whether that index exists, an empty list included.
        EXPECT_EQ(testCase.request.entryIndexIn(testCase.entries), testCase.entryIndex);
        EXPECT_EQ(testCase.request.isPresentIn(testCase.entries), testCase.entryIndex.has_value());
    }
}

class SidebarConversationRevealExpansionTest : public ::testing::Test
{
protected:
    // Day keys follow the local zone, so the fixture pins one where a late-evening completion
    // already falls on the next UTC day; without it the expected day key would depend on the
    // machine running the test.
    test::ScopedTimeZone m_zone{"America/New_York"};
};

TEST_F(SidebarConversationRevealExpansionTest, PlansExpandTheGroupsThatHideATask)
{
    // 23:59 on Jan 5 in New York, already Jan 6 in UTC.
    const qint64 completedAt = test::utcMs(2025, 1, 6, 4, 59);
    // Only three records exist; the "gone" id is left out so the lookup returns null for it.
    QHash<QString, ConversationListOrderRecord> records;
    for (const auto& task : std::vector<test::ListTask>{{"done", "DONE", false, 3, completedAt},
                                                        {"pinned", "DONE", true, 3, completedAt},
                                                        {"open", "OPEN"}})
        records.insert(QString::fromUtf8(task.id), test::listRecord(task));

    struct ExpansionCase
    {
        const char* name;
        Request request;
        bool statusGrouping = true;
        bool priorityGrouping = false;
        // Defaults collapse both statuses and one day, with status grouping on and priority
        // grouping off, so cases that give only a name and a request run against that state.
        QStringList collapsedStatuses = {u"DONE"_s, u"OPEN"_s};
        QStringList collapsedDays = {u"2025-01-05"_s};
        Plan expected = {};
    };
    // Expected plans are {status to expand, day key to expand}. The done task's local day is the
    // collapsed day key, so inside a collapsed DONE group both open; with priority grouping only
    // the status opens; with the group already expanded only the day; another collapsed day gives
    // nothing. The pinned task, status grouping off, a missing record, a noop resolver and the
    // DONE group target each give an empty plan.
    const std::vector<ExpansionCase> cases = {
        {"a collapsed day inside a collapsed DONE group",
         Request::tagSearch(u"done"_s),
         true,
         false,
         {u"DONE"_s, u"OPEN"_s},
         {u"2025-01-05"_s},
         {u"DONE"_s, u"2025-01-05"_s}},
        {"with priority grouping there are no days",
         Request::tagSearch(u"done"_s),
         true,
         true,
         {u"DONE"_s, u"OPEN"_s},
         {u"2025-01-05"_s},
         {u"DONE"_s, std::nullopt}},
        {"an expanded group with a collapsed day",
         Request::tagSearch(u"done"_s),
         true,
         false,
         {},
         {u"2025-01-05"_s},
         {std::nullopt, u"2025-01-05"_s}},
        {"another collapsed day",
         Request::tagSearch(u"done"_s),
         true,
         false,
         {},
         {u"2025-01-06"_s},
         {}},
        {"a collapsed status without days",
         Request::tagSearch(u"open"_s),
         true,
         false,
         {u"OPEN"_s},
         {},
         {u"OPEN"_s, std::nullopt}},
        {"a pinned task", Request::tagSearch(u"pinned"_s)},
        {"status grouping off", Request::tagSearch(u"done"_s), false, false, {}, {}},
        {"a task without a record", Request::tagSearch(u"gone"_s)},
        {"a request that expands nothing", Request::creation(u"done"_s)},
        {"the DONE group",
         Request{SidebarConversationDoneGroupRevealTarget{}, 220ms, 0.12, true,
                 &SidebarConversationRevealHiddenTargetResolver::expandCollapsedGroups()}},
    };
    for (const ExpansionCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A fresh controller per case keeps collapse state from one case out of the next.
        WorkspaceSidebarQuickActionController quickActions;
        quickActions.setCurrentPriorityGroupingEnabled(testCase.priorityGrouping);
        for (const QString& status : testCase.collapsedStatuses)
            quickActions.toggleCurrentCollapsedStatus(status);
        quickActions.collapseCurrentDoneDays(testCase.collapsedDays);
        quickActions.setCurrentStatusGroupingEnabled(testCase.statusGrouping);

        // The lookup hands the plan a pointer into the hash, or null for an unknown id.
        const Plan plan = testCase.request.hiddenTargetExpansionPlan(
            [&records](const QString& id) {
                const auto found = records.constFind(id);
                return found == records.cend() ? nullptr : &*found;
            },
            quickActions);
        EXPECT_EQ(plan, testCase.expected);
        // isEmpty must be true exactly when neither the status nor the day key is set.
        EXPECT_EQ(plan.isEmpty(), !testCase.expected.status && !testCase.expected.doneDayKey);
    }
}

// Applying removes only the plan's status and day key from the collapsed sets; OPEN and the other
// day stay collapsed.
TEST(SidebarConversationRevealPlanTest, ApplyingAPlanExpandsItsGroupsInTheActiveMode)
{
    WorkspaceSidebarQuickActionController quickActions;
    quickActions.toggleCurrentCollapsedStatus(u"DONE"_s);
    quickActions.toggleCurrentCollapsedStatus(u"OPEN"_s);
    quickActions.collapseCurrentDoneDays({u"2025-01-05"_s, u"2025-01-04"_s});

    Plan{u"DONE"_s, u"2025-01-05"_s}.apply(quickActions);

    EXPECT_EQ(quickActions.collapsedStatuses().values(), QStringList{u"OPEN"_s});
    EXPECT_EQ(quickActions.collapsedDoneDayKeys().values(), QStringList{u"2025-01-04"_s});
}

TEST(SidebarConversationRevealOffsetTest, RevealOffsetsAndVisibility)
{
    // A 50-high row in a 300-high viewport over a list that scrolls up to 1000.
    struct OffsetCase
    {
        qreal top;
        double alignment;
        qreal expected;
    };
    // The expectations fit top − alignment × (viewport − row height), clamped to 0..maximum: 500 −
    // 0.12 × 250 = 470, alignment 1 gives 250, top 10 gives −20 clamped to 0, and top 1200 gives
    // 1170 clamped to 1000.
    for (const OffsetCase& c : std::vector<OffsetCase>{
             {500, 0.12, 470}, {500, 0, 500}, {500, 1, 250}, {10, 0.12, 0}, {1200, 0.12, 1000}}) {
        SCOPED_TRACE(c.top);
        EXPECT_DOUBLE_EQ(sidebarConversationRevealOffset(c.top, 50, 300, c.alignment, 1000),
                         c.expected);
    }

    struct VisibleCase
    {
        qreal offset;
        bool visible;
    };
    // Fully in view for offsets 250 (row at the bottom edge) to 500 (row at the top edge).
    for (const VisibleCase& c : std::vector<VisibleCase>{
             {249.4, false}, {249.6, true}, {400, true}, {500.4, true}, {500.6, false}}) {
        SCOPED_TRACE(c.offset);
        // The cases straddle each edge by 0.4 and 0.6, so an edge missed by under half a unit
        // still counts as fully in view.
        EXPECT_EQ(isSidebarConversationRevealTargetVisible(500, 50, 300, c.offset, 1000),
                  c.visible);
    }
    // Near the end the top-edge offset is clamped to the scroll range.
    EXPECT_TRUE(isSidebarConversationRevealTargetVisible(1250, 50, 300, 1000, 1000));
}

// Builds an unpinned priority-3 record with no completion time, varying only id, status and last
// activity.
ConversationListOrderRecord recordOf(const char* id, const char* status,
                                     qint64 lastActivityAt = 100)
{
    return test::listRecord({id, status, false, 3, std::nullopt, lastActivityAt});
}

TEST(SelectedConversationStatusRevealTrackerTest, AStatusChangeOfTheSelectedTaskAsksForAReveal)
{
    struct Build
    {
        std::optional<ConversationListOrderRecord> record;
        std::optional<QString> selected;
        std::optional<Request> expected;
    };
    struct TrackerCase
    {
        const char* name;
        std::vector<Build> builds;
    };
    const std::optional<QString> a = u"a"_s;
    // Each case is a sequence of builds with the request expected after each. A status change of
    // the selected task asks for a creation-style reveal, except a change into DONE or REJECTED;
    // the first build and a changed selection ask for nothing, and a missing record or no
    // selection also drop the remembered status, so the next build has nothing to compare with.
    const std::vector<TrackerCase> cases = {
        {"OPEN to EXECUTING",
         {{recordOf("a", "OPEN"), a, {}},
          {recordOf("a", "EXECUTING"), a, Request::creation(u"a"_s)},
          {recordOf("a", "EXECUTING"), a, {}}}},
        {"to DONE or REJECTED",
         {{recordOf("a", "OPEN"), a, {}},
          {recordOf("a", "DONE"), a, {}},
          {recordOf("a", "REJECTED"), a, {}},
          {recordOf("a", "DRAFT"), a, Request::creation(u"a"_s)}}},
        {"another selection",
         {{recordOf("a", "OPEN"), a, {}}, {recordOf("b", "EXECUTING"), u"b"_s, {}}}},
        {"a task no longer listed is forgotten",
         {{recordOf("a", "OPEN"), a, {}},
          {std::nullopt, a, {}},
          {recordOf("a", "EXECUTING"), a, {}}}},
        {"no selection",
         {{recordOf("a", "OPEN"), a, {}},
          {recordOf("a", "OPEN"), std::nullopt, {}},
          {recordOf("a", "EXECUTING"), a, {}}}},
    };
    for (const TrackerCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        SelectedConversationStatusRevealTracker tracker;
        for (size_t index = 0; index < testCase.builds.size(); ++index) {
            SCOPED_TRACE("build " + std::to_string(index));
            const Build& build = testCase.builds[index];
            // A missing record is passed as null.
            EXPECT_EQ(tracker.update(build.record ? &*build.record : nullptr, build.selected),
                      build.expected);
        }
    }
}

TEST(SelectedConversationAutosaveRevealTrackerTest, AnAutosaveThatMovesTheTaskAsksOnce)
{
    // Both signals carry activity 200, which the record's last activity must reach before the
    // signal counts.
    const ConversationRevealSignal signalA{
        .sequence = 1, .conversationId = u"a"_s, .activityAt = 200};
    const ConversationRevealSignal signalB{
        .sequence = 2, .conversationId = u"b"_s, .activityAt = 200};
    struct Build
    {
        std::optional<ConversationRevealSignal> signal;
        qint64 lastActivityAt;
        std::optional<int> listIndex;
        std::optional<Request> expected;
    };
    struct TrackerCase
    {
        const char* name;
        std::vector<Build> builds;
    };
    const auto bump = Request::activityBump(u"a"_s);
    // A signal for the task gives an activityBump reveal once the record's last activity has
    // reached the signal's and the list index differs from the previous build. A signal whose bump
    // left the index unchanged, or that arrives on the first build, is consumed with no reveal,
    // and a consumed signal gives nothing later, even after the task leaves the list (null index)
    // and returns.
    const std::vector<TrackerCase> cases = {
        {"the bump moved the task; the same signal later gives nothing",
         {{{}, 100, 3, {}}, {signalA, 200, 0, bump}, {signalA, 200, 0, {}}, {signalA, 300, 2, {}}}},
        {"the signal waits until the list shows the bump",
         {{{}, 100, 3, {}}, {signalA, 100, 3, {}}, {signalA, 200, 0, bump}}},
        {"a bump that did not move the task consumes the signal",
         {{{}, 100, 0, {}}, {signalA, 200, 0, {}}, {signalA, 300, 2, {}}}},
        {"the first build has nothing to compare with",
         {{signalA, 200, 0, {}}, {signalA, 300, 1, {}}}},
        {"a signal for another task", {{{}, 100, 3, {}}, {signalB, 200, 0, {}}}},
        {"forgetting the task keeps a handled signal handled",
         {{{}, 100, 3, {}},
          {signalA, 200, 0, bump},
          {signalA, 200, std::nullopt, {}},
          {signalA, 200, 0, {}},
          {signalA, 300, 2, {}}}},
    };
    for (const TrackerCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        SelectedConversationAutosaveRevealTracker tracker;
        for (size_t index = 0; index < testCase.builds.size(); ++index) {
            SCOPED_TRACE("build " + std::to_string(index));
            const Build& build = testCase.builds[index];
            // Id, status and selection stay "a" in every build, so only the signal, the last
            // activity and the list index drive the answers.
            const ConversationListOrderRecord record = recordOf("a", "OPEN", build.lastActivityAt);
            EXPECT_EQ(tracker.update(build.signal, &record, u"a"_s, build.listIndex),
                      build.expected);
        }
    }
}

} // namespace
} // namespace vellora
