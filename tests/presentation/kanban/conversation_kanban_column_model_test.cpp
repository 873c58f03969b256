/*
 * Checks the pure presentation helpers behind the kanban board: the row geometry that fits five
 * columns into a width, the set operations on collapsed ids, the flattening of one organized
 * column into header, card and gap rows, a column's bulk expand menu and empty label, the project
 * picker's counts and the card hover text. Column cases first build a whole board with
 * conversation_kanban_organizer from four fixed tasks, then wrap one column in
 * ConversationKanbanColumnModel. Column indexes therefore follow the organizer's fixed order.
 * Cases that depend on time pin the zone to UTC so day keys and clock times are stable.
 */
#include "presentation/kanban/conversation_kanban_card_text.h"
#include "presentation/kanban/conversation_kanban_column_model.h"
#include "presentation/kanban/conversation_kanban_organizer.h"
#include "presentation/kanban/conversation_kanban_project_options.h"

#include "../../core/scoped_time_zone.h"
#include "kanban_test_tasks.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace vellora {
namespace {

using test::pointersTo;
using namespace Qt::StringLiterals;
using Grouping = ConversationKanbanGroupingMode;
using Order = ConversationKanbanOrderMode;
using Row = ConversationKanbanColumnRow;
using Ids = std::set<QString>;
namespace collapse = conversation_kanban_collapse;

// The expected numbers are consistent with a 14-pixel gap between columns and a column width held
// between 272 and 336. At 1200 the even share (1200 - 4*14)/5 = 228.8 is raised to 272, so content
// grows to 5*272 + 56 = 1416 and starts at 0. At 2000 the share is capped at 336, leaving a
// 1736-wide row centred with 132 on each side. At 1556 the share is exactly 300.
TEST(ConversationKanbanRowGeometryTest, ClampsColumnsAndCentresARowThatFits)
{
    const auto narrow = ConversationKanbanRowGeometry::forWidth(1200, 5);
    EXPECT_EQ(narrow.columnWidth, 272);
    EXPECT_EQ(narrow.contentWidth, 1416);
    EXPECT_EQ(narrow.firstColumnX, 0);

    const auto wide = ConversationKanbanRowGeometry::forWidth(2000, 5);
    EXPECT_EQ(wide.columnWidth, 336);
    EXPECT_EQ(wide.contentWidth, 2000);
    EXPECT_EQ(wide.firstColumnX, (2000 - 1736) / 2.0);

    const auto between = ConversationKanbanRowGeometry::forWidth(1556, 5);
    EXPECT_EQ(between.columnWidth, 300);
    EXPECT_EQ(between.contentWidth, 1556);
}

// --- collapsing --------------------------------------------------------------------------------

TEST(ConversationKanbanCollapseTest, OperationsOnTheWorkingSet)
{
    // Each case pairs the result of one call with the set it should return; nullopt is what an
    // operation gives when there is nothing to change.
    struct Case
    {
        const char* name;
        std::optional<Ids> result;
        std::optional<Ids> expected;
    };
    const std::vector<Case> cases{
        {"toggle adds", collapse::toggled({u"a"_s}, u"b"_s), Ids{u"a"_s, u"b"_s}},
        {"toggle removes", collapse::toggled({u"a"_s, u"b"_s}, u"a"_s), Ids{u"b"_s}},
        {"collapse all with no ids does nothing", collapse::collapseAll({}), std::nullopt},
        {"collapse all sets exactly the ids", collapse::collapseAll({u"p5"_s, u"p3"_s}),
         Ids{u"p3"_s, u"p5"_s}},
        {"expand all with nothing collapsed reports nothing", collapse::expandAll({}, {u"p5"_s}),
         std::nullopt},
        {"expand all with no ids reports nothing", collapse::expandAll({u"p5"_s}, {}),
         std::nullopt},
        {"expand all removes the ids only", collapse::expandAll({u"p5"_s, u"old"_s}, {u"p5"_s}),
         Ids{u"old"_s}},
        {"restriction keeps active ids only",
         collapse::restrictedTo({u"2024-03-01"_s, u"gone"_s}, {u"2024-03-01"_s, u"2024-03-02"_s}),
         Ids{u"2024-03-01"_s}},
    };
    for (const Case& c : cases) {
        // Every case shares one assertion line, so the trace names the failing case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
}

// --- one column --------------------------------------------------------------------------------

ConversationSummary task(const QString& id, const QString& status, int priority, qint64 done = 0)
{
    // All fixture tasks share the same update and activity time, so order inside a column falls to
    // later rules; done = 0 leaves completedAt unset, which is how the open tasks are made.
    ConversationSummary summary;
    summary.id = id;
    summary.status = status;
    summary.priority = priority;
    summary.updatedAt = summary.lastActivityAt = 1000;
    if (done)
        summary.completedAt = done;
    return summary;
}

// "h:priority-5", "d:2024-03-02+" (collapsed), "c:id", "8".
QStringList describe(const std::vector<Row>& rows)
{
    QStringList out;
    for (const Row& row : rows) {
        switch (row.kind) {
        case Row::Kind::sectionHeader:
            out.append(u"h:"_s + row.section->key + (row.isCollapsed ? u"+"_s : u""_s));
            break;
        case Row::Kind::dayHeader:
            out.append(u"d:"_s + row.dayGroup->headerKey + (row.isCollapsed ? u"+"_s : u""_s));
            break;
        case Row::Kind::card:
            out.append(u"c:"_s + row.task->id);
            break;
        // A gap prints as its bare extent; in the cases below 8 follows a header or card and 14
        // separates sections.
        case Row::Kind::gap:
            out.append(QString::number(row.gapExtent));
            break;
        }
    }
    return out;
}

class ConversationKanbanColumnModelTest : public ::testing::Test
{
protected:
    // Noon of the given day in March 2024 in the current zone. It is called while tasks is
    // initialized, after zone, because members initialize in declaration order.
    qint64 day(int d, int hour = 12) const
    {
        return QDateTime(QDate(2024, 3, d), QTime(hour, 0)).toMSecsSinceEpoch();
    }

    ConversationKanbanBoardData build(Grouping grouping, Order order)
    {
        return conversation_kanban_organizer::build(pointersTo(tasks), grouping, order);
    }

    // Must stay declared before tasks, or day() would run before the zone switches to UTC.
    test::ScopedTimeZone zone{"UTC"};
    // Two open tasks at priorities 5 and 3, and two done tasks at priority 3 completed on March 2
    // and March 1. In status grouping the columns are DRAFT 0, OPEN 1, EXECUTING 2, DONE 3,
    // REJECTED 4.
    std::vector<ConversationSummary> tasks{
        task(u"o5"_s, u"OPEN"_s, 5),
        task(u"o3"_s, u"OPEN"_s, 3),
        task(u"d2"_s, u"DONE"_s, 3, day(2)),
        task(u"d1"_s, u"DONE"_s, 3, day(1)),
    };
};

TEST_F(ConversationKanbanColumnModelTest, RowsOfSectionsAndDayGroups)
{
    struct Case
    {
        const char* name;
        Grouping grouping;
        Order order;
        int column;
        Ids collapsed;
        QStringList rows;
    };
    // In the first case the OPEN column has priority sections 5 down to 1; only 5 and 3 hold
    // tasks, so the empty sections 4, 2 and 1 add no rows at all. The collapsed-day case drops the
    // last group's trailing 8 because that group ends the section.
    const std::vector<Case> cases{
        {"sections with headers; empty sections show nothing",
         Grouping::status,
         Order::secondaryGrouping,
         1,
         {},
         {u"h:priority-5"_s, u"8"_s, u"c:o5"_s, u"8"_s, u"14"_s, u"h:priority-3"_s, u"8"_s,
          u"c:o3"_s, u"8"_s}},
        {"a collapsed section keeps its header only",
         Grouping::status,
         Order::secondaryGrouping,
         1,
         {u"priority-5"_s},
         {u"h:priority-5+"_s, u"8"_s, u"14"_s, u"h:priority-3"_s, u"8"_s, u"c:o3"_s, u"8"_s}},
        {"recent activity has no header",
         Grouping::status,
         Order::recentActivity,
         1,
         {},
         {u"c:o5"_s, u"8"_s, u"c:o3"_s, u"8"_s}},
        {"day groups with their cards",
         Grouping::status,
         Order::recentActivity,
         3,
         {},
         {u"d:2024-03-02"_s, u"8"_s, u"c:d2"_s, u"8"_s, u"d:2024-03-01"_s, u"8"_s, u"c:d1"_s,
          u"8"_s}},
        {"a collapsed day group keeps its gap unless it ends the section",
         Grouping::status,
         Order::recentActivity,
         3,
         {u"2024-03-02"_s, u"2024-03-01"_s},
         {u"d:2024-03-02+"_s, u"8"_s, u"d:2024-03-01+"_s}},
        {"an empty column has no rows", Grouping::status, Order::recentActivity, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConversationKanbanBoardData board = build(c.grouping, c.order);
        // The rows hold pointers into board's sections and into the fixture's tasks, so board must
        // outlive the call to describe.
        const ConversationKanbanColumnModel model(board.columns[c.column], c.grouping, c.order);
        EXPECT_EQ(describe(conversation_kanban_column_rows::build(model, c.collapsed)), c.rows);
    }
}

TEST_F(ConversationKanbanColumnModelTest, BulkMenuAndCollapsibleGroupsFollowTheLayout)
{
    struct Case
    {
        const char* name;
        Grouping grouping;
        Order order;
        int column;
        std::optional<QString> expandLabel;
        Ids collapsible;
    };
    // In priority grouping column 2 is priority 3, holding o3, d2 and d1, so only its OPEN and
    // DONE sections are non-empty. Column 4 is priority 1 there, and REJECTED in status grouping;
    // both are empty.
    const std::vector<Case> cases{
        {"done dates",
         Grouping::status,
         Order::recentActivity,
         3,
         u"Expand all dates"_s,
         {u"2024-03-01"_s, u"2024-03-02"_s}},
        {"no done tasks: no menu", Grouping::status, Order::recentActivity, 4, std::nullopt, {}},
        {"recent activity elsewhere: no menu",
         Grouping::status,
         Order::recentActivity,
         1,
         std::nullopt,
         {}},
        {"priority sections of a status column",
         Grouping::status,
         Order::secondaryGrouping,
         1,
         u"Expand all priorities"_s,
         {u"priority-3"_s, u"priority-5"_s}},
        {"status sections of a priority column",
         Grouping::priority,
         Order::secondaryGrouping,
         2,
         u"Expand all statuses"_s,
         {u"DONE"_s, u"OPEN"_s}},
        {"no non-empty section: no menu",
         Grouping::priority,
         Order::secondaryGrouping,
         4,
         std::nullopt,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConversationKanbanBoardData board = build(c.grouping, c.order);
        const ConversationKanbanColumnModel model(board.columns[c.column], c.grouping, c.order);
        const auto config = model.bulkMenuConfig();
        // Only the label is compared; a column without a menu must yield nullopt.
        EXPECT_EQ(config ? std::optional(config->expandLabel) : std::nullopt, c.expandLabel);
        EXPECT_EQ(model.activeCollapsibleGroupIds(), c.collapsible);
    }
    const ConversationKanbanBoardData byPriority = build(Grouping::priority, Order::recentActivity);
    // Column 0 of the priority grouping is priority 5, so its empty text names that priority.
    EXPECT_EQ(ConversationKanbanColumnModel(byPriority.columns[0], Grouping::priority,
                                            Order::recentActivity)
                  .emptyLabel(),
              u"No priority 5 tasks"_s);
    // A column built by hand rather than by the organizer; its label appears lower-cased in the
    // empty text.
    ConversationKanbanColumnData archived{.key = u"ARCHIVED"_s, .label = u"Archived"_s};
    EXPECT_EQ(ConversationKanbanColumnModel(archived, Grouping::status, Order::recentActivity)
                  .emptyLabel(),
              u"No archived tasks"_s);
}

// --- the project picker's counts
// ------------------------------------------------------------------

TEST(ConversationKanbanProjectOptionsTest, CountsTasksAndActiveTasksPerProject)
{
    const auto project = [](const QString& id, const QString& name) {
        return Project{.id = id, .name = name, .normalizedName = name.toLower()};
    };
    const std::vector<Project> projects{project(u"web"_s, u"Website"_s),
                                        project(u"empty"_s, u"Empty"_s)};
    std::vector<ConversationSummary> tasks;
    // The last two tasks name a project id that the projects list does not contain.
    for (const auto& [projectId, status] :
         std::vector<std::pair<QString, QString>>{{u"web"_s, u"DONE"_s},
                                                  {u"web"_s, u"DRAFT"_s},
                                                  {u"web"_s, u"REJECTED"_s},
                                                  {u"gone"_s, u"EXECUTING"_s},
                                                  {u"gone"_s, u"LATER"_s}}) {
        ConversationSummary summary;
        summary.projectId = projectId;
        summary.status = status;
        tasks.push_back(summary);
    }
    // Each row holds the id, label, task count and active count. The "All projects" row counts all
    // five tasks, including the two of the unlisted project, and finds 2 active. Of web's DONE,
    // DRAFT and REJECTED tasks, 1 is active. A project with no tasks is still listed, with zeros.
    const std::vector<ConversationKanbanProjectOption> expected{
        {std::nullopt, u"All projects"_s, 5, 2},
        {u"web"_s, u"Website"_s, 3, 1},
        {u"empty"_s, u"Empty"_s, 0, 0},
    };
    EXPECT_EQ(conversation_kanban_projects::buildOptions(projects, tasks), expected);

    // An id is kept only when it names a listed project; an unknown id, or any id against an empty
    // list, falls back to nullopt.
    EXPECT_EQ(conversation_kanban_projects::resolveSelectedProjectId(projects, u"web"_s), u"web"_s);
    EXPECT_EQ(conversation_kanban_projects::resolveSelectedProjectId(projects, u"gone"_s),
              std::nullopt);
    EXPECT_EQ(conversation_kanban_projects::resolveSelectedProjectId({}, u"web"_s), std::nullopt);
}

// --- the hover text ----------------------------------------------------------------------------

TEST(ConversationKanbanCardTextTest, ListsTheTasksDetailsLineByLine)
{
    const test::ScopedTimeZone zone("UTC");
    // 15:00 UTC on March 2, the reference for clock times and relative ages below.
    const qint64 now = QDateTime(QDate(2024, 3, 2), QTime(15, 0)).toMSecsSinceEpoch();
    struct Case
    {
        const char* name;
        std::function<void(ConversationSummary&)> make;
        QString expected;
    };
    // First case: the title is trimmed but its markup is kept. Saved shows the clock time of
    // updatedAt, 15:00 - 3h = 12:00. Activity 5 minutes old reads 5m, and the out-of-range
    // priority 9 shows as 3. Second case: a missing rawTitle reads "Untitled task", and
    // lastActivityAt 0 falls back to updatedAt, giving 2h. A blank project name and an unpinned
    // task each omit their line.
    const std::vector<Case> cases{
        {"every line",
         [now](ConversationSummary& t) {
             t.rawTitle = u"  Launch <b>page</b> "_s;
             t.updatedAt = now - 3 * 3600'000;
             t.lastActivityAt = now - 5 * 60'000;
             t.priority = 9;
             t.pinned = true;
             t.projectName = u"Website"_s;
         },
         u"Launch <b>page</b>\nSaved 12:00\nLast active 5m\nPriority 3\nPinned\nProject Website"_s},
        {"no title, no activity, blank project",
         [now](ConversationSummary& t) {
             t.updatedAt = now - 2 * 3600'000;
             t.lastActivityAt = 0;
             t.priority = 2;
             t.projectName = u"   "_s;
         },
         u"Untitled task\nSaved 13:00\nLast active 2h\nPriority 2"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConversationSummary summary;
        c.make(summary);
        EXPECT_EQ(conversationKanbanCardHintText(summary, now), c.expected);
    }
}

} // namespace
} // namespace vellora
