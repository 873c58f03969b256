/*
 * Checks how notepad conversation records are filtered, ordered and split into project tab groups.
 * Small builders make records with defaults: project p1, status OPEN, activity 1000, and a title
 * equal to the id. The projection cases run through one table that compares result ids. The
 * grouping tests reduce each group to its id, label and task ids so whole vectors can be compared.
 * The fixture pins the time zone so that completion times fall on the day keys the cases name.
 */
#include "presentation/notepad/notepad_task_projection.h"

#include "../../core/scoped_time_zone.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>

namespace vellora {
namespace {

using namespace Qt::StringLiterals;
using Records = std::vector<ConversationListOrderRecord>;

// Local time in the fixed zone of these tests.
qint64 at(const char* iso)
{
    // The strings carry no offset, so Qt reads them as local time, which the fixture fixes to one
    // zone.
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch();
}

ConversationListOrderRecord task(const QString& id, const QString& status = u"OPEN"_s,
                                 qint64 activity = 1000)
{
    // updatedAt and lastActivityAt share one value, so activity-based order can be set with a
    // single number.
    ConversationListOrderRecord record;
    record.id = id;
    record.projectId = u"p1"_s;
    record.status = status;
    record.derivedTitle = id;
    record.createdAt = 1;
    record.updatedAt = activity;
    record.lastActivityAt = activity;
    return record;
}

ConversationListOrderRecord pinned(ConversationListOrderRecord record)
{
    record.pinned = true;
    return record;
}

ConversationListOrderRecord done(const QString& id, qint64 completedAt, qint64 activity = 1000,
                                 const QString& title = {})
{
    // A done task keeps its status and activity from task() and adds the completion time that
    // decides its day.
    ConversationListOrderRecord record = task(id, u"DONE"_s, activity);
    record.completedAt = completedAt;
    // An empty title keeps the id as the title, so only tie-break cases need to name one.
    if (!title.isEmpty())
        record.derivedTitle = title;
    return record;
}

ConversationListOrderRecord inProject(ConversationListOrderRecord record, const QString& projectId)
{
    record.projectId = projectId;
    return record;
}

QStringList idsOf(const Records& records)
{
    QStringList ids;
    for (const ConversationListOrderRecord& record : records)
        ids.append(record.id);
    return ids;
}

// Same as above for the pointer lists that group conversations hold.
QStringList idsOf(const std::vector<const ConversationListOrderRecord*>& records)
{
    QStringList ids;
    for (const ConversationListOrderRecord* record : records)
        ids.append(record->id);
    return ids;
}

// Status grouping is on, and collapsed groups are hidden unless a case passes false.
NotepadConversationProjectionInput grouped(bool hideCollapsed = true)
{
    NotepadConversationProjectionInput input;
    input.settings.isStatusGroupingEnabled = true;
    input.hideCollapsedGroups = hideCollapsed;
    return input;
}

struct ProjectionCase
{
    const char* name;
    Records records;
    // A factory rather than a value, so each case builds its input fresh and can start from
    // grouped().
    std::function<NotepadConversationProjectionInput()> input;
    QStringList expected;
};

class NotepadConversationProjectionTest : public ::testing::Test
{
protected:
    test::ScopedTimeZone zone{"Europe/Berlin"};
};

// Each case lists its records in an order that differs from the expected one, so a projection that
// just kept the input order would fail.
TEST_F(NotepadConversationProjectionTest, ResolvesVisibleTasksInDisplayOrder)
{
    const qint64 monday = at("2026-03-02T10:00:00");
    const qint64 tuesday = at("2026-03-03T10:00:00");
    const std::vector<ProjectionCase> cases = {
        {"without grouping the classic order is latest activity first",
         {task(u"old"_s, u"OPEN"_s, 10), task(u"new"_s, u"OPEN"_s, 30),
          task(u"mid"_s, u"DONE"_s, 20)},
         [] { return NotepadConversationProjectionInput{}; },
         {u"new"_s, u"mid"_s, u"old"_s}},
        {"priority grouping keeps the repository's order",
         {task(u"old"_s, u"OPEN"_s, 10), task(u"new"_s, u"OPEN"_s, 30)},
         [] {
             // With priority grouping the result follows the input order ("old" before "new") and
             // ignores activity.
             NotepadConversationProjectionInput input;
             input.settings.isPriorityGroupingEnabled = true;
             return input;
         },
         {u"old"_s, u"new"_s}},
        {"project and status filters drop tasks",
         {task(u"a"_s), inProject(task(u"b"_s), u"p2"_s), task(u"c"_s, u"DONE"_s)},
         [] {
             NotepadConversationProjectionInput input;
             input.projectId = u"p1"_s;
             // "c" is in p1 but DONE, so only the status filter drops it; "b" is OPEN but in p2.
             input.statusFilter = ConversationStatusFilter::selected(QStringList{u"OPEN"_s});
             return input;
         },
         {u"a"_s}},
        {"status groups in fixed order, pinned tasks on top",
         {task(u"draft"_s, u"DRAFT"_s), task(u"rejected"_s, u"REJECTED"_s),
          task(u"done"_s, u"DONE"_s), task(u"open"_s), task(u"exec"_s, u"EXECUTING"_s),
          pinned(task(u"pin"_s, u"REJECTED"_s))},
         [] {
             // Expected order: the pinned task first whatever its status, then EXECUTING, OPEN,
             // DRAFT, DONE and REJECTED.
             NotepadConversationProjectionInput input = grouped();
             input.settings.isPriorityGroupingEnabled = true;
             return input;
         },
         {u"pin"_s, u"exec"_s, u"open"_s, u"draft"_s, u"done"_s, u"rejected"_s}},
        // No status filter selects a text outside the five, so such a task never reaches the
        // status groups.
        {"a task of an unknown status is filtered out",
         {task(u"odd"_s, u"WAITING"_s), task(u"rej"_s, u"REJECTED"_s), task(u"open"_s)},
         [] {
             NotepadConversationProjectionInput input = grouped();
             input.settings.isPriorityGroupingEnabled = true;
             return input;
         },
         {u"open"_s, u"rej"_s}},
        {"a pinned done task of a collapsed day still shows, at the top",
         {task(u"open"_s), pinned(done(u"pin"_s, monday)), done(u"hidden"_s, monday),
          done(u"shown"_s, tuesday)},
         [] {
             // The DONE status is collapsed, but with hideCollapsedGroups false the group still
             // shows. Only the collapsed Monday key hides "hidden", while the pinned Monday task
             // is lifted to the top.
             NotepadConversationProjectionInput input = grouped();
             input.settings.collapsedStatuses = {u"DONE"_s};
             input.hideCollapsedGroups = false;
             input.settings.collapsedDoneDayKeys = {u"2026-03-02"_s};
             return input;
         },
         {u"pin"_s, u"open"_s, u"shown"_s}},
        {"a collapsed status hides its group when the flag is set",
         {task(u"open"_s), task(u"draft"_s, u"DRAFT"_s)},
         [] {
             NotepadConversationProjectionInput input = grouped();
             input.settings.collapsedStatuses = {u"OPEN"_s};
             return input;
         },
         {u"draft"_s}},
        {"collapsed days show with priority grouping on",
         {done(u"a"_s, monday, 10), done(u"b"_s, tuesday, 20)},
         [] {
             // Monday is collapsed, yet "a" stays in the result because priority grouping is on.
             NotepadConversationProjectionInput input = grouped();
             input.settings.isPriorityGroupingEnabled = true;
             input.settings.collapsedDoneDayKeys = {u"2026-03-02"_s};
             return input;
         },
         {u"a"_s, u"b"_s}},
        {"done ties fall to activity, lower-case title, then id",
         {done(u"t3"_s, monday, 10, u"beta"_s), done(u"t2"_s, monday, 10, u"Alpha"_s),
          done(u"t1"_s, monday, 10, u"alpha"_s), done(u"t4"_s, monday, 50, u"zulu"_s),
          done(u"t5"_s, tuesday, 1, u"zulu"_s)},
         [] { return grouped(); },
         {u"t5"_s, u"t4"_s, u"t1"_s, u"t2"_s, u"t3"_s}},
        {"the search order rules; unnamed and filtered tasks stay hidden",
         {task(u"a"_s), task(u"b"_s), task(u"c"_s, u"DONE"_s), task(u"d"_s)},
         [] {
             // "c" is filtered out by status and "missing" has no record. The repeated "d" shows
             // once, and "b" is left out because the search order never names it.
             NotepadConversationProjectionInput input;
             input.searchOrder = QStringList{u"d"_s, u"c"_s, u"missing"_s, u"d"_s, u"a"_s};
             input.statusFilter = ConversationStatusFilter::selected(QStringList{u"OPEN"_s});
             return input;
         },
         {u"d"_s, u"a"_s}},
    };
    for (const ProjectionCase& c : cases) {
        // The case name is streamed with the failure so a broken row can be found in the table.
        EXPECT_EQ(idsOf(NotepadConversationProjection::resolve(c.records, c.input())), c.expected)
            << c.name;
    }
}

TEST_F(NotepadConversationProjectionTest, SearchOrderTakesTheLastRecordOfARepeatedId)
{
    // Both records share id "a", and only the title tells which one the result took.
    ConversationListOrderRecord first = task(u"a"_s);
    ConversationListOrderRecord last = task(u"a"_s);
    last.derivedTitle = u"second"_s;
    NotepadConversationProjectionInput input;
    input.searchOrder = QStringList{u"a"_s};
    const Records result = NotepadConversationProjection::resolve({first, last}, input);
    // One entry for the one searched id, even though two records match it.
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result.front().derivedTitle, u"second"_s);
}

Project project(const QString& id, const QString& name)
{
    Project row;
    row.id = id;
    row.name = name;
    return row;
}

// Defaulted equality and the PrintTo below let whole group lists be compared and printed by gtest.
struct GroupSummary
{
    QString projectId;
    QString label;
    QStringList ids;
    bool operator==(const GroupSummary&) const = default;
};

std::vector<GroupSummary> summaries(const std::vector<NotepadProjectTabGroup>& groups)
{
    std::vector<GroupSummary> result;
    for (const NotepadProjectTabGroup& group : groups)
        result.push_back({group.projectId, group.projectName, idsOf(group.conversations)});
    return result;
}

void PrintTo(const GroupSummary& group, std::ostream* out)
{
    *out << group.projectId.toStdString() << " '" << group.label.toStdString() << "' ["
         << group.ids.join(u',').toStdString() << "]";
}

TEST(NotepadProjectTabGroupOrganizerTest, GroupsByFirstOccurrenceWithPinnedTasksFirst)
{
    // The list order here (no project, web, app) differs from the order in which the records first
    // name their projects.
    const std::vector<Project> projects = {project(u"project_no_project"_s, u"No project"_s),
                                           project(u"web"_s, u"Website"_s),
                                           project(u"app"_s, u"App"_s)};
    const Records records = {
        inProject(task(u"w1"_s), u"web"_s), inProject(task(u"n1"_s), u"project_no_project"_s),
        inProject(pinned(task(u"w2"_s)), u"web"_s), inProject(task(u"w3"_s), u"web"_s),
        inProject(pinned(task(u"w4"_s)), u"web"_s)};
    // "web" is named first by the records, so its group comes before "project_no_project". Pinned
    // w2 and w4 lead in their input order, followed by w1 and w3.
    EXPECT_EQ(
        summaries(NotepadProjectTabGroupOrganizer::group(records, false, projects)),
        (std::vector<GroupSummary>{{u"web"_s, u"Website"_s, {u"w2"_s, u"w4"_s, u"w1"_s, u"w3"_s}},
                                   {u"project_no_project"_s, u"No project"_s, {u"n1"_s}}}));
    // With the flag set, "app" has no records but still gets an empty group, added after the
    // groups that have tasks.
    EXPECT_EQ(summaries(NotepadProjectTabGroupOrganizer::group(records, true, projects)).back(),
              (GroupSummary{u"app"_s, u"App"_s, {}}));
}

TEST(NotepadProjectTabGroupOrganizerTest, LabelsProjectsMissingFromTheList)
{
    const Records records = {inProject(task(u"a"_s), u"gone"_s),
                             inProject(task(u"b"_s), u"project_no_project"_s)};
    // With no project list, an unknown id is labelled "Unknown project", and the no-project id
    // gets "[No project]" in place of a listed name.
    EXPECT_EQ(summaries(NotepadProjectTabGroupOrganizer::group(records, false, {})),
              (std::vector<GroupSummary>{{u"gone"_s, u"Unknown project"_s, {u"a"_s}},
                                         {u"project_no_project"_s, u"[No project]"_s, {u"b"_s}}}));
}

TEST(NotepadProjectTabGroupOrganizerTest, EmptyListGivesOneEmptyGroupPerProjectInListOrder)
{
    const std::vector<Project> projects = {project(u"b"_s, u"Beta"_s), project(u"a"_s, u"Alpha"_s)};
    // Empty groups follow the project list's order (b before a), not the order of their ids.
    EXPECT_EQ(summaries(NotepadProjectTabGroupOrganizer::group({}, true, projects)),
              (std::vector<GroupSummary>{{u"b"_s, u"Beta"_s, {}}, {u"a"_s, u"Alpha"_s, {}}}));
    // Without the flag an empty record list gives no groups at all.
    EXPECT_TRUE(NotepadProjectTabGroupOrganizer::group({}, false, projects).empty());
}

// Groups point into the list they were grouped from and keep it, as a bar's groups may outlive
// the task list's answer they were built from; groups of equal tasks are equal wherever they
// keep them.
TEST(NotepadProjectTabGroupOrganizerTest, GroupsKeepTheTasksTheyPointInto)
{
    auto source = std::make_shared<const Records>(
        Records{inProject(task(u"w1"_s), u"web"_s), inProject(pinned(task(u"w2"_s)), u"web"_s)});
    // The refs point at elements inside the shared vector, so they stay valid only while something
    // keeps that vector alive.
    const NotepadConversationProjection::RecordRefs refs{&source->front(), &source->back()};
    const std::vector<NotepadProjectTabGroup> groups =
        NotepadProjectTabGroupOrganizer::groupRefs(refs, false, {}, source);
    const std::vector<NotepadProjectTabGroup> copied =
        NotepadProjectTabGroupOrganizer::group(*source, false, {});
    // This drops the test's own reference, so from here on only the groups built from refs can
    // keep the records alive.
    source.reset();

    ASSERT_EQ(groups.size(), 1u);
    // The pinned w2 still comes before w1 when grouping starts from refs.
    EXPECT_EQ(idsOf(groups.front().conversations), (QStringList{u"w2"_s, u"w1"_s}));
    EXPECT_EQ(groups, copied);
    // Equal groups that still hold different pointer lists, since each points into its own
    // storage.
    EXPECT_NE(groups.front().conversations, copied.front().conversations);
}

} // namespace
} // namespace vellora
