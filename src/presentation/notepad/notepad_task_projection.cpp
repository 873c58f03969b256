/*
 * Turns the repository's task list into what notepad mode lists. Records are filtered by project
 * and status, then ordered by the full-text search order or by the kept list's ordering mode, then
 * optionally grouped by status, and finally split into per-project tab groups. The work runs on
 * pointers into the source records. resolve copies the records out at the end and adds each copy
 * to a file-wide counter. Groups share ownership of their records, so their pointers stay valid
 * while any group lives.
 */
#include "presentation/notepad/notepad_task_projection.h"

#include "core/dialog_status.h"
#include "core/utils/time_utils.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

using Records = std::vector<ConversationListOrderRecord>;
using RecordRefs = NotepadConversationProjection::RecordRefs;
// The number of records copied by copiesOf so far, read through recordCopyCount; nothing here
// resets it.
quint64 s_recordCopies = 0;

bool isListed(const ConversationListOrderRecord& record,
              const NotepadConversationProjectionInput& input)
{
    // Without a project filter every project is listed; the status filter applies either way.
    return (!input.projectId || record.projectId == *input.projectId) &&
           input.statusFilter.isSelected(record.status);
}

RecordRefs filtered(const Records& records, const NotepadConversationProjectionInput& input)
{
    RecordRefs kept;
    for (const ConversationListOrderRecord& record : records) {
        if (isListed(record, input))
            kept.push_back(&record);
    }
    return kept;
}

RecordRefs inSearchOrder(const RecordRefs& kept, const QStringList& searchOrder)
{
    // The last of several records with one id stands for it.
    QHash<QString, const ConversationListOrderRecord*> byId;
    for (const ConversationListOrderRecord* record : kept)
        byId.insert(record->id, record);
    RecordRefs ordered;
    QSet<QString> seen;
    // Search ids that are not among the kept records are dropped, and a repeated id keeps only its
    // first place. Example: the search order [b, a, b, z] with kept records a and b gives b, a.
    for (const QString& id : searchOrder) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        if (const auto found = byId.constFind(id); found != byId.cend())
            ordered.push_back(*found);
    }
    return ordered;
}

// Newest completion first, then latest activity, lower-case title, id.
bool isDoneBefore(const ConversationListOrderRecord* a, const ConversationListOrderRecord* b)
{
    const auto key = [](const ConversationListOrderRecord& record) {
        // The times are negated so that ascending tuple order puts the newest first. Example: a
        // completion at 200 sorts before one at 100, since −200 < −100.
        return std::make_tuple(-record.effectiveCompletedAt(), -record.effectiveLastActivityAt());
    };
    if (key(*a) != key(*b))
        return key(*a) < key(*b);
    // Titles compare without case, and the id breaks any remaining tie, so the order is total.
    const int byTitle = a->derivedTitle.toLower().compare(b->derivedTitle.toLower());
    if (byTitle != 0)
        return byTitle < 0;
    return a->id < b->id;
}

RecordRefs groupedByStatus(const RecordRefs& ordered,
                           const NotepadConversationProjectionInput& input)
{
    const WorkspaceSidebarQuickActionModeViewState& settings = input.settings;
    RecordRefs result;
    // Known statuses come in this fixed order; any other status is appended when first met, so it
    // follows rejected.
    QStringList statusOrder = {DialogStatus::executing, DialogStatus::open, DialogStatus::draft,
                               DialogStatus::done, DialogStatus::rejected};
    QHash<QString, RecordRefs> byStatus;
    for (const ConversationListOrderRecord* record : ordered) {
        // Pinned records skip grouping, keep their incoming order ahead of every status group, and
        // are never hidden by a collapsed status.
        if (record->pinned) {
            result.push_back(record);
            continue;
        }
        if (!statusOrder.contains(record->status))
            statusOrder.append(record->status);
        byStatus[record->status].push_back(record);
    }
    for (const QString& status : std::as_const(statusOrder)) {
        const auto found = byStatus.find(status);
        if (found == byStatus.end())
            continue;
        // A collapsed status drops its tasks only when hideCollapsedGroups is set; otherwise they
        // are still listed.
        if (input.hideCollapsedGroups && settings.collapsedStatuses.contains(status))
            continue;
        RecordRefs& members = *found;
        // Done tasks are re-sorted by completion only without priority grouping; with it they keep
        // the incoming order.
        if (status == DialogStatus::done && !settings.isPriorityGroupingEnabled) {
            std::stable_sort(members.begin(), members.end(), isDoneBefore);
            // A day's key takes a time-zone conversion: found only when a day is collapsed.
            if (!settings.collapsedDoneDayKeys.isEmpty())
                std::erase_if(members, [&settings](const ConversationListOrderRecord* record) {
                    return settings.collapsedDoneDayKeys.contains(
                        calendarDayKey(record->effectiveCompletedAt()));
                });
        }
        result.insert(result.end(), members.begin(), members.end());
    }
    return result;
}

Records copiesOf(const RecordRefs& refs)
{
    s_recordCopies += refs.size();
    Records records;
    records.reserve(refs.size());
    for (const ConversationListOrderRecord* record : refs)
        records.push_back(*record);
    return records;
}

} // namespace

std::vector<ConversationListOrderRecord>
NotepadConversationProjection::resolve(const std::vector<ConversationListOrderRecord>& records,
                                       const NotepadConversationProjectionInput& input)
{
    // The wrapper lives until the full expression ends, after copiesOf has copied the records, so
    // no pointer taken from it is returned.
    return resolve(KeptConversationListOrder(records), input);
}

std::vector<ConversationListOrderRecord>
NotepadConversationProjection::resolve(const KeptConversationListOrder& records,
                                       const NotepadConversationProjectionInput& input)
{
    return copiesOf(resolveRefs(records, input));
}

RecordRefs
NotepadConversationProjection::resolveRefs(const KeptConversationListOrder& records,
                                           const NotepadConversationProjectionInput& input)
{
    // With a search order, the kept list's ordering is bypassed: records are filtered with
    // isListed, then put in hit order. Without one, the kept list orders them in repository mode
    // when priority grouping is on and classic mode otherwise, keeping only records that isListed
    // accepts.
    RecordRefs ordered =
        input.searchOrder
            ? inSearchOrder(filtered(records.records(), input), *input.searchOrder)
            : records.orderedRefs(input.settings.isPriorityGroupingEnabled
                                      ? ConversationListOrderingMode::repository
                                      : ConversationListOrderingMode::classic,
                                  [&input](const ConversationListOrderRecord& record) {
                                      return isListed(record, input);
                                  });
    // With status grouping off, pinned tasks keep their place in the plain order.
    if (!input.settings.isStatusGroupingEnabled)
        return ordered;
    return groupedByStatus(ordered, input);
}

QString NotepadProjectTabGroupOrganizer::labelFor(const QString& projectId,
                                                  const QString* knownName)
{
    if (knownName)
        return *knownName;
    // Without a known name, the default project id reads "[No project]" and any other id reads
    // "Unknown project".
    return projectId == defaultProjectId ? u"[No project]"_s : u"Unknown project"_s;
}

std::vector<NotepadProjectTabGroup>
NotepadProjectTabGroupOrganizer::group(std::vector<ConversationListOrderRecord> records,
                                       bool includeEmptyProjects,
                                       const std::vector<Project>& projects)
{
    // The records move into a shared vector that every group holds, so the pointers below stay
    // valid as long as any group lives.
    auto source = std::make_shared<const Records>(std::move(records));
    RecordRefs refs;
    refs.reserve(source->size());
    for (const ConversationListOrderRecord& record : *source)
        refs.push_back(&record);
    return groupRefs(refs, includeEmptyProjects, projects, std::move(source));
}

std::vector<NotepadProjectTabGroup> NotepadProjectTabGroupOrganizer::groupRefs(
    const NotepadConversationProjection::RecordRefs& records, bool includeEmptyProjects,
    const std::vector<Project>& projects, std::shared_ptr<const Records> source)
{
    QHash<QString, const Project*> projectsById;
    for (const Project& project : projects)
        projectsById.insert(project.id, &project);

    std::vector<NotepadProjectTabGroup> groups;
    QHash<QString, std::size_t> groupIndex;
    // A group is created when its project is first met, so groups follow the order in which
    // projects first appear in `records`.
    const auto groupOf = [&](const QString& projectId) -> std::size_t {
        const auto found = groupIndex.constFind(projectId);
        if (found != groupIndex.cend())
            return *found;
        const Project* project = projectsById.value(projectId);
        groupIndex.insert(projectId, groups.size());
        // groupOf returns an index, not a reference, because push_back can reallocate `groups`.
        groups.push_back(
            {projectId, labelFor(projectId, project ? &project->name : nullptr), {}, source});
        return groups.size() - 1;
    };
    for (const ConversationListOrderRecord* record : records)
        groups[groupOf(record->projectId)].conversations.push_back(record);
    // Empty projects are added after every group that has tasks, in the order of `projects`; a
    // project that already has a group is not repeated.
    if (includeEmptyProjects) {
        for (const Project& project : projects)
            groupOf(project.id);
    }
    for (NotepadProjectTabGroup& group : groups) {
        // Pinned tasks move to the front of each group, and both parts keep their relative order.
        std::stable_partition(
            group.conversations.begin(), group.conversations.end(),
            [](const ConversationListOrderRecord* record) { return record->pinned; });
    }
    return groups;
}

quint64 NotepadProjectTabGroupOrganizer::recordCopyCount()
{
    return s_recordCopies;
}

NotepadProjectTabGroup NotepadProjectTabGroup::of(QString projectId, QString projectName,
                                                  Records records)
{
    // The group owns its records, and `conversations` points into that copy.
    NotepadProjectTabGroup group{std::move(projectId),
                                 std::move(projectName),
                                 {},
                                 std::make_shared<const Records>(std::move(records))};
    for (const ConversationListOrderRecord& record : *group.source)
        group.conversations.push_back(&record);
    return group;
}

bool NotepadProjectTabGroup::operator==(const NotepadProjectTabGroup& other) const
{
    // Records are compared by value, not by pointer, so groups built from different copies of
    // equal records are equal; `source` itself is not compared.
    return projectId == other.projectId && projectName == other.projectName &&
           std::ranges::equal(conversations, other.conversations,
                              [](const ConversationListOrderRecord* a,
                                 const ConversationListOrderRecord* b) { return *a == *b; });
}

} // namespace vellora
