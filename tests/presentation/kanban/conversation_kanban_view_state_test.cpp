/*
 * Tests the kanban view state in three parts: how the preferences store reads and writes it, how
 * its value operations work, and how the controller debounces and flushes saves. The store reads a
 * JSON string under one key and, when that text is not a JSON object, falls back to two older
 * per-setting keys. The value tests check that scroll offsets and collapsed ids are kept per
 * layout, and that changes touch only the layout of the current grouping and order. The controller
 * tests use a manual clock and a recording store, so the time and content of each write can be
 * checked.
 */
#include "presentation/kanban/conversation_kanban_view_preferences_store.h"
#include "presentation/kanban/conversation_kanban_view_state.h"
#include "presentation/kanban/conversation_kanban_view_state_controller.h"

#include "infrastructure/preferences/in_memory_preference_store.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace vellora {
namespace {

using namespace Qt::StringLiterals;
using State = ConversationKanbanViewState;
using Grouping = ConversationKanbanGroupingMode;
using Order = ConversationKanbanOrderMode;
using Store = SharedPreferencesConversationKanbanViewPreferencesStore;

// Layout keys join a grouping name and an order name. These two are the keys for status with
// recent activity, and for priority with secondary grouping.
const QString statusRecent = u"status:recentActivity"_s;
const QString prioritySections = u"priority:secondaryGrouping"_s;

// --- reading the stored form -----------------------------------------------------------------

struct ReadCase
{
    // Shown through SCOPED_TRACE, so a failure names its case.
    const char* name;
    // Preference values; an empty optional leaves the key out.
    std::optional<QString> stored;
    // The older keys matter only in the cases whose stored text is missing or is not a JSON
    // object. A valid object ignores them, as the last case shows.
    std::optional<QString> legacyGrouping;
    std::optional<QString> legacySort;
    State expected;
};

// Builds the fields for a state whose filter selects just the given statuses.
State::Fields withStatuses(QStringList statuses)
{
    return State::Fields{.statusFilter = ConversationStatusFilter::selected(statuses)};
}

std::vector<ReadCase> readCases()
{
    // Each case sets up to three preference keys and expects one decoded state. Unknown names,
    // non-strings and repeats are dropped, and statuses are put in canonical order, OPEN before
    // DONE. A filter that ends up empty or holding all five statuses equals the default, so it
    // compares equal to State(). Offsets must be numbers above zero, and an offset given as a
    // string like "9" is dropped. Collapsed id lists are deduplicated and sorted, and a layout
    // whose lists all end up empty disappears.
    return {
        {"nothing stored gives the defaults", std::nullopt, std::nullopt, std::nullopt, State()},
        {"older order name priority reads as sections", uR"({"orderMode":"priority"})"_s,
         std::nullopt, std::nullopt, State({.orderMode = Order::secondaryGrouping})},
        {"unknown grouping reads as status",
         uR"({"groupingMode":"colour","orderMode":"secondaryGrouping"})"_s, std::nullopt,
         std::nullopt, State({.orderMode = Order::secondaryGrouping})},
        {"statuses keep known ones once in canonical order",
         uR"({"statuses":["OPEN","DONE","OPEN",7,"LATER"]})"_s, std::nullopt, std::nullopt,
         State(withStatuses({u"OPEN"_s, u"DONE"_s}))},
        {"DONE before OPEN is stored canonically", uR"({"statuses":["DONE","OPEN"]})"_s,
         std::nullopt, std::nullopt, State(withStatuses({u"OPEN"_s, u"DONE"_s}))},
        {"an empty status array is every status", uR"({"statuses":[]})"_s, std::nullopt,
         std::nullopt, State()},
        {"all five statuses are every status",
         uR"({"statuses":["DRAFT","OPEN","EXECUTING","DONE","REJECTED"]})"_s, std::nullopt,
         std::nullopt, State()},
        {"statuses that are not an array are every status", uR"({"statuses":"OPEN"})"_s,
         std::nullopt, std::nullopt, State()},
        {"an integer offset reads as a real; 0 and below are dropped",
         uR"({"horizontalScrollOffsetsByLayout":{"status:recentActivity":120,"a":0,"b":-3,"c":"9"}})"_s,
         std::nullopt, std::nullopt,
         State({.horizontalScrollOffsetsByLayout = {{statusRecent, 120.0}}})},
        {"a selected id of spaces reads as none", uR"({"lastSelectedConversationId":"   "})"_s,
         std::nullopt, std::nullopt, State()},
        {"a selected id keeps its own spaces", uR"({"lastSelectedConversationId":" c1 "})"_s,
         std::nullopt, std::nullopt, State({.lastSelectedConversationId = u" c1 "_s})},
        {"a query is taken as typed; a number is no query",
         uR"({"query":"  two  words ","lastSelectedConversationId":5})"_s, std::nullopt,
         std::nullopt, State({.query = u"  two  words "_s})},
        {"collapsed ids are unique and sorted; empty lists and layouts vanish",
         uR"({"collapsedGroupIdsByLayout":{"status:recentActivity":{"DONE":["2024-03-02","2024-03-01","2024-03-02",4],"OPEN":[]},"x":{"OPEN":[]},"y":[]}})"_s,
         std::nullopt, std::nullopt,
         State(
             {.collapsedGroupIdsByLayout = {{statusRecent,
                                             {{u"DONE"_s, {u"2024-03-01"_s, u"2024-03-02"_s}}}}}})},
        {"column offsets keep only layouts with a kept offset",
         uR"({"columnScrollOffsetsByLayout":{"priority:secondaryGrouping":{"priority-5":40.5,"priority-4":0},"status:recentActivity":{"OPEN":-1},"z":3}})"_s,
         std::nullopt, std::nullopt,
         State({.columnScrollOffsetsByLayout = {{prioritySections, {{u"priority-5"_s, 40.5}}}}})},
        {"an empty array falls back to the older keys", u"[]"_s, u"priority"_s, u"priority"_s,
         State({.groupingMode = Grouping::priority, .orderMode = Order::secondaryGrouping})},
        {"text that is not JSON falls back to the older keys", u"{oops"_s, u"priority"_s,
         std::nullopt, State({.groupingMode = Grouping::priority})},
        {"an empty text falls back to the older keys", u""_s, std::nullopt, u"secondaryGrouping"_s,
         State({.orderMode = Order::secondaryGrouping})},
        {"a valid object ignores the older keys", uR"({"groupingMode":"status"})"_s, u"priority"_s,
         u"priority"_s, State()},
    };
}

TEST(ConversationKanbanViewStateTest, ReadsTheStoredFormLeniently)
{
    // Each case gets a fresh in-memory store, so keys from one case never leak into the next.
    for (const ReadCase& c : readCases()) {
        SCOPED_TRACE(c.name);
        InMemoryPreferenceStore preferences;
        // An empty optional leaves the key unset, which is different from storing an empty string.
        // The "an empty text" case relies on that difference.
        if (c.stored)
            preferences.setString(Store::storageKey, *c.stored);
        if (c.legacyGrouping)
            preferences.setString(Store::legacyGroupingKey, *c.legacyGrouping);
        if (c.legacySort)
            preferences.setString(Store::legacySortKey, *c.legacySort);
        // A new Store is built over the filled preferences and decodes them in a single read()
        // call.
        EXPECT_TRUE(Store(preferences).read() == c.expected);
    }
}

TEST(ConversationKanbanViewStateTest, WritesEveryMemberInOrderAndReadsItBack)
{
    // Sets every member except the selected id, so the written JSON shows how a missing id is
    // encoded.
    const State state({
        .groupingMode = Grouping::priority,
        .orderMode = Order::secondaryGrouping,
        .statusFilter = ConversationStatusFilter::selected(QStringList{u"DONE"_s, u"OPEN"_s}),
        .query = u"ab"_s,
        .horizontalScrollOffsetsByLayout = {{prioritySections, 120}},
        .columnScrollOffsetsByLayout = {{prioritySections, {{u"priority-5"_s, 8.5}}}},
        .collapsedGroupIdsByLayout = {{prioritySections, {{u"priority-5"_s, {u"OPEN"_s}}}}},
    });
    InMemoryPreferenceStore preferences;
    Store store(preferences);
    store.write(state);

    // The members appear in a fixed order. Statuses given as DONE, OPEN are written canonically as
    // OPEN, DONE. The integer offset 120 is written as the real 120.0, and the absent selected id
    // becomes null.
    EXPECT_EQ(
        preferences.string(Store::storageKey),
        uR"({"groupingMode":"priority","orderMode":"secondaryGrouping","statuses":["OPEN","DONE"],)"
        uR"("query":"ab","lastSelectedConversationId":null,)"
        uR"("horizontalScrollOffsetsByLayout":{"priority:secondaryGrouping":120.0},)"
        uR"("columnScrollOffsetsByLayout":{"priority:secondaryGrouping":{"priority-5":8.5}},)"
        uR"("collapsedGroupIdsByLayout":{"priority:secondaryGrouping":{"priority-5":["OPEN"]}}})"_s);
    // The written form must read back into an equal state.
    EXPECT_TRUE(store.read() == state);
    // These keys were never set here, so this checks that a write does not create the older keys.
    EXPECT_FALSE(preferences.contains(Store::legacyGroupingKey));
    EXPECT_FALSE(preferences.contains(Store::legacySortKey));
}

TEST(ConversationKanbanViewStateTest, AWriteTheStoreRefusesThrows)
{
    InMemoryPreferenceStore preferences;
    // With a failing in-memory store, write() must surface the failure as std::runtime_error
    // rather than swallow it.
    preferences.setFailing(true);
    EXPECT_THROW(Store(preferences).write(State()), std::runtime_error);
}

// --- operations on the value -----------------------------------------------------------------

TEST(ConversationKanbanViewStateTest, ScrollAndCollapseChangesTouchOnlyTheCurrentLayout)
{
    // The state starts with an offset of 50 stored under the status/recent-activity layout. It
    // then switches to priority with secondary grouping, so every with* call below writes under
    // the priority layout key and must leave the 50 alone.
    const State priority =
        State({.groupingMode = Grouping::priority,
               .orderMode = Order::secondaryGrouping,
               .horizontalScrollOffsetsByLayout = {{statusRecent, 50}}})
            .withCurrentHorizontalScrollOffset(30)
            .withCurrentColumnScrollOffset(u"priority-5"_s, 12)
            .withCurrentCollapsedGroupIds(u"priority-5"_s, {u"OPEN"_s, u"DONE"_s});
    EXPECT_EQ(priority.currentHorizontalScrollOffset(), 30);
    EXPECT_EQ(priority.horizontalScrollOffsetsByLayout().at(statusRecent), 50);
    EXPECT_EQ(priority.currentColumnScrollOffset(u"priority-5"_s), 12);
    // Given as OPEN, DONE, the collapsed ids come back sorted.
    EXPECT_EQ(priority.currentCollapsedGroupIds(u"priority-5"_s),
              (QStringList{u"DONE"_s, u"OPEN"_s}));

    // An offset of zero or below removes its entry instead of storing it, and an empty id list
    // removes its group. A layout left with nothing is removed too, so both maps end up empty.
    const State cleared = priority.withCurrentHorizontalScrollOffset(-5)
                              .withCurrentColumnScrollOffset(u"priority-5"_s, 0)
                              .withCurrentCollapsedGroupIds(u"priority-5"_s, {});
    EXPECT_EQ(cleared.horizontalScrollOffsetsByLayout(),
              (State::LayoutOffsets{{statusRecent, 50}}));
    EXPECT_TRUE(cleared.columnScrollOffsetsByLayout().empty());
    EXPECT_TRUE(cleared.collapsedGroupIdsByLayout().empty());

    // Switching back to status with recent activity makes that layout current again, and its
    // untouched offset of 50 is read back.
    const State back =
        cleared.copyWith({.groupingMode = Grouping::status, .orderMode = Order::recentActivity});
    EXPECT_EQ(back.currentHorizontalScrollOffset(), 50);
}

TEST(ConversationKanbanViewStateTest, CopyWithTellsAClearedIdFromALeftOutOne)
{
    // Leaving the id out of copyWith keeps the current one. Passing an explicit empty optional
    // clears it.
    const State selected({.lastSelectedConversationId = u"c1"_s});
    EXPECT_EQ(selected.copyWith({.query = u"x"_s}).lastSelectedConversationId(), u"c1"_s);
    EXPECT_EQ(selected.copyWith({.lastSelectedConversationId = std::optional<QString>()})
                  .lastSelectedConversationId(),
              std::nullopt);
}

// --- the controller --------------------------------------------------------------------------

// A store that records the time and state of every write.
class RecordingKanbanStore final : public ConversationKanbanViewPreferencesStore
{
public:
    // One write as the store saw it, stamped with the clock time at which the controller called
    // write().
    struct Write
    {
        qint64 atMs;
        State state;
    };

    explicit RecordingKanbanStore(const Clock& clock)
        : m_clock(clock)
    {}

    // Returns whatever the test put in `stored`, so restore() can be given any state.
    State read() override { return stored; }
    void write(const State& state) override
    {
        // Records the write first, then makes the state what later read() calls return.
        writes.push_back({m_clock.nowMs(), state});
        stored = state;
    }

    State stored;
    std::vector<Write> writes;

private:
    const Clock& m_clock;
};

// Members are built in declaration order, so the clock exists before the store and the controller
// that refer to it. startMs is taken after both are built.
class ConversationKanbanViewStateControllerTest : public ::testing::Test
{
protected:
    test::ManualClock clock;
    RecordingKanbanStore store{clock};
    ConversationKanbanViewStateController controller{store, clock};
    const qint64 startMs = clock.nowMs();
};

TEST_F(ConversationKanbanViewStateControllerTest, AnEqualUpdateSchedulesNothing)
{
    // An update equal to the current state returns false, starts no timer and never leads to a
    // write.
    EXPECT_FALSE(controller.update(State()));
    EXPECT_EQ(clock.activeTimerCount(), 0);
    clock.advance(1000);
    EXPECT_TRUE(store.writes.empty());
}

TEST_F(ConversationKanbanViewStateControllerTest, UpdatesInABurstWriteOnceAfterTheLast)
{
    // The write happens 180 ms after the last update of the burst, not the first. The second
    // update at t=100 restarts the wait, so 100 + 179 gives nothing and one more millisecond gives
    // the write at 280.
    EXPECT_TRUE(controller.update(State({.query = u"a"_s})));
    clock.advance(100);
    EXPECT_TRUE(controller.update(State({.query = u"ab"_s})));
    clock.advance(179);
    EXPECT_TRUE(store.writes.empty());
    clock.advance(1);
    ASSERT_EQ(store.writes.size(), 1u);
    EXPECT_EQ(store.writes[0].atMs - startMs, 280);
    EXPECT_EQ(store.writes[0].state.query(), u"ab"_s);
}

TEST_F(ConversationKanbanViewStateControllerTest, RestoreAdoptsTheStoredStateOnlyBeforeAnyUpdate)
{
    store.stored = State({.groupingMode = Grouping::priority});
    // The first restore adopts the stored state and returns true. A second restore returns false.
    // Restoring starts no save timer.
    EXPECT_TRUE(controller.restore());
    EXPECT_EQ(controller.viewState().groupingMode(), Grouping::priority);
    EXPECT_FALSE(controller.restore());
    EXPECT_EQ(clock.activeTimerCount(), 0);

    // After a local update, restore refuses the stored state and keeps the local query.
    controller.update(State({.query = u"local"_s}));
    store.stored = State({.query = u"stored"_s});
    EXPECT_FALSE(controller.restore());
    EXPECT_EQ(controller.viewState().query(), u"local"_s);
}

TEST_F(ConversationKanbanViewStateControllerTest, DisposeDropsAPendingSaveAndFlushAlwaysWrites)
{
    // dispose() drops the pending debounced save, so no write happens even after the delay has
    // passed.
    controller.update(State({.query = u"a"_s}));
    controller.dispose();
    clock.advance(1000);
    EXPECT_TRUE(store.writes.empty());

    // flush() writes the current state each time it is called, even after dispose() and even with
    // nothing changed, so two calls give two writes.
    controller.flush();
    controller.flush();
    ASSERT_EQ(store.writes.size(), 2u);
    EXPECT_EQ(store.writes[1].state.query(), u"a"_s);
}

TEST_F(ConversationKanbanViewStateControllerTest, FlushCancelsThePendingSave)
{
    // flush() writes at once and cancels the pending timer, so the delay passing later adds no
    // second write.
    controller.update(State({.query = u"a"_s}));
    controller.flush();
    clock.advance(1000);
    EXPECT_EQ(store.writes.size(), 1u);
}

} // namespace
} // namespace vellora
