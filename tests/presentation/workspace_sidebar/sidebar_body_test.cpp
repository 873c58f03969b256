/*
 * Exercises computeSidebarBody, which turns a SidebarKeptList plus an optional project filter, a
 * status filter, a search query and a grouping into a body. The body holds a mode, list entries,
 * an optional empty state, task counts per project and the done days that can be collapsed.
 * Entries are compared through describeEntries strings such as status:DONE (1), day:key label (n),
 * task:id@STATUS and priority:n. Two static counters, CompletionDayMemo::lookupCount and
 * ConversationListEntryBuild::taskEntryCount, are read before and after calls. They show that a
 * kept list looks each completion day up only once and that a repeated input reuses an earlier
 * build.
 */
#include "presentation/screens/workspace_sidebar/sidebar_body.h"

#include "core/scoped_time_zone.h"
#include "sidebar_list_fixtures.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using test::describeEntries;
using test::listRecords;
using test::ListTask;

// Groups by status only; most tests use it, so their entries carry status headers.
const SidebarConversationListGrouping statusGroups{.isStatusGroupingEnabled = true};

// Takes the records by value and returns them with every projectId replaced.
std::vector<ConversationListOrderRecord> inProject(std::vector<ConversationListOrderRecord> records,
                                                   const QString& projectId)
{
    for (ConversationListOrderRecord& record : records)
        record.projectId = projectId;
    return records;
}

TEST(SidebarBody, BeforeTheListAnswersTheBodyIsEmptyNotNoTasksYet)
{
    // A null records pointer means no list has answered yet: the body is in waiting mode with no
    // entries and no empty state, so No tasks yet is not shown too early.
    const SidebarBody body = computeSidebarBody({.records = nullptr, .grouping = statusGroups});

    EXPECT_EQ(body.mode, SidebarBodyMode::waiting);
    EXPECT_TRUE(body.entries.isEmpty());
    EXPECT_FALSE(body.emptyState);
    EXPECT_TRUE(body.countsByProjectId.isEmpty());
}

struct EmptyStateCase
{
    const char* name;
    std::vector<ListTask> tasks; // all in project "p"
    ConversationStatusFilter filter;
    std::optional<SidebarEmptyState> expected;
};

// These are the two body lines an empty state can carry: one for a project with no tasks, and one
// asking the user to widen the status filter.
const QString noTasksLine =
    u"Start a compact workspace and Vellora will keep every draft in SQLite."_s;
const QString showAllLine = u"Show all statuses to reveal the rest of the list."_s;

// Made on first use: filters read the status list, a static of another library.
std::vector<EmptyStateCase> emptyStateCases()
{
    // A project with no task gives No tasks yet whatever the filter. Tasks hidden by one selected
    // status put that status in the title, and tasks hidden by several get a general title. A
    // listed task gives no message.
    return {
        {"an answered empty library",
         {},
         ConversationStatusFilter::all(),
         SidebarEmptyState{SidebarEmptyState::Icon::forum, u"No tasks yet"_s, noTasksLine}},
        {"a filter over a project without tasks still says no tasks",
         {},
         ConversationStatusFilter::selected(QStringList{u"OPEN"_s}),
         SidebarEmptyState{SidebarEmptyState::Icon::forum, u"No tasks yet"_s, noTasksLine}},
        {"one selected status that no task has",
         {{"d", "DONE"}},
         ConversationStatusFilter::selected(QStringList{u"OPEN"_s}),
         SidebarEmptyState{SidebarEmptyState::Icon::filterOff, u"No OPEN tasks"_s, showAllLine}},
        {"several selected statuses that no task has",
         {{"d", "DONE"}},
         ConversationStatusFilter::selected(QStringList{u"OPEN"_s, u"DRAFT"_s}),
         SidebarEmptyState{SidebarEmptyState::Icon::filterOff,
                           u"No tasks match the selected statuses"_s, showAllLine}},
        {"a listed task gives no message",
         {{"o", "OPEN"}},
         ConversationStatusFilter::selected(QStringList{u"OPEN"_s}),
         std::nullopt},
    };
}

TEST(SidebarBody, EmptyStatesFollowTheFilterAndTheProjectsTasks)
{
    for (const EmptyStateCase& testCase : emptyStateCases()) {
        SCOPED_TRACE(testCase.name);
        // Another project's task must not count as one of this project's.
        std::vector<ConversationListOrderRecord> records =
            inProject(listRecords(testCase.tasks), u"p"_s);
        // The OPEN task in q would match the OPEN filter if the project filter were ignored.
        records.push_back(inProject(listRecords({{"elsewhere", "OPEN"}}), u"q"_s).front());
        const SidebarKeptList kept(records);

        const SidebarBody body = computeSidebarBody({.records = &kept,
                                                     .projectFilterId = u"p"_s,
                                                     .statusFilter = testCase.filter,
                                                     .grouping = statusGroups});

        EXPECT_EQ(body.mode, SidebarBodyMode::list);
        EXPECT_EQ(body.emptyState, testCase.expected);
    }
}

TEST(SidebarBody, CountsCoverEveryProjectBeforeTheFilters)
{
    std::vector<ConversationListOrderRecord> records =
        inProject(listRecords({{"a", "DRAFT"},
                               {"b", "EXECUTING"},
                               {"c", "DONE", false, 3, test::utcMs(2025, 1, 5, 12, 0)}}),
                  u"p"_s);
    for (const auto& record :
         inProject(listRecords({{"d", "OPEN"}, {"e", "REJECTED"}, {"f", "OTHER"}}), u"q"_s))
        records.push_back(record);
    const SidebarKeptList kept(records);

    const SidebarBody body = computeSidebarBody(
        {.records = &kept,
         .projectFilterId = u"p"_s,
         .statusFilter = ConversationStatusFilter::selected(QStringList{u"DONE"_s}),
         .grouping = statusGroups});

    // Counts are kept per project and ignore the DONE filter: p has three tasks and q has three,
    // although only c is listed.
    const ProjectConversationCountsById expected{{u"p"_s, {3, 2}}, {u"q"_s, {3, 1}}};
    EXPECT_EQ(body.countsByProjectId, expected);
    EXPECT_EQ(
        describeEntries(body.entries),
        (QStringList{u"status:DONE (1)"_s, u"day:2025-01-05 Jan 5, 2025 (1)"_s, u"task:c@DONE"_s}));
}

TEST(SidebarBody, OnlyARealQueryTurnsTheBodyToSearchResults)
{
    const SidebarKeptList records(listRecords({{"a", "OPEN"}}));
    // Blanks, tabs and newlines count as no query; a query with words switches the body to search
    // mode, which has no list entries.
    const struct
    {
        QString query;
        SidebarBodyMode mode;
    } cases[] = {{u""_s, SidebarBodyMode::list},
                 {u"  \t\n "_s, SidebarBodyMode::list},
                 {u" plan "_s, SidebarBodyMode::search}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.query.toStdString());
        const SidebarBody body = computeSidebarBody(
            {.records = &records, .searchQuery = testCase.query, .grouping = statusGroups});
        EXPECT_EQ(body.mode, testCase.mode);
        EXPECT_EQ(body.entries.isEmpty(), testCase.mode == SidebarBodyMode::search);
        EXPECT_FALSE(body.emptyState);
        // Records given no project are counted under the empty project id.
        EXPECT_EQ(body.countsByProjectId.value(QString()).total, 1);
    }
}

TEST(SidebarBody, PriorityGroupingKeepsTheListOrderAndElseLatestActivityLeads)
{
    // The fourth value is the priority, and the last value orders the classic list.
    const SidebarKeptList records(listRecords({{"old", "OPEN", false, 3, std::nullopt, 100},
                                               {"new", "OPEN", false, 5, std::nullopt, 900},
                                               {"older", "OPEN", false, 3, std::nullopt, 50}}));

    const SidebarBody classic = computeSidebarBody({.records = &records, .grouping = {}});
    const SidebarBody priorityGrouped =
        computeSidebarBody({.records = &records, .grouping = {.isPriorityGroupingEnabled = true}});

    // Without grouping, the order follows the last value, highest first: 900, then 100, then 50.
    EXPECT_EQ(describeEntries(classic.entries),
              (QStringList{u"task:new"_s, u"task:old"_s, u"task:older"_s}));
    // Priority grouping keeps the records' own order and starts a header at every change of
    // priority, so 3 appears twice, before old and again before older.
    EXPECT_EQ(describeEntries(priorityGrouped.entries),
              (QStringList{u"priority:3"_s, u"task:old"_s, u"priority:5"_s, u"task:new"_s,
                           u"priority:3"_s, u"task:older"_s}));
    // listIndexOf and recordOf look up a task id in the built body; an unknown id gives no record.
    EXPECT_EQ(classic.listIndexOf(u"older"_s), 2);
    ASSERT_TRUE(classic.recordOf(u"new"_s));
    EXPECT_EQ(classic.recordOf(u"new"_s)->priority, 5);
    EXPECT_FALSE(classic.recordOf(u"gone"_s));
}

TEST(SidebarBody, CollapsibleDaysAreThoseOfTheListedUnpinnedDoneTasks)
{
    const qint64 jan5 = test::utcMs(2025, 1, 5, 12, 0);
    // The pinned DONE task's day, Feb 1, is not collapsible, and filtering to OPEN lists no DONE
    // task, which leaves no day keys.
    const SidebarKeptList records(
        listRecords({{"d", "DONE", false, 3, jan5},
                     {"pinned", "DONE", true, 3, test::utcMs(2025, 2, 1, 12, 0)},
                     {"o", "OPEN"}}));

    EXPECT_EQ(
        computeSidebarBody({.records = &records, .grouping = statusGroups}).collapsibleDoneDayKeys,
        QStringList{u"2025-01-05"_s});
    EXPECT_TRUE(computeSidebarBody(
                    {.records = &records,
                     .statusFilter = ConversationStatusFilter::selected(QStringList{u"OPEN"_s}),
                     .grouping = statusGroups})
                    .collapsibleDoneDayKeys.isEmpty());
}

// A local day takes time-zone conversions to find; a kept list finds each of its completion
// days once, however often the filter changes.
TEST(SidebarBody, AKeptListFindsEachCompletionDayOnceAcrossFilterChanges)
{
    // In New York, jan5Night at 04:30 UTC on Jan 6 is 23:30 on Jan 5, so the three DONE tasks fall
    // on two local days.
    const test::ScopedTimeZone zone{"America/New_York"};
    const SidebarKeptList records(
        listRecords({{"jan5Morning", "DONE", false, 3, test::utcMs(2025, 1, 5, 12, 0), 100},
                     {"jan5Night", "DONE", false, 3, test::utcMs(2025, 1, 6, 4, 30), 200},
                     {"jan6", "DONE", false, 3, test::utcMs(2025, 1, 6, 12, 0), 300},
                     {"o", "OPEN"}}));
    const auto build = [&](const ConversationStatusFilter& filter) {
        return computeSidebarBody(
            {.records = &records, .statusFilter = filter, .grouping = statusGroups});
    };
    const quint64 before = CompletionDayMemo::lookupCount();

    const SidebarBody all = build(ConversationStatusFilter::all());
    EXPECT_EQ(CompletionDayMemo::lookupCount() - before, 2u) << "Jan 5 and Jan 6, once each";
    // Day keys come newest first, matching the list order in which jan6 has the highest last
    // value.
    EXPECT_EQ(all.collapsibleDoneDayKeys, (QStringList{u"2025-01-06"_s, u"2025-01-05"_s}));

    build(ConversationStatusFilter::selected(QStringList{u"OPEN"_s}));
    const SidebarBody again = build(ConversationStatusFilter::all());
    // The OPEN build and the rebuild of all statuses add no lookups, because the kept list already
    // holds both days.
    EXPECT_EQ(CompletionDayMemo::lookupCount() - before, 2u);
    EXPECT_EQ(describeEntries(again.entries), describeEntries(all.entries));
    EXPECT_EQ(again.collapsibleDoneDayKeys, all.collapsibleDoneDayKeys);
}

TEST(SidebarBody, AKeptListsCompletionDaysFollowAChangeOfTheTimeZone)
{
    const test::ScopedTimeZone newYork{"America/New_York"};
    // 23:30 on Jan 5 in New York is 13:30 on Jan 6 in Tokyo.
    const SidebarKeptList records(
        listRecords({{"d", "DONE", false, 3, test::utcMs(2025, 1, 6, 4, 30)}}));
    const auto dayLines = [&] {
        QStringList days;
        for (const QString& line : describeEntries(
                 computeSidebarBody({.records = &records, .grouping = statusGroups}).entries)) {
            if (line.startsWith(u"day:"_s))
                days.append(line);
        }
        return days;
    };
    EXPECT_EQ(dayLines(), QStringList{u"day:2025-01-05 Jan 5, 2025 (1)"_s});

    const test::ScopedTimeZone tokyo{"Asia/Tokyo"};
    // With Tokyo set, the same record falls on Jan 6, so the kept list's day must not stay at the
    // New York answer.
    EXPECT_EQ(dayLines(), QStringList{u"day:2025-01-06 Jan 6, 2025 (1)"_s});
}

// A filter or grouping change and its undoing: the change back takes the body built before
// instead of grouping every task again, and any other input builds anew.
TEST(SidebarBody, AChangeBackTakesTheKeptBuildAndOtherInputsBuildAnew)
{
    // x is pinned and so is listed first, outside the status groups; every record here is in
    // project p.
    const SidebarKeptList records(
        inProject(listRecords({{"o1", "OPEN", false, 3, std::nullopt, 300},
                               {"d", "DONE", false, 3, test::utcMs(2025, 1, 5, 12, 0), 200},
                               {"o2", "OPEN", false, 3, std::nullopt, 100},
                               {"x", "EXECUTING", true}}),
                  u"p"_s));
    const ConversationStatusFilter open =
        ConversationStatusFilter::selected(QStringList{u"OPEN"_s});
    const ConversationStatusFilter done =
        ConversationStatusFilter::selected(QStringList{u"DONE"_s});
    const SidebarConversationListGrouping openCollapsed{.isStatusGroupingEnabled = true,
                                                        .collapsedStatuses = {u"OPEN"_s}};
    // Task entries each build makes, and its entries.
    const auto build = [&](const ConversationStatusFilter& filter,
                           const SidebarConversationListGrouping& grouping,
                           std::optional<QString> project = std::nullopt) {
        // The difference in the static counter is the number of task entries this call built; zero
        // means a kept build was reused.
        const quint64 before = ConversationListEntryBuild::taskEntryCount();
        const SidebarBody body = computeSidebarBody({.records = &records,
                                                     .projectFilterId = std::move(project),
                                                     .statusFilter = filter,
                                                     .grouping = grouping});
        return std::pair{ConversationListEntryBuild::taskEntryCount() - before,
                         describeEntries(body.entries)};
    };
    const QStringList every{u"task:x"_s,          u"status:OPEN (2)"_s,
                            u"task:o1@OPEN"_s,    u"task:o2@OPEN"_s,
                            u"status:DONE (1)"_s, u"day:2025-01-05 Jan 5, 2025 (1)"_s,
                            u"task:d@DONE"_s};
    const ConversationStatusFilter all = ConversationStatusFilter::all();

    // All four tasks are built once and OPEN builds its two; going back to every status and then
    // to OPEN again builds none.
    EXPECT_EQ(build(all, statusGroups), std::pair(quint64(4), every));
    EXPECT_EQ(build(open, statusGroups).first, 2u);
    EXPECT_EQ(build(all, statusGroups), std::pair(quint64(0), every)) << "back to every status";
    EXPECT_EQ(build(open, statusGroups).first, 0u) << "and to OPEN again";

    // Every other input of a build is part of what it is kept by.
    EXPECT_EQ(
        build(all, openCollapsed),
        std::pair(quint64(2),
                  QStringList{u"task:x"_s, u"status:OPEN (2) collapsed"_s, u"status:DONE (1)"_s,
                              u"day:2025-01-05 Jan 5, 2025 (1)"_s, u"task:d@DONE"_s}));
    // Like collapsing OPEN just above, which built entries only for x and d, a project filter of q
    // is a new input; q has no tasks, so nothing is built.
    EXPECT_EQ(build(all, statusGroups, u"q"_s), std::pair(quint64(0), QStringList{}));
    // No grouping over p is another new input: it builds four entries the first time and none when
    // asked again.
    EXPECT_EQ(build(all, {}, u"p"_s).first, 4u);
    EXPECT_EQ(build(all, {}, u"p"_s).first, 0u);

    // The builds asked for last are kept: a third change forgets the one used least recently.
    build(all, statusGroups);
    build(open, statusGroups);
    build(all, statusGroups);
    EXPECT_EQ(build(done, statusGroups).first, 1u);
    EXPECT_EQ(build(all, statusGroups).first, 0u);
    EXPECT_EQ(build(open, statusGroups).first, 2u);
}

TEST(SidebarBody, TheKeptListIgnoresNotesPreviewWordingAndPromptCounts)
{
    // One record and three edits: notes, preview wording and dialog counts must not change the
    // kept record, while an emptied preview or a new title must.
    ConversationListOrderRecord record = test::listRecord({"a"});
    record.previewText = u"First words"_s;
    ConversationListOrderRecord edited = record;
    edited.taskNotes = u"notes"_s;
    edited.previewText = u"Other words"_s;
    edited.openDialogCount = 4;
    edited.dialogCount = 7;
    ConversationListOrderRecord emptied = record;
    emptied.previewText.clear();
    ConversationListOrderRecord renamed = record;
    renamed.derivedTitle = u"Renamed"_s;

    const auto kept = [](const ConversationListOrderRecord& one) {
        return sidebarListRecords({one});
    };
    EXPECT_EQ(kept(record), kept(edited));
    // The kept preview text is the fixed word preview, so different wording compares equal while
    // having no preview does not.
    EXPECT_EQ(kept(record).front().previewText, u"preview"_s);
    EXPECT_NE(kept(record), kept(emptied));
    EXPECT_NE(kept(record), kept(renamed));
}

} // namespace
} // namespace vellora
