/*
 * Turns the kept task list and the sidebar's filters into what the body shows: mode, per-project
 * counts, ordered records, grouped entries and an empty-state message. Data that depends only on
 * the list (counts, statuses, order) is computed once in SidebarKeptList. Each computeSidebarBody
 * call first looks for a kept build with the same project, status filter and grouping, and only
 * filters, orders and groups when none matches. Results point into the list's shared records
 * instead of copying them.
 */
#include "sidebar_body.h"

#include "core/utils/text_normalizer.h"

#include <algorithm>

namespace vellora {

namespace {

quint64 s_recordsFoundById = 0;

// Only these three statuses count towards a project's active tally.
bool isActiveStatus(const QString& status)
{
    return status == u"DRAFT" || status == u"OPEN" || status == u"EXECUTING";
}

ProjectConversationCountsById
countsByProject(const std::vector<ConversationListOrderRecord>& records)
{
    ProjectConversationCountsById counts;
    for (const ConversationListOrderRecord& record : records) {
        // The first record of a project creates its entry.
        ProjectConversationCounts& project = counts[record.projectId];
        ++project.total;
        if (isActiveStatus(record.status))
            ++project.active;
    }
    return counts;
}

SidebarEmptyState emptyStateFor(const ConversationStatusFilter& filter, bool projectHasTasks)
{
    // A filter that hides nothing, or a project without tasks, means there is truly nothing to
    // list. Only otherwise does the message point at the filter, naming the status when exactly
    // one is selected.
    if (filter.areAllSelected() || !projectHasTasks) {
        return {SidebarEmptyState::Icon::forum, QStringLiteral("No tasks yet"),
                QStringLiteral(
                    "Start a compact workspace and Vellora will keep every draft in SQLite.")};
    }
    const QString line = QStringLiteral("Show all statuses to reveal the rest of the list.");
    if (const std::optional<QString> status = filter.singleSelectedStatus())
        return {SidebarEmptyState::Icon::filterOff, QStringLiteral("No %1 tasks").arg(*status),
                line};
    return {SidebarEmptyState::Icon::filterOff,
            QStringLiteral("No tasks match the selected statuses"), line};
}

} // namespace

SidebarKeptList::SidebarKeptList(std::vector<ConversationListOrderRecord> records)
    : m_order(std::move(records))
    , m_counts(countsByProject(m_order.records()))
    , m_builds(std::make_shared<SidebarKeptBuilds>())
{
    for (const ConversationListOrderRecord& record : m_order.records()) {
        if (!m_statuses.contains(record.status))
            m_statuses.append(record.status);
    }
}

SidebarBody computeSidebarBody(const SidebarBodyInputs& inputs)
{
    SidebarBody body;
    if (!inputs.records)
        return body;
    // Counts are filled before the search check, so search mode still carries them.
    body.countsByProjectId = inputs.records->countsByProjectId();

    if (!TextNormalizer::normalizeComparableText(inputs.searchQuery).isEmpty()) {
        body.mode = SidebarBodyMode::search;
        return body;
    }
    body.mode = SidebarBodyMode::list;

    const CompletionDayMemoPtr& days = inputs.records->completionDays();
    // The kept builds' day separators were found in the time zone that the days were.
    SidebarKeptBuilds& builds = inputs.records->builds();
    // This makes the lookup below miss, and the body be rebuilt, whenever the days follow the
    // system zone.
    if (days->followSystemTimeZone())
        builds.forget();
    SidebarListBuildKey key{inputs.projectFilterId, inputs.statusFilter, inputs.grouping};
    if (const SidebarBody* kept = builds.find(key))
        return *kept;

    const std::optional<QString>& projectId = inputs.projectFilterId;
    // With no project filter, any task at all counts; with one, that project's total from the
    // unfiltered counts is used.
    const bool projectHasTasks =
        !projectId ? !inputs.records->records().empty()
                   : inputs.records->countsByProjectId().value(*projectId).total > 0;
    const ConversationStatusFilter& statusFilter = inputs.statusFilter;
    KeptConversationListOrder::Keep listed;
    // A filter that keeps every task (all projects, each status the tasks have) tests none.
    const bool keepsEveryStatus =
        std::ranges::all_of(inputs.records->statuses(),
                            [&](const QString& status) { return statusFilter.isSelected(status); });
    // listed stays empty when neither filter excludes anything; otherwise each record must match
    // the project, if one is set, and a selected status. Example: tasks in DRAFT and DONE with
    // only DRAFT selected sets the test.
    if (projectId || !keepsEveryStatus) {
        listed = [&](const ConversationListOrderRecord& record) {
            return (!projectId || record.projectId == *projectId) &&
                   statusFilter.isSelected(record.status);
        };
    }
    body.listRecords = inputs.records->order().sharedRecords();
    body.orderedRecords = std::make_shared<const std::vector<const ConversationListOrderRecord*>>(
        inputs.records->order().orderedRefs(inputs.grouping.isPriorityGroupingEnabled
                                                ? ConversationListOrderingMode::repository
                                                : ConversationListOrderingMode::classic,
                                            listed));
    ConversationListEntryBuild build =
        sidebarConversationListGroupingStrategy(inputs.grouping, days)->build(*body.orderedRecords);
    body.entries = std::move(build.entries);
    body.entryRecords = std::move(build.entryRecords);
    body.collapsibleDoneDayKeys =
        sidebarCollapsibleDoneDayKeys(*body.orderedRecords, inputs.grouping, days);
    if (body.entries.isEmpty())
        body.emptyState = emptyStateFor(inputs.statusFilter, projectHasTasks);
    // Reached only after find missed, so this path never keeps a key twice.
    builds.keep(std::move(key), body);
    return body;
}

const ConversationListOrderRecord* SidebarBody::recordOf(const QString& conversationId) const
{
    const std::optional<int> index = listIndexOf(conversationId);
    return index ? (*orderedRecords)[size_t(*index)] : nullptr;
}

std::optional<int> SidebarBody::listIndexOf(const QString& conversationId) const
{
    // Each call scans orderedRecords from the front, so its cost grows with the number of listed
    // tasks.
    ++s_recordsFoundById;
    const auto found =
        std::ranges::find_if(*orderedRecords, [&](const ConversationListOrderRecord* record) {
            return record->id == conversationId;
        });
    if (found == orderedRecords->end())
        return std::nullopt;
    return int(found - orderedRecords->begin());
}

const SidebarBody* SidebarKeptBuilds::find(const SidebarListBuildKey& key)
{
    const auto found =
        std::ranges::find_if(m_builds, [&](const auto& build) { return build.first == key; });
    if (found == m_builds.end())
        return nullptr;
    // The build asked for becomes the most recent.
    std::rotate(found, std::next(found), m_builds.end());
    return &m_builds.back().second;
}

void SidebarKeptBuilds::keep(SidebarListBuildKey key, SidebarBody body)
{
    // The front is the least recent, because find moves every hit to the back.
    if (m_builds.size() >= capacity)
        m_builds.erase(m_builds.begin());
    m_builds.emplace_back(std::move(key), std::move(body));
}

quint64 SidebarBody::recordsFoundById()
{
    return s_recordsFoundById;
}

ConversationListEntryRecords SidebarBody::entryRecordsShared() const
{
    return {listRecords, entryRecords};
}

std::vector<ConversationListOrderRecord>
sidebarListRecords(const std::vector<ConversationListOrderRecord>& records)
{
    std::vector<ConversationListOrderRecord> slim;
    slim.reserve(records.size());
    // Each record is taken by value, so the caller's list keeps its notes and counts.
    for (ConversationListOrderRecord record : records) {
        record.taskNotes.clear();
        record.previewText = record.previewText.isEmpty() ? QString() : QStringLiteral("preview");
        record.openDialogCount = 0;
        record.dialogCount = 0;
        slim.push_back(std::move(record));
    }
    return slim;
}

} // namespace vellora
