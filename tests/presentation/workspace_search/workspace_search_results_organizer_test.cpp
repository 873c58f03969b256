/*
 * Checks the search results organizer, which turns dialog search hits, task summaries and a
 * repository order into one flat list of separators and hit rows. The table test builds summaries,
 * an order map and a result list from each case, passes them to build, renders every entry as a
 * short string with describe and compares the strings with the expected ones; it also checks that
 * a second build gives an equal view. A second test reads global counters to show that build sorts
 * tasks, not hits, and creates no tiles itself. A third test checks how a tile takes its fields
 * from a known task, from a stale hit, or refuses the hit. Every build runs under a New York time
 * zone, so day separators fall on local days.
 */
#include "presentation/screens/workspace_search/workspace_search_results_organizer.h"

#include "core/scoped_time_zone.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

namespace searchOrganizer = workspace_search_results_organizer;

// Returns milliseconds since the epoch for a wall time read in UTC; for example utc(2025, 1, 6, 4,
// 59) is 23:59 on Jan 5 in New York at UTC-5.
qint64 utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc())
        .toMSecsSinceEpoch();
}

// New York is UTC-5 in January: these two are one UTC day apart by two minutes.
const qint64 jan5At2359 = utc(2025, 1, 6, 4, 59);
// Both constants fall on Jan 6 in UTC but on different New York days, which the day-separator
// cases rely on.
const qint64 jan6At0001 = utc(2025, 1, 6, 5, 1);

// A task as the summaries know it.
struct Task
{
    // Becomes the summary id, and also the derived title when title is null.
    const char* id;
    const char* status = "OPEN";
    bool pinned = false;
    // The test copies this into summary.priority; the priority-grouping cases set 5 or 1 to get
    // separators other than 3.
    int priority = 3;
    // The test copies this into both lastActivityAt and updatedAt, so the update-time fallback
    // cannot change the activity key.
    qint64 lastActivityAt = 1000;
    // Only DONE tasks set this; it decides which local day separator a DONE hit falls under.
    std::optional<qint64> completedAt = std::nullopt;
    const char* title = nullptr; // the id when none
};

// A hit on a prompt of task `task` ("stale" tasks have no summary).
struct Hit
{
    // A task id with no matching entry in the case's tasks makes the hit stale.
    const char* task;
    // The dialog id is what describe prints for the hit's row.
    const char* dialog;
    const char* status = "OPEN"; // the hit's own, shown while its task is unknown
};

// One table row: the build inputs, the expected rendering and the expected hit total, listed in
// the order the positional initialisers in organizerCases use.
struct OrganizerCase
{
    const char* name;
    // The test overwrites statusFilter from onlyStatuses before each build.
    WorkspaceSearchResultsOrganizerConfig config;
    std::vector<Task> tasks;
    std::vector<Hit> hits;
    // Repository order of the tasks, by id; none: the order of `tasks`.
    std::vector<const char*> repositoryOrder;
    // Describe strings in entry order, as produced for the built view.
    QStringList expected;
    // Counts hits, not rows: the collapsed OPEN case expects 3 while it shows only one hit row.
    int dialogCount;
    // The statuses the filter selects; none: all. (A filter is made in the test: the status
    // names do not exist yet while the table is initialised.)
    QStringList onlyStatuses = {};
};

// "d1" for a prompt hit, "status:OPEN 2", "priority:3", "day:2025-01-05 Jan 5, 2025 1";
// collapsed separators end in " collapsed".
QString describe(const WorkspaceSearchResultsViewData& view,
                 const WorkspaceSearchResultsEntry& entry)
{
    // A hit row is resolved through view.tileOf to reach its dialog id; "?" marks a tile that has
    // none.
    if (const auto* dialog = std::get_if<WorkspaceSearchResultsDialogEntry>(&entry))
        return view.tileOf(*dialog).result.dialogId.value_or(u"?"_s);
    // Appends " collapsed" only for collapsed separators, so the expected strings show the
    // collapsed state.
    const auto collapsed = [](bool isCollapsed) {
        return isCollapsed ? u" collapsed"_s : QString();
    };
    if (const auto* status = std::get_if<WorkspaceSearchResultsStatusSeparatorEntry>(&entry))
        return u"status:%1 %2"_s.arg(status->status).arg(status->count) +
               collapsed(status->isCollapsed);
    // Priority separators carry only their value and print no count.
    if (const auto* priority = std::get_if<WorkspaceSearchResultsPrioritySeparatorEntry>(&entry))
        return u"priority:%1"_s.arg(priority->priority);
    // Any other entry must be a done-day separator; std::get throws bad_variant_access on any
    // other kind, which fails the test.
    const auto& day = std::get<WorkspaceSearchResultsDoneDaySeparatorEntry>(entry);
    return u"day:%1 %2 %3"_s.arg(day.dayKey, day.label).arg(day.count) + collapsed(day.isCollapsed);
}

// Built when the test runs: a status filter made during static initialisation would read the
// status names before they exist.
std::vector<OrganizerCase> organizerCases()
{
    // The default config gives the "classic" order: pinned first, then latest activity, then
    // title, then task id.
    const WorkspaceSearchResultsOrganizerConfig classic{};
    const WorkspaceSearchResultsOrganizerConfig byStatus{.isStatusGroupingEnabled = true};
    const WorkspaceSearchResultsOrganizerConfig byPriority{
        .orderingMode = WorkspaceSearchResultsOrderingMode::repository,
        .isPriorityGroupingEnabled = true};

    // Worked example from the classic case: pin comes first because it is pinned, then new
    // (activity 20) before old (10). Among z, a and b, which all have activity 5, the title Alpha
    // sorts first. The titles same and Same compare equal without case, so the ids order a before
    // b, giving p, n, o, z, a, b. In the repository case with order {"c", "b"}, c1 and b1 lead and
    // a's hits follow by position.
    return {
        {"no hits give nothing", byStatus, {{"a"}}, {}, {}, {}, 0},
        {"no hit left after the status filter gives nothing",
         byStatus,
         {{"a", "OPEN"}},
         {{"a", "d1"}},
         {},
         {},
         0,
         {u"DONE"_s}},
        {"a hit of an unknown task is dropped while stale hits are excluded",
         classic,
         {{"a"}},
         {{"gone", "d1"}, {"a", "d2"}},
         {},
         {u"d2"_s},
         1},
        {"an included stale hit sorts after every known task, by its position",
         {.includeStaleResults = true},
         {{"a", "OPEN", false, 3, 1}},
         {{"gone", "d1"}, {"a", "d2"}, {"gone2", "d3"}},
         {},
         {u"d2"_s, u"d1"_s, u"d3"_s},
         3},
        {"a stale hit has priority 3",
         {.orderingMode = WorkspaceSearchResultsOrderingMode::repository,
          .isPriorityGroupingEnabled = true,
          .includeStaleResults = true},
         {{"a", "OPEN", false, 5}},
         {{"gone", "d1"}, {"a", "d2"}},
         {},
         {u"priority:5"_s, u"d2"_s, u"priority:3"_s, u"d1"_s},
         2},
        {"a stale DONE hit falls on the local day of time 0",
         {.isStatusGroupingEnabled = true, .includeStaleResults = true},
         {},
         {{"gone", "d1", "DONE"}},
         {},
         {u"status:DONE 1"_s, u"day:1969-12-31 Dec 31, 1969 1"_s, u"d1"_s},
         1},
        {"classic: pinned, then latest activity, then title, then task id",
         classic,
         {{"old", "OPEN", false, 3, 10},
          {"new", "OPEN", false, 3, 20},
          {"pin", "OPEN", true, 3, 1},
          {"b", "OPEN", false, 3, 5, std::nullopt, "Same"},
          {"a", "OPEN", false, 3, 5, std::nullopt, "same"},
          {"z", "OPEN", false, 3, 5, std::nullopt, "Alpha"}},
         {{"old", "o"}, {"new", "n"}, {"pin", "p"}, {"b", "b"}, {"a", "a"}, {"z", "z"}},
         {},
         {u"p"_s, u"n"_s, u"o"_s, u"z"_s, u"a"_s, u"b"_s},
         6},
        {"classic: two hits of one task keep the order of the hits",
         classic,
         {{"a"}, {"b", "OPEN", false, 3, 5000}},
         {{"a", "d2"}, {"b", "x"}, {"a", "d1"}},
         {},
         {u"x"_s, u"d2"_s, u"d1"_s},
         3},
        {"repository order: known positions first, hits of a task by position",
         {.orderingMode = WorkspaceSearchResultsOrderingMode::repository},
         {{"a"}, {"b"}, {"c"}},
         {{"a", "a1"}, {"c", "c1"}, {"b", "b1"}, {"a", "a2"}},
         {"c", "b"},
         {u"c1"_s, u"b1"_s, u"a1"_s, u"a2"_s},
         4},
        {"repository order: hits of tasks without a position stay in their positions",
         {.orderingMode = WorkspaceSearchResultsOrderingMode::repository},
         {{"a"}, {"b"}, {"c"}},
         {{"a", "a1"}, {"c", "c1"}, {"b", "b1"}, {"a", "a2"}},
         {"c"},
         {u"c1"_s, u"a1"_s, u"b1"_s, u"a2"_s},
         4},
        {"stale DONE hits alike in every key keep their positions",
         {.isStatusGroupingEnabled = true, .includeStaleResults = true},
         {},
         {{"gone", "d2", "DONE"}, {"other", "x", "OPEN"}, {"gone", "d1", "DONE"}},
         {},
         {u"status:OPEN 1"_s, u"x"_s, u"status:DONE 2"_s, u"day:1969-12-31 Dec 31, 1969 2"_s,
          u"d2"_s, u"d1"_s},
         3},
        {"only pinned hits: their rows without separators",
         byStatus,
         {{"a", "DONE", true}, {"b", "OPEN", true}},
         {{"a", "d1"}, {"b", "d2"}},
         {},
         {u"d1"_s, u"d2"_s},
         2},
        {"groups in the order EXECUTING, OPEN, DONE whatever the hits' order",
         byStatus,
         {{"d", "DONE", false, 3, 1000, jan5At2359}, {"o", "OPEN"}, {"e", "EXECUTING"}},
         {{"d", "d1"}, {"o", "o1"}, {"e", "e1"}},
         {},
         {u"status:EXECUTING 1"_s, u"e1"_s, u"status:OPEN 1"_s, u"o1"_s, u"status:DONE 1"_s,
          u"day:2025-01-05 Jan 5, 2025 1"_s, u"d1"_s},
         3},
        {"a collapsed group keeps its count in the separator and in the total",
         {.isStatusGroupingEnabled = true, .collapsedStatuses = {u"OPEN"_s}},
         {{"a", "OPEN"}, {"b", "OPEN"}, {"e", "EXECUTING"}},
         {{"a", "a1"}, {"b", "b1"}, {"e", "e1"}},
         {},
         {u"status:EXECUTING 1"_s, u"e1"_s, u"status:OPEN 2 collapsed"_s},
         3},
        {"priority runs 5, 5, 3, 5 give separators 5, 3, 5",
         byPriority,
         {{"a", "OPEN", false, 5},
          {"b", "OPEN", false, 5},
          {"c", "OPEN", false, 3},
          {"d", "OPEN", false, 5}},
         {{"a", "a1"}, {"b", "b1"}, {"c", "c1"}, {"d", "d1"}},
         {},
         {u"priority:5"_s, u"a1"_s, u"b1"_s, u"priority:3"_s, u"c1"_s, u"priority:5"_s, u"d1"_s},
         4},
        {"status groups with priority grouping: no priority separators, no days",
         {.orderingMode = WorkspaceSearchResultsOrderingMode::repository,
          .isStatusGroupingEnabled = true,
          .isPriorityGroupingEnabled = true},
         {{"a", "DONE", false, 5, 1, jan5At2359}, {"b", "DONE", false, 1, 2, jan6At0001}},
         {{"a", "a1"}, {"b", "b1"}},
         {},
         {u"status:DONE 2"_s, u"a1"_s, u"b1"_s},
         2},
        {"DONE at 23:59 and 00:01 local time: two days, the later first",
         byStatus,
         {{"late", "DONE", false, 3, 1, jan5At2359}, {"early", "DONE", false, 3, 1, jan6At0001}},
         {{"late", "l"}, {"early", "e"}},
         {},
         {u"status:DONE 2"_s, u"day:2025-01-06 Jan 6, 2025 1"_s, u"e"_s,
          u"day:2025-01-05 Jan 5, 2025 1"_s, u"l"_s},
         2},
        {"a collapsed day keeps its separator and count",
         {.isStatusGroupingEnabled = true, .collapsedDoneDayKeys = {u"2025-01-06"_s}},
         {{"late", "DONE", false, 3, 1, jan5At2359}, {"early", "DONE", false, 3, 1, jan6At0001}},
         {{"late", "l"}, {"early", "e"}},
         {},
         {u"status:DONE 2"_s, u"day:2025-01-06 Jan 6, 2025 1 collapsed"_s,
          u"day:2025-01-05 Jan 5, 2025 1"_s, u"l"_s},
         2},
        {"without status separators a collapsed status shows all its hits",
         {.isStatusGroupingEnabled = true,
          .showStatusSeparators = false,
          .collapsedStatuses = {u"OPEN"_s}},
         {{"a", "OPEN"}, {"b", "OPEN"}},
         {{"a", "a1"}, {"b", "b1"}},
         {},
         {u"a1"_s, u"b1"_s},
         2},
    };
}

// Runs every case of organizerCases through build and checks both the rendered entries and the hit
// count.
TEST(WorkspaceSearchResultsOrganizerTest, BuildsTheEntriesOfEveryCase)
{
    // Fixes the local zone for the whole loop; at UTC-5, time 0 is 19:00 on Dec 31, 1969, which is
    // why stale DONE hits show that day.
    const test::ScopedTimeZone zone("America/New_York");
    for (const OrganizerCase& testCase : organizerCases()) {
        // Names the case in any failure message, since every case runs inside the same test.
        SCOPED_TRACE(testCase.name);
        WorkspaceSearchResultsOrganizerConfig config = testCase.config;
        // An empty onlyStatuses selects every status; otherwise only the listed status names pass.
        config.statusFilter = testCase.onlyStatuses.isEmpty()
                                  ? ConversationStatusFilter::all()
                                  : ConversationStatusFilter::selected(testCase.onlyStatuses);
        QHash<QString, ConversationSummary> summaries;
        // Maps task id to repository position; tasks without an entry have no position.
        QHash<QString, int> order;
        for (const Task& task : testCase.tasks) {
            ConversationSummary summary;
            summary.id = QString::fromLatin1(task.id);
            summary.status = QString::fromLatin1(task.status);
            summary.pinned = task.pinned;
            summary.priority = task.priority;
            summary.lastActivityAt = task.lastActivityAt;
            // Matching updatedAt to lastActivityAt keeps the activity key the same whichever of
            // the two build reads.
            summary.updatedAt = task.lastActivityAt;
            summary.completedAt = task.completedAt;
            summary.derivedTitle = QString::fromLatin1(task.title ? task.title : task.id);
            summaries.insert(summary.id, summary);
            // With no repository order, each task takes its index in tasks: order.size() is read
            // before insertion, giving 0, 1, 2 and so on.
            if (testCase.repositoryOrder.empty())
                order.insert(summary.id, int(order.size()));
        }
        // Otherwise only the listed ids get positions, in listed order; {"c", "b"} gives c 0 and b
        // 1, and a gets none.
        for (const char* id : testCase.repositoryOrder)
            order.insert(QString::fromLatin1(id), int(order.size()));
        // Each hit gets fixed own title, project and preview strings, so the summaries' values can
        // be told apart from the hit's own.
        QList<DialogSearchResult> results;
        for (const Hit& hit : testCase.hits)
            results.append({QString::fromLatin1(hit.dialog), QString::fromLatin1(hit.task),
                            u"Own title"_s, QString::fromLatin1(hit.status), u"Own project"_s,
                            u"preview"_s});

        // build receives the config, the order map, the summaries and the hits, and returns the
        // whole view.
        const WorkspaceSearchResultsViewData view =
            searchOrganizer::build(config, order, summaries, results);

        QStringList described;
        for (const WorkspaceSearchResultsEntry& entry : view.entries)
            described.append(describe(view, entry));
        // Joining with " | " turns each side into one readable line, so a failure shows the whole
        // list side by side.
        EXPECT_EQ(described.join(u" | "_s).toStdString(),
                  testCase.expected.join(u" | "_s).toStdString());
        EXPECT_EQ(view.dialogCount, testCase.dialogCount);
        // Pure: the same inputs give the same list.
        EXPECT_EQ(searchOrganizer::build(config, order, summaries, results), view);
    }
}

// A common word finds most prompts of a few thousand tasks: the hits of a task share its
// order, so a build sorts the tasks (and the DONE tasks again for their days), not the hits.
TEST(WorkspaceSearchResultsOrganizerTest, SortsEachTaskOnceHoweverManyHitsItHas)
{
    // Day keys depend on the local zone, so this test fixes it as the table test does.
    const test::ScopedTimeZone zone("America/New_York");
    QHash<QString, ConversationSummary> summaries;
    // Pinned and priority keep ConversationSummary's defaults here; only the status, times and
    // title vary.
    const auto addTask = [&](const QString& id, const QString& status, qint64 activity,
                             std::optional<qint64> completedAt) {
        ConversationSummary summary;
        summary.id = id;
        summary.status = status;
        summary.derivedTitle = id;
        summary.lastActivityAt = activity;
        summary.updatedAt = activity;
        summary.completedAt = completedAt;
        summaries.insert(id, summary);
    };
    addTask(u"old"_s, u"OPEN"_s, 10, std::nullopt);
    addTask(u"new"_s, u"OPEN"_s, 20, std::nullopt);
    addTask(u"done"_s, u"DONE"_s, 30, jan5At2359);
    // Hit i belongs to taskIds[i % 3], so old owns hits 0, 3, …, done owns 1, 4, … and new owns 2,
    // 5, ….
    const QStringList taskIds{u"old"_s, u"done"_s, u"new"_s};
    QList<DialogSearchResult> results;
    // 60 hits give each of the three tasks 20 hits.
    for (int hit = 0; hit < 60; ++hit) {
        const QString& task = taskIds[hit % 3];
        // Every hit carries status OPEN, yet the done task's hits land under DONE, so the
        // summary's status outranks the hit's own.
        results.append({task + QString::number(hit), task, task, u"OPEN"_s, u"p"_s, u"x"_s});
    }
    const WorkspaceSearchResultsOrganizerConfig byStatus{.isStatusGroupingEnabled = true};

    // Both counters are cumulative for the process, so only the differences across one build are
    // checked.
    const quint64 before = searchOrganizer::keyedRecordsSortedCount();
    const quint64 tilesBefore = WorkspaceSearchDialogTileData::madeCount();
    // An empty order map leaves every task without a repository position.
    const WorkspaceSearchResultsViewData view =
        searchOrganizer::build(byStatus, {}, summaries, results);

    // Four sorts for 60 hits: one sort of the three tasks, then one of the single DONE task for
    // its day.
    EXPECT_EQ(searchOrganizer::keyedRecordsSortedCount() - before, 4u)
        << "three tasks, then the DONE one for its days";
    EXPECT_EQ(WorkspaceSearchDialogTileData::madeCount() - tilesBefore, 0u)
        << "the hits take their places by index; rows make the tiles they show";
    // 60 hit rows plus the OPEN, DONE and single day separators make 63 entries.
    ASSERT_EQ(view.entries.size(), 60 + 3);
    QStringList described;
    for (const WorkspaceSearchResultsEntry& entry : view.entries)
        described.append(describe(view, entry));
    // OPEN holds 40 hits: all of new's (activity 20) come before all of old's (activity 10), and
    // each task's hits keep their hit order.
    QStringList expected{u"status:OPEN 40"_s};
    for (const QString& task : {u"new"_s, u"old"_s}) {
        const int first = int(taskIds.indexOf(task));
        for (int hit = first; hit < 60; hit += 3)
            expected.append(task + QString::number(hit));
    }
    // All 20 done hits fall on Jan 5 local, because jan5At2359 is 23:59 New York time.
    expected.append({u"status:DONE 20"_s, u"day:2025-01-05 Jan 5, 2025 20"_s});
    for (int hit = 1; hit < 60; hit += 3)
        expected.append(u"done"_s + QString::number(hit));
    EXPECT_EQ(described, expected);
}

// Checks the fields a tile takes for a stale hit and for a known task, and the error raised when a
// stale hit is excluded.
TEST(WorkspaceSearchDialogTileDataTest, AStaleHitShowsItsOwnFieldsOrIsRefused)
{
    const DialogSearchResult hit{u"d"_s,    u"c"_s,           u"Hit title"_s,
                                 u"DONE"_s, u"Hit project"_s, u"p"_s};
    // With no summary, no position and stale hits included, the tile takes title, status and
    // project from the hit and uses priority 3, unpinned and completion time 0.
    const auto stale =
        WorkspaceSearchDialogTileData::resolve(std::nullopt, std::nullopt, true, 4, hit);
    EXPECT_EQ(stale.title, u"Hit title"_s);
    EXPECT_EQ(stale.status, u"DONE"_s);
    EXPECT_EQ(stale.projectName, u"Hit project"_s);
    EXPECT_EQ(stale.priority(), 3);
    EXPECT_FALSE(stale.pinned());
    // This completion time 0 is what places a stale DONE hit on Dec 31, 1969 in the New York table
    // case.
    EXPECT_EQ(stale.effectiveCompletedAt(), 0);

    ConversationSummary summary;
    summary.derivedTitle = u"Task title"_s;
    summary.status = u"OPEN"_s;
    summary.projectName = u"Task project"_s;
    summary.priority = 9;
    summary.updatedAt = 70;
    // With a summary present, the task's title, status and project replace the hit's own.
    const auto known = WorkspaceSearchDialogTileData::resolve(summary, 2, false, 4, hit);
    EXPECT_EQ(known.title, u"Task title"_s);
    EXPECT_EQ(known.status, u"OPEN"_s);
    EXPECT_EQ(known.projectName, u"Task project"_s);
    EXPECT_EQ(known.priority(), 3) << "out of range normalises";
    EXPECT_EQ(known.effectiveLastActivityAt(), 70) << "no activity: the update time";

    // With no summary and stale hits excluded, resolve must throw std::logic_error with this exact
    // message; FAIL fires if it returns.
    try {
        WorkspaceSearchDialogTileData::resolve(std::nullopt, std::nullopt, false, 0, hit);
        FAIL() << "a stale hit was resolved while excluded";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Cannot resolve a stale search result when excluded.");
    }
}

} // namespace
} // namespace vellora
