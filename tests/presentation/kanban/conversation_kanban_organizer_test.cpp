/*
 * Checks the board pipeline in two stages. conversation_kanban_filter_engine::apply scopes tasks
 * by project and status and then matches a search query. conversation_kanban_organizer::build then
 * sorts tasks with one comparator and lays them into five columns with sections. Under
 * recent-activity order in status grouping, done tasks are further grouped by local completion
 * day. Fixtures are plain ConversationSummary values passed by pointer, so the results refer back
 * to them. A ConversationKanbanTaskOrder can be passed to build to reuse a sort across calls, and
 * organizer::sortCount() lets the code prove that reuse.
 */
#include "presentation/kanban/conversation_kanban_filter_engine.h"
#include "presentation/kanban/conversation_kanban_organizer.h"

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
namespace engine = conversation_kanban_filter_engine;
namespace organizer = conversation_kanban_organizer;

// Local time in the fixed zone of these tests.
qint64 at(const char* iso)
{
    // The text carries no offset, so Qt reads it as local time, which the calling case fixes with
    // a scoped zone.
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch();
}

ConversationSummary task(const QString& id, const QString& status = u"OPEN"_s)
{
    // Defaults put every task in project p1 at priority 3, with all timestamps 1000 and the title
    // equal to the id, so a case differs only in the fields it sets.
    ConversationSummary summary;
    summary.id = id;
    summary.projectId = u"p1"_s;
    summary.projectName = u"Website"_s;
    summary.status = status;
    summary.rawTitle = id;
    summary.derivedTitle = id;
    summary.priority = 3;
    summary.createdAt = 1000;
    summary.updatedAt = 1000;
    summary.lastActivityAt = 1000;
    return summary;
}

QStringList idsOf(const std::vector<const ConversationSummary*>& tasks)
{
    QStringList ids;
    for (const ConversationSummary* summary : tasks)
        ids.append(summary->id);
    return ids;
}

QStringList idsOf(const ConversationKanbanSectionData& section)
{
    // Date groups are flattened into their tasks in order, so one list describes a section in
    // either layout.
    QStringList ids;
    for (const auto& entry : section.entries) {
        if (const auto* group = std::get_if<ConversationKanbanDateGroupEntryData>(&entry)) {
            for (const ConversationSummary* summary : group->conversations)
                ids.append(summary->id);
        } else {
            ids.append(std::get<const ConversationSummary*>(entry)->id);
        }
    }
    return ids;
}

// --- filtering -------------------------------------------------------------------------------

struct FilterCase
{
    // scoped lists the ids left after the project and status filters; matching lists those that
    // also match the query.
    const char* name;
    ConversationKanbanFilters filters;
    QStringList scoped;
    QStringList matching;
};

TEST(ConversationKanbanFilterEngineTest, ScopesByProjectAndStatusThenMatchesTheQuery)
{
    // d is ARCHIVED, outside the statuses the board shows by default. b has no raw title, only the
    // derived fallback. c sits in another project. e has notes with a CR LF and runs of spaces.
    std::vector<ConversationSummary> tasks{task(u"Alpha launch"_s), task(u"b"_s, u"DONE"_s),
                                           task(u"c"_s), task(u"d"_s, u"ARCHIVED"_s), task(u"e"_s)};
    tasks[1].rawTitle.reset();
    tasks[1].derivedTitle = u"Untitled task"_s;
    tasks[2].projectId = u"p2"_s;
    tasks[2].projectName = u"Mobile App"_s;
    tasks[4].taskNotes = u"call\r\n  the   vendor"_s;

    const std::vector<FilterCase> cases{
        {"no filter: everything of the five statuses",
         {},
         {u"Alpha launch"_s, u"b"_s, u"c"_s, u"e"_s},
         {u"Alpha launch"_s, u"b"_s, u"c"_s, u"e"_s}},
        {"another project is out of scope",
         {.projectId = u"p1"_s},
         {u"Alpha launch"_s, u"b"_s, u"e"_s},
         {u"Alpha launch"_s, u"b"_s, u"e"_s}},
        {"status filter",
         {.statusFilter = ConversationStatusFilter::selected(QStringList{u"DONE"_s})},
         {u"b"_s},
         {u"b"_s}},
        {"a query of spaces is no query",
         {.query = u"   "_s},
         {u"Alpha launch"_s, u"b"_s, u"c"_s, u"e"_s},
         {u"Alpha launch"_s, u"b"_s, u"c"_s, u"e"_s}},
        {"the fallback title matches in any case",
         {.query = u"untitled TASK"_s},
         {u"Alpha launch"_s, u"b"_s, u"c"_s, u"e"_s},
         {u"b"_s}},
        {"white space collapses on both sides",
         {.query = u" THE  vendor"_s},
         {u"Alpha launch"_s, u"b"_s, u"c"_s, u"e"_s},
         {u"e"_s}},
        {"the project name matches",
         {.query = u"mobile app"_s},
         {u"Alpha launch"_s, u"b"_s, u"c"_s, u"e"_s},
         {u"c"_s}},
        {"the query runs inside the scope only",
         {.projectId = u"p1"_s, .query = u"mobile"_s},
         {u"Alpha launch"_s, u"b"_s, u"e"_s},
         {}},
    };
    // Search texts are built once; each case then runs with them and with nullptr and must give
    // the same result either way.
    const ConversationKanbanSearchTexts texts(tasks);
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const ConversationKanbanSearchTexts* given :
             {&texts, (const ConversationKanbanSearchTexts*)nullptr}) {
            const ConversationKanbanFilterResult result = engine::apply(tasks, c.filters, given);
            // totalCount counts every input task, the archived one included, whatever the filters.
            EXPECT_EQ(result.totalCount, 5);
            EXPECT_EQ(idsOf(result.scopedConversations), c.scoped);
            EXPECT_EQ(idsOf(result.matchingConversations), c.matching);
        }
    }
}

// --- ordering --------------------------------------------------------------------------------

struct OrderCase
{
    const char* name;
    std::function<void(ConversationSummary& first, ConversationSummary& second)> make;
};

TEST(ConversationKanbanOrganizerTest, OneComparatorDecidesByTheFirstRuleThatDiffers)
{
    // In every case the task "z" must come before the task "a", which would win every later rule.
    const std::vector<OrderCase> cases{
        {"pinned beats newer activity",
         [](auto& z, auto& a) {
             z.pinned = true;
             a.lastActivityAt = 9000;
         }},
        {"later activity",
         [](auto& z, auto&) {
             z.lastActivityAt = 2000;
         }},
        {"activity 0 falls back to the update time",
         [](auto& z, auto& a) {
             z.lastActivityAt = 0;
             z.updatedAt = 5000;
             a.lastActivityAt = 4000;
         }},
        {"higher stored priority, not normalised",
         [](auto& z, auto& a) {
             z.priority = 9;
             a.priority = 5;
         }},
        {"later update",
         [](auto& z, auto&) {
             z.updatedAt = 2000;
         }},
        {"later creation",
         [](auto& z, auto&) {
             z.createdAt = 2000;
         }},
        {"title in lower case before the id",
         [](auto& z, auto& a) {
             z.rawTitle = u"apple"_s;
             a.rawTitle = u"Banana"_s;
         }},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // "a" is listed first, so input order would also favour it; make receives z first, then a.
        std::vector<ConversationSummary> tasks{task(u"a"_s), task(u"z"_s)};
        c.make(tasks[1], tasks[0]);
        const ConversationKanbanBoardData board =
            organizer::build(pointersTo(tasks), Grouping::status, Order::recentActivity);
        // Column 1 is OPEN, and recent-activity order gives each column a single section.
        EXPECT_EQ(idsOf(board.columns[1].sections[0]), (QStringList{u"z"_s, u"a"_s}));
    }
    std::vector<ConversationSummary> same{task(u"b"_s), task(u"a"_s)};
    // Equal titles leave only the id to decide, so "a" precedes "b" despite the input order.
    same[0].rawTitle = same[1].rawTitle = u"Same"_s;
    EXPECT_EQ(idsOf(organizer::build(pointersTo(same), Grouping::status, Order::recentActivity)
                        .columns[1]
                        .sections[0]),
              (QStringList{u"a"_s, u"b"_s}));
}

// --- columns and sections --------------------------------------------------------------------

QStringList keysOf(const ConversationKanbanBoardData& board)
{
    // Each column prints as key=count/number of sections.
    QStringList keys;
    for (const ConversationKanbanColumnData& column : board.columns)
        keys.append(column.key + u'=' + QString::number(column.count) + u'/' +
                    QString::number(column.sections.size()));
    return keys;
}

TEST(ConversationKanbanOrganizerTest, AlwaysBuildsTheFiveColumnsOfEachLayout)
{
    struct Case
    {
        Grouping grouping;
        Order order;
        QStringList columns;
    };
    const std::vector<Case> cases{
        {Grouping::status,
         Order::secondaryGrouping,
         {u"DRAFT=0/5"_s, u"OPEN=0/5"_s, u"EXECUTING=0/5"_s, u"DONE=0/5"_s, u"REJECTED=0/5"_s}},
        {Grouping::status,
         Order::recentActivity,
         {u"DRAFT=0/1"_s, u"OPEN=0/1"_s, u"EXECUTING=0/1"_s, u"DONE=0/1"_s, u"REJECTED=0/1"_s}},
        {Grouping::priority,
         Order::secondaryGrouping,
         {u"priority-5=0/5"_s, u"priority-4=0/5"_s, u"priority-3=0/5"_s, u"priority-2=0/5"_s,
          u"priority-1=0/5"_s}},
        {Grouping::priority,
         Order::recentActivity,
         {u"priority-5=0/1"_s, u"priority-4=0/1"_s, u"priority-3=0/1"_s, u"priority-2=0/1"_s,
          u"priority-1=0/1"_s}},
    };
    // Even with no tasks every layout has five columns: secondary grouping gives five sections per
    // column, recent activity gives one, and the DONE column's lone section is empty.
    for (const Case& c : cases) {
        const ConversationKanbanBoardData board = organizer::build({}, c.grouping, c.order);
        EXPECT_EQ(keysOf(board), c.columns);
        EXPECT_EQ(board.usesSecondaryGrouping, c.order == Order::secondaryGrouping);
        EXPECT_TRUE(board.columns[3].sections[0].entries.empty());
    }
}

TEST(ConversationKanbanOrganizerTest, PrioritiesOutsideOneToFiveCountAsThree)
{
    // Priorities 0 and 9 both land in the priority 3 column, index 2; nine precedes zero because
    // ordering compares the stored value.
    std::vector<ConversationSummary> tasks{task(u"zero"_s), task(u"nine"_s), task(u"five"_s)};
    tasks[0].priority = 0;
    tasks[1].priority = 9;
    tasks[2].priority = 5;
    const auto pointers = pointersTo(tasks);

    const auto byPriority = organizer::build(pointers, Grouping::priority, Order::recentActivity);
    EXPECT_EQ(idsOf(byPriority.columns[2].sections[0]), (QStringList{u"nine"_s, u"zero"_s}));
    EXPECT_EQ(byPriority.columns[0].label, u"Priority 5"_s);

    const auto sections = organizer::build(pointers, Grouping::status, Order::secondaryGrouping);
    const ConversationKanbanColumnData& open = sections.columns[1];
    EXPECT_EQ(open.sections[0].key, u"priority-5"_s);
    EXPECT_EQ(idsOf(open.sections[0]), QStringList{u"five"_s});
    // Section 2 of the OPEN column is priority 3, holding both out-of-range tasks.
    EXPECT_EQ(open.sections[2].count, 2);

    const auto statuses = organizer::build(pointers, Grouping::priority, Order::secondaryGrouping);
    // In priority grouping the sections are statuses, and index 1 is OPEN.
    EXPECT_EQ(statuses.columns[2].sections[1].key, u"OPEN"_s);
    EXPECT_EQ(statuses.columns[2].sections[1].label, u"Open"_s);
}

// --- completion days -------------------------------------------------------------------------

struct DayGroup
{
    // A flattened copy of one date group; PrintTo lets gtest show a failing group readably.
    QString headerKey;
    QString dayKey;
    QString label;
    QStringList ids;
    bool operator==(const DayGroup&) const = default;
};

void PrintTo(const DayGroup& group, std::ostream* out)
{
    *out << group.headerKey.toStdString() << " " << group.label.toStdString() << " "
         << group.ids.join(u',').toStdString();
}

std::vector<DayGroup> dayGroupsOf(const ConversationKanbanBoardData& board)
{
    std::vector<DayGroup> groups;
    // Expects every entry of the DONE column's single section to be a date group.
    for (const auto& entry : board.columns[3].sections[0].entries) {
        const auto& group = std::get<ConversationKanbanDateGroupEntryData>(entry);
        groups.push_back({group.headerKey, group.dayKey, group.label, idsOf(group.conversations)});
    }
    return groups;
}

TEST(ConversationKanbanOrganizerTest, GroupsDoneTasksByLocalCompletionDay)
{
    // Berlin is UTC+1 in March, so late's 00:30 local on March 2 is 23:30 UTC on March 1. Grouping
    // by local day must still place it on March 2.
    const test::ScopedTimeZone zone("Europe/Berlin");
    std::vector<ConversationSummary> tasks{task(u"late"_s, u"DONE"_s),
                                           task(u"early"_s, u"DONE"_s),
                                           task(u"noCompletion"_s, u"DONE"_s),
                                           task(u"noActivity"_s, u"DONE"_s),
                                           task(u"pinned"_s, u"DONE"_s),
                                           task(u"pinnedOld"_s, u"DONE"_s),
                                           task(u"open"_s)};
    tasks[0].completedAt = at("2024-03-02T00:30:00");
    tasks[1].completedAt = at("2024-03-01T23:30:00");
    // Has no completedAt; its day comes from lastActivityAt instead.
    tasks[2].lastActivityAt = at("2024-03-02T08:00:00");
    // With no completion and no activity, its day comes from updatedAt, February 10.
    tasks[3].lastActivityAt = 0;
    tasks[3].updatedAt = at("2024-02-10T12:00:00");
    tasks[4].pinned = true;
    tasks[4].completedAt = at("2024-03-02T09:00:00");
    tasks[5].pinned = true;
    tasks[5].completedAt = at("2024-02-01T09:00:00");

    const auto board = organizer::build(pointersTo(tasks), Grouping::status, Order::recentActivity);
    // Pinned tasks come first, each in its own group. The unpinned March 2 group follows other
    // days, so its header key gains a -2 suffix to stay unique while dayKey stays 2024-03-02.
    // Within that group, noCompletion at 08:00 precedes late at 00:30.
    const std::vector<DayGroup> expected{
        {u"2024-03-02"_s, u"2024-03-02"_s, u"Mar 2, 2024"_s, {u"pinned"_s}},
        {u"2024-02-01"_s, u"2024-02-01"_s, u"Feb 1, 2024"_s, {u"pinnedOld"_s}},
        {u"2024-03-02-2"_s, u"2024-03-02"_s, u"Mar 2, 2024"_s, {u"noCompletion"_s, u"late"_s}},
        {u"2024-03-01"_s, u"2024-03-01"_s, u"Mar 1, 2024"_s, {u"early"_s}},
        {u"2024-02-10"_s, u"2024-02-10"_s, u"Feb 10, 2024"_s, {u"noActivity"_s}},
    };
    EXPECT_EQ(dayGroupsOf(board), expected);
    // All six done tasks are counted; the open task belongs to another column.
    EXPECT_EQ(board.columns[3].sections[0].count, 6);
    EXPECT_EQ(board.columns[3].count, 6);
    // Days exist only in that layout.
    const auto byPriority =
        organizer::build(pointersTo(tasks), Grouping::priority, Order::recentActivity);
    // The priority layout holds done tasks as plain entries, never date groups.
    for (const auto& entry : byPriority.columns[2].sections[0].entries)
        EXPECT_TRUE(std::holds_alternative<const ConversationSummary*>(entry));
}

// Every column's sections and groups, with their tasks in order.
QStringList layoutOf(const ConversationKanbanBoardData& board)
{
    // Each section prints as column/section, then the header keys of its date groups, then its
    // task ids.
    QStringList layout;
    for (const ConversationKanbanColumnData& column : board.columns) {
        for (const ConversationKanbanSectionData& section : column.sections) {
            QString groups;
            for (const auto& entry : section.entries) {
                if (const auto* group = std::get_if<ConversationKanbanDateGroupEntryData>(&entry))
                    groups += group->headerKey + u' ';
            }
            layout.append(column.key + u'/' + section.key + u": " + groups +
                          idsOf(section).join(u','));
        }
    }
    return layout;
}

TEST(ConversationKanbanOrganizerTest, AKeptOrderBuildsWhatSortingBuildsWithoutSortingAgain)
{
    const test::ScopedTimeZone zone("Europe/Berlin");
    // Ties on every rule but the last, in every status and priority, some pinned, some done on
    // the same days.
    const QStringList statuses{u"DRAFT"_s, u"OPEN"_s, u"EXECUTING"_s, u"DONE"_s, u"REJECTED"_s};
    // Held by shared_ptr because follow takes the list in that form.
    auto tasks = std::make_shared<std::vector<ConversationSummary>>();
    // Pinned on every 11th task. Priorities run 1 to 7, so 6 and 7 are out of range. Activity
    // takes four hourly steps, completion six 12-hour steps over three days, and half the titles
    // are "Same", so many ties reach the id.
    for (int i = 0; i < 90; ++i) {
        ConversationSummary t = task(u"t"_s + QString::number(i), statuses[i % 5]);
        t.pinned = i % 11 == 0;
        t.priority = 1 + i % 7;
        t.lastActivityAt = at("2024-03-01T10:00:00") + (i % 4) * 3'600'000;
        t.updatedAt = 1000 + i % 3;
        t.completedAt = at("2024-02-01T10:00:00") + (i % 6) * 43'200'000;
        t.rawTitle = i % 2 ? u"Same"_s : u"other "_s + QString::number(i % 9);
        tasks->push_back(t);
    }
    ConversationKanbanTaskOrder kept;
    kept.follow(tasks);
    const std::vector<const ConversationSummary*> all = pointersTo(*tasks);
    std::vector<const ConversationSummary*> some;
    // Every third task, so the kept order must also serve a subset of the list it follows.
    for (size_t i = 0; i < all.size(); i += 3)
        some.push_back(all[i]);
    // A task of another list is sorted with the rest.
    const ConversationSummary stranger = task(u"stranger"_s);
    std::vector<const ConversationSummary*> withStranger = some;
    withStranger.push_back(&stranger);

    // Round 0 lets kept sort; round 1 checks that it reuses those sorts.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        quint64 keptSorts = 0;
        for (const Grouping grouping : {Grouping::status, Grouping::priority}) {
            for (const Order order : {Order::recentActivity, Order::secondaryGrouping}) {
                for (const std::vector<const ConversationSummary*>* subset :
                     {&all, &std::as_const(some)}) {
                    const QStringList sorted = layoutOf(organizer::build(*subset, grouping, order));
                    const quint64 before = organizer::sortCount();
                    const QStringList fromKept =
                        layoutOf(organizer::build(*subset, grouping, order, nullptr, &kept));
                    // The counter difference isolates sorts made by the kept build alone.
                    keptSorts += organizer::sortCount() - before;
                    EXPECT_EQ(fromKept, sorted);
                }
            }
        }
        // The list sorted once by activity and once by completion, then never again.
        EXPECT_EQ(keptSorts, round == 0 ? 2u : 0u);
        // stranger is not in the followed list, yet it must land where a plain sort puts it.
        EXPECT_EQ(
            layoutOf(organizer::build(withStranger, Grouping::status, Order::recentActivity,
                                      nullptr, &kept)),
            layoutOf(organizer::build(withStranger, Grouping::status, Order::recentActivity)));
    }
}

TEST(ConversationKanbanOrganizerTest, NamesTheOrderModeByTheSectionsDimension)
{
    // A secondary-grouping mode is named after the other dimension, the one its sections use.
    EXPECT_EQ(conversationKanbanOrderModeLabel(Order::recentActivity, Grouping::priority),
              u"Recent activity"_s);
    EXPECT_EQ(conversationKanbanOrderModeLabel(Order::secondaryGrouping, Grouping::status),
              u"Priority"_s);
    EXPECT_EQ(conversationKanbanOrderModeLabel(Order::secondaryGrouping, Grouping::priority),
              u"Status"_s);
}

} // namespace
} // namespace vellora
