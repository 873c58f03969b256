/*
 * Checks the sidebar grouping strategies that turn conversation records into list entries, plus
 * the collapsible day keys and the separator label texts. Each table case builds records from
 * ListTask fixtures and runs the strategy chosen by its SidebarConversationListGrouping. It
 * renders the entries with test::describeEntries and compares the result with the expected
 * strings. The fixture fixes the zone to New York, so DONE tasks group by local day, including
 * days of 23 and 25 hours.
 */
#include "presentation/screens/workspace_sidebar/conversation_list_grouping.h"

#include "core/scoped_time_zone.h"
#include "presentation/screens/workspace_sidebar/conversation_separator_labels.h"
#include "sidebar_list_fixtures.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using test::ListTask;
using test::utcMs;

// Local days of New York (UTC-5 in January): 23:59 on Jan 5 and 00:01 on Jan 6 are one UTC day.
const qint64 jan5At1759 = utcMs(2025, 1, 5, 22, 59);
// 04:59 UTC on Jan 6 is 23:59 on Jan 5 at UTC-5.
const qint64 jan5At2359 = utcMs(2025, 1, 6, 4, 59);
// 05:01 UTC is 00:01 on Jan 6 local, two minutes after jan5At2359 but on the next local day.
const qint64 jan6At0001 = utcMs(2025, 1, 6, 5, 1);
// 23:00 UTC is 18:00 on Jan 5 local.
const qint64 jan5At1800 = utcMs(2025, 1, 5, 23, 0); // Jan 5 on the UTC calendar
// 01:00 UTC on Jan 6 is 20:00 on Jan 5 local, so it shares a local day with jan5At1800 across two
// UTC days.
const qint64 jan5At2000 = utcMs(2025, 1, 6, 1, 0);  // Jan 6 on the UTC calendar

const SidebarConversationListGrouping byStatus{.isStatusGroupingEnabled = true};
const SidebarConversationListGrouping byPriority{.isPriorityGroupingEnabled = true};
const SidebarConversationListGrouping byBoth{.isStatusGroupingEnabled = true,
                                             .isPriorityGroupingEnabled = true};

struct GroupingCase
{
    const char* name;
    SidebarConversationListGrouping grouping;
    std::vector<ListTask> tasks;
    QStringList expected;
};

// Worked examples: DRAFT and REJECTED take their fixed places, then WAITING and BLOCKED follow in
// order of first appearance. Activity 0 falls back to the update time, so "updated" lands on Jan
// 5. With equal completion, w (activity 20) leads. Alpha and alpha then compare equal without
// case, so ids put b before c, and Beta comes last. On Mar 9, 03:30 UTC on Mar 10 is 23:30 EDT at
// UTC-4, which keeps it on Mar 9.
const std::vector<GroupingCase> groupingCases = {
    {"flat lists the tasks as given, ignoring collapsed groups",
     {.collapsedStatuses = {u"OPEN"_s}},
     {{"b", "DONE"}, {"a", "OPEN"}},
     {u"task:b"_s, u"task:a"_s}},
    {"pinned tasks first, then status groups in fixed order, other statuses last",
     byStatus,
     {{"d", "DONE", false, 3, jan5At2359},
      {"blocked", "BLOCKED_ON_REVIEW"},
      {"o", "OPEN"},
      {"e", "EXECUTING"},
      {"p", "DONE", true}},
     {u"task:p"_s, u"status:EXECUTING (1)"_s, u"task:e@EXECUTING"_s, u"status:OPEN (1)"_s,
      u"task:o@OPEN"_s, u"status:DONE (1)"_s, u"day:2025-01-05 Jan 5, 2025 (1)"_s, u"task:d@DONE"_s,
      u"status:BLOCKED_ON_REVIEW (1)"_s, u"task:blocked@BLOCKED_ON_REVIEW"_s}},
    {"other statuses follow REJECTED in order of first appearance",
     byStatus,
     {{"w", "WAITING"}, {"r", "REJECTED"}, {"b", "BLOCKED"}, {"w2", "WAITING"}, {"x", "DRAFT"}},
     {u"status:DRAFT (1)"_s, u"task:x@DRAFT"_s, u"status:REJECTED (1)"_s, u"task:r@REJECTED"_s,
      u"status:WAITING (2)"_s, u"task:w@WAITING"_s, u"task:w2@WAITING"_s, u"status:BLOCKED (1)"_s,
      u"task:b@BLOCKED"_s}},
    {"a priority that comes back gets a separator again",
     byPriority,
     {{"a", "OPEN", false, 3},
      {"b", "OPEN", false, 3},
      {"c", "OPEN", false, 5},
      {"d", "OPEN", false, 3}},
     {u"priority:3"_s, u"task:a"_s, u"task:b"_s, u"priority:5"_s, u"task:c"_s, u"priority:3"_s,
      u"task:d"_s}},
    {"hidden priority separators leave the tasks alone",
     {.isPriorityGroupingEnabled = true, .showPrioritySeparators = false},
     {{"a", "OPEN", false, 3}, {"c", "OPEN", false, 5}},
     {u"task:a"_s, u"task:c"_s}},
    {"status and priority grouping: no day and no priority separators",
     byBoth,
     {{"p", "OPEN", true, 1},
      {"a", "OPEN", false, 3},
      {"b", "OPEN", false, 5},
      {"d", "DONE", false, 3, jan5At2359},
      {"d2", "DONE", false, 4, jan6At0001}},
     {u"task:p"_s, u"status:OPEN (2)"_s, u"task:a@OPEN"_s, u"task:b@OPEN"_s, u"status:DONE (2)"_s,
      u"task:d@DONE"_s, u"task:d2@DONE"_s}},
    {"a collapsed group keeps its separator and counts its hidden tasks, not the pinned",
     {.isStatusGroupingEnabled = true, .collapsedStatuses = {u"OPEN"_s}},
     {{"a", "OPEN"}, {"p", "OPEN", true}, {"b", "OPEN"}, {"e", "EXECUTING"}},
     {u"task:p"_s, u"status:EXECUTING (1)"_s, u"task:e@EXECUTING"_s,
      u"status:OPEN (2) collapsed"_s}},
    {"hidden status separators list collapsed statuses in full, days still split DONE",
     {.isStatusGroupingEnabled = true,
      .showStatusSeparators = false,
      .collapsedStatuses = {u"OPEN"_s, u"DONE"_s}},
     {{"d", "DONE", false, 3, jan5At2359}, {"o", "OPEN"}},
     {u"task:o@OPEN"_s, u"day:2025-01-05 Jan 5, 2025 (1)"_s, u"task:d@DONE"_s}},
    {"a minute either side of local midnight: two days, the later first",
     byStatus,
     {{"early", "DONE", false, 3, jan5At2359}, {"late", "DONE", false, 3, jan6At0001}},
     {u"status:DONE (2)"_s, u"day:2025-01-06 Jan 6, 2025 (1)"_s, u"task:late@DONE"_s,
      u"day:2025-01-05 Jan 5, 2025 (1)"_s, u"task:early@DONE"_s}},
    {"one local day across two UTC days is one group",
     byStatus,
     {{"a", "DONE", false, 3, jan5At1800}, {"b", "DONE", false, 3, jan5At2000}},
     {u"status:DONE (2)"_s, u"day:2025-01-05 Jan 5, 2025 (2)"_s, u"task:b@DONE"_s,
      u"task:a@DONE"_s}},
    {"without a completion time: last activity, else the update time",
     byStatus,
     {{"updated", "DONE", false, 3, std::nullopt, 0, jan5At1759},
      {"active", "DONE", false, 3, std::nullopt, jan6At0001, 100},
      {"completed", "DONE", false, 3, jan5At2359}},
     {u"status:DONE (3)"_s, u"day:2025-01-06 Jan 6, 2025 (1)"_s, u"task:active@DONE"_s,
      u"day:2025-01-05 Jan 5, 2025 (2)"_s, u"task:completed@DONE"_s, u"task:updated@DONE"_s}},
    {"equal completion: later activity, then title without case, then id",
     byStatus,
     {{"a", "DONE", false, 3, jan5At2359, 10, 10, "Beta"},
      {"c", "DONE", false, 3, jan5At2359, 10, 10, "Alpha"},
      {"b", "DONE", false, 3, jan5At2359, 10, 10, "alpha"},
      {"w", "DONE", false, 3, jan5At2359, 20, 10, "zulu"}},
     {u"status:DONE (4)"_s, u"day:2025-01-05 Jan 5, 2025 (4)"_s, u"task:w@DONE"_s, u"task:b@DONE"_s,
      u"task:c@DONE"_s, u"task:a@DONE"_s}},
    {"a collapsed day hides only its own tasks",
     {.isStatusGroupingEnabled = true, .collapsedDoneDayKeys = {u"2025-01-06"_s}},
     {{"early", "DONE", false, 3, jan5At2359},
      {"late", "DONE", false, 3, jan6At0001},
      {"late2", "DONE", false, 3, jan6At0001 + 60'000}},
     {u"status:DONE (3)"_s, u"day:2025-01-06 Jan 6, 2025 (2) collapsed"_s,
      u"day:2025-01-05 Jan 5, 2025 (1)"_s, u"task:early@DONE"_s}},
    // New York's clocks go forward on Mar 9, 2025 (a 23-hour day) and back on Nov 2 (25 hours).
    {"days of 23 and 25 hours keep their tasks",
     byStatus,
     {{"mar9Early", "DONE", false, 3, utcMs(2025, 3, 9, 5, 30)},  // 00:30 EST
      {"mar9Late", "DONE", false, 3, utcMs(2025, 3, 10, 3, 30)},  // 23:30 EDT
      {"mar10", "DONE", false, 3, utcMs(2025, 3, 10, 4, 30)},     // 00:30 EDT
      {"nov2Early", "DONE", false, 3, utcMs(2025, 11, 2, 4, 30)}, // 00:30 EDT
      {"nov2Late", "DONE", false, 3, utcMs(2025, 11, 3, 4, 30)},  // 23:30 EST
      {"nov3", "DONE", false, 3, utcMs(2025, 11, 3, 5, 10)}},     // 00:10 EST
     {u"status:DONE (6)"_s, u"day:2025-11-03 Nov 3, 2025 (1)"_s, u"task:nov3@DONE"_s,
      u"day:2025-11-02 Nov 2, 2025 (2)"_s, u"task:nov2Late@DONE"_s, u"task:nov2Early@DONE"_s,
      u"day:2025-03-10 Mar 10, 2025 (1)"_s, u"task:mar10@DONE"_s,
      u"day:2025-03-09 Mar 9, 2025 (2)"_s, u"task:mar9Late@DONE"_s, u"task:mar9Early@DONE"_s}},
};

// Each test built on this fixture holds New York as the local zone for its whole lifetime.
class ConversationListGroupingTest : public ::testing::Test
{
protected:
    test::ScopedTimeZone m_zone{"America/New_York"};
};

TEST_F(ConversationListGroupingTest, SidebarGroupingBuildsEntries)
{
    for (const GroupingCase& testCase : groupingCases) {
        SCOPED_TRACE(testCase.name);
        // Chooses the strategy from the grouping flags and returns it behind a pointer.
        const auto strategy = sidebarConversationListGroupingStrategy(testCase.grouping);
        EXPECT_EQ(test::describeEntries(strategy->buildEntries(test::listRecords(testCase.tasks))),
                  testCase.expected);
    }
}

TEST_F(ConversationListGroupingTest, EmptyRecordsGiveNoEntriesForEveryGrouping)
{
    // Flat, status, priority and combined groupings all turn empty records into an empty list.
    for (const auto& grouping : {SidebarConversationListGrouping{}, byStatus, byPriority, byBoth}) {
        EXPECT_TRUE(sidebarConversationListGroupingStrategy(grouping)->buildEntries({}).isEmpty());
    }
}

// Pinned DONE tasks and OPEN tasks give no keys; the pinned task's Jan 4 day is absent. Keys
// follow the order in which the records first reach each day: late first gives 06 then 05, early
// first gives 05 then 06. With priority grouping, alone or combined, there are no keys.
TEST_F(ConversationListGroupingTest, CollapsibleDaysAreThoseOfUnpinnedDoneTasksGroupedByDay)
{
    const auto records = test::listRecords({{"late", "DONE", false, 3, jan6At0001},
                                            {"pinned", "DONE", true, 3, jan5At1759 - 86'400'000},
                                            {"open", "OPEN"},
                                            {"early", "DONE", false, 3, jan5At2359},
                                            {"early2", "DONE", false, 3, jan5At1759},
                                            {"late2", "DONE", false, 3, jan6At0001 + 60'000}});
    EXPECT_EQ(sidebarCollapsibleDoneDayKeys(records, byStatus),
              (QStringList{u"2025-01-06"_s, u"2025-01-05"_s}));
    // In the order the list first shows each day, not in time order.
    const auto earlyFirst = test::listRecords({{"early", "DONE", false, 3, jan5At2359},
                                               {"late", "DONE", false, 3, jan6At0001},
                                               {"early2", "DONE", false, 3, jan5At1759}});
    EXPECT_EQ(sidebarCollapsibleDoneDayKeys(earlyFirst, byStatus),
              (QStringList{u"2025-01-05"_s, u"2025-01-06"_s}));
    EXPECT_TRUE(sidebarCollapsibleDoneDayKeys(records, byBoth).isEmpty());
    EXPECT_TRUE(sidebarCollapsibleDoneDayKeys(records, byPriority).isEmpty());
}

// Status names become words with capitals and no underscores, the count goes in parentheses, and
// day labels use the short month name.
TEST(ConversationSeparatorLabelTest, LabelsNameTheGroup)
{
    EXPECT_EQ(statusSeparatorText(u"EXECUTING"_s, 3), u"Executing (3)"_s);
    EXPECT_EQ(statusSeparatorLabel(u"BLOCKED_ON_REVIEW"_s), u"Blocked On Review"_s);
    EXPECT_EQ(prioritySeparatorLabel(5), u"Priority 5"_s);
    EXPECT_EQ(doneDaySeparatorText(doneDaySeparatorLabel(QDate(2025, 1, 5)), 2),
              u"Jan 5, 2025 (2)"_s);
    EXPECT_EQ(doneDaySeparatorLabel(QDate(2024, 12, 31)), u"Dec 31, 2024"_s);
}

} // namespace
} // namespace vellora
