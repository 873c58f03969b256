/*
 * Ties full-text search hits to their tasks' summaries, drops the hits the status filter hides,
 * orders the rest and lays them out as a flat list of hit entries and separator entries. build
 * makes one OrderUnit per known task, or per kept stale hit. Every sort therefore compares units,
 * and the hits follow their unit's rank through a counting sort, with equal ranks broken by result
 * position. The ordered hits then go through status groups, priority runs or neither, and the done
 * group may be split into days. The returned view keeps the tasks and results that the entries
 * index into, and a tile is resolved from them only when a row shows.
 */
#include "presentation/screens/workspace_search/workspace_search_results_organizer.h"

#include "core/conversation_priority.h"
#include "core/dialog_status.h"
#include "core/utils/text_normalizer.h"
#include "core/utils/time_utils.h"
#include "presentation/screens/workspace_sidebar/conversation_separator_labels.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <vector>

namespace vellora {

namespace {

// Counts the tiles resolve made; it is bumped after the stale check, so a call that throws is not
// counted.
quint64 dialogTilesMade = 0;

} // namespace

quint64 WorkspaceSearchDialogTileData::madeCount()
{
    return dialogTilesMade;
}

WorkspaceSearchDialogTileData
WorkspaceSearchDialogTileData::resolve(const std::optional<ConversationSummary>& summary,
                                       std::optional<int> repositoryOrder, bool includeStaleResults,
                                       int resultIndex, const DialogSearchResult& result)
{
    // Each call copies the summary into its own shared object, so tiles made through this overload
    // never share a summary with other tiles.
    return resolve(summary ? std::make_shared<const ConversationSummary>(*summary) : nullptr,
                   repositoryOrder, includeStaleResults, resultIndex, result);
}

bool WorkspaceSearchDialogTileData::operator==(const WorkspaceSearchDialogTileData& other) const
{
    // Equal when both point at one summary or both are empty, or when both hold one and the two
    // compare equal; one empty and one not always differ.
    const bool sameSummary =
        summary == other.summary || (summary && other.summary && *summary == *other.summary);
    return sameSummary && result == other.result && resultIndex == other.resultIndex &&
           repositoryOrder == other.repositoryOrder && title == other.title &&
           status == other.status && projectName == other.projectName && preview == other.preview;
}

WorkspaceSearchDialogTileData
WorkspaceSearchDialogTileData::resolve(std::shared_ptr<const ConversationSummary> summary,
                                       std::optional<int> repositoryOrder, bool includeStaleResults,
                                       int resultIndex, const DialogSearchResult& result)
{
    // Without a summary the tile can only show the hit's own fields, which is allowed only while
    // stale hits are kept.
    if (!summary && !includeStaleResults)
        throw std::logic_error("Cannot resolve a stale search result when excluded.");
    ++dialogTilesMade;
    WorkspaceSearchDialogTileData tile;
    tile.result = result;
    tile.resultIndex = resultIndex;
    tile.repositoryOrder = repositoryOrder;
    // A known summary wins for title, status and project; the preview always comes from the hit,
    // since it belongs to this one hit and not to the task.
    tile.title = summary ? summary->derivedTitle : result.conversationTitle;
    tile.status = summary ? summary->status : result.status;
    tile.projectName = summary ? summary->projectName : result.projectName;
    tile.preview = result.preview;
    // Moved last because the lines above still read through summary.
    tile.summary = std::move(summary);
    return tile;
}

WorkspaceSearchDialogTileData
WorkspaceSearchResultsTask::tileOf(int resultIndex, const DialogSearchResult& result) const
{
    // Passes true for stale results: build only makes a task without a summary when stale hits
    // were kept, so for a view that build made this never throws.
    return WorkspaceSearchDialogTileData::resolve(summary, repositoryOrder, true, resultIndex,
                                                  result);
}

bool WorkspaceSearchResultsTask::operator==(const WorkspaceSearchResultsTask& other) const
{
    const bool sameSummary =
        summary == other.summary || (summary && other.summary && *summary == *other.summary);
    return sameSummary && repositoryOrder == other.repositoryOrder;
}

int WorkspaceSearchDialogTileData::priority() const
{
    // A stale hit has no priority of its own and takes the default.
    return summary ? ConversationPriority::normalize(summary->priority)
                   : ConversationPriority::defaultValue;
}

qint64 WorkspaceSearchDialogTileData::effectiveLastActivityAt() const
{
    return summary ? summary->effectiveLastActivityAt() : 0;
}

qint64 WorkspaceSearchDialogTileData::effectiveCompletedAt() const
{
    // Falls back to last activity when the task has no completion time, and to 0 for a stale hit.
    return summary && summary->completedAt ? *summary->completedAt : effectiveLastActivityAt();
}

QString WorkspaceSearchDialogTileData::titleSortKey() const
{
    // The same full lowercasing build uses for its title keys, so tiles and units order titles
    // alike.
    return TextNormalizer::toLowerFull(title);
}

namespace workspace_search_results_organizer {

namespace {

// Builds run on the search's worker as well as on the UI thread.
std::atomic<quint64> keyedRecordsSorted = 0;

// What a hit's place reads, made once per task: a common word has tens of thousands of hits in
// a few thousand tasks, and every hit of a task shares its keys. A hit whose task is unknown
// (shown from its own fields) is a unit of its own.
struct OrderUnit
{
    // Empty for a stale hit; the status pointer below may point into this heap object, so it stays
    // valid when the unit moves into the vector.
    std::shared_ptr<const ConversationSummary> summary;
    std::optional<int> repositoryOrder;
    // Points into the caller's results list, so it is only read during build; conversationId reads
    // through it.
    const DialogSearchResult* firstHit = nullptr;
    // Points at the summary's status for a known task, else at the stale hit's own status.
    const QString* status = nullptr;
    bool pinned = false;
    int priority = ConversationPriority::defaultValue;
    qint64 lastActivityAt = 0;
    qint64 completedAt = 0;
    QString titleKey;
    // Filled on first use by doneDayKey, since only units in the done group ever need a day key.
    std::optional<QString> dayKey;
    // Its status group among the groups made so far; -1: not placed yet.
    int statusGroup = -1;
    // Its place by the comparison last ranked; units with equal keys share one.
    int rank = 0;

    const QString& conversationId() const { return firstHit->conversationId; }
    const QString& doneDayKey()
    {
        if (!dayKey)
            dayKey = calendarDayKey(completedAt);
        return *dayKey;
    }
};

// resultIndex is the hit's position in results; unit indexes the units and later becomes the
// entry's task index, as view.tasks is built in units order.
struct UnitHit
{
    int resultIndex = 0;
    int unit = 0;
};

using UnitHits = std::vector<UnitHit>;

// Units with a task-list place come first, smaller places first; two units without a place tie, so
// their hits keep result order. Example: places 3, none, 1 sort as 1, 3, none.
bool repositoryOrderLess(const OrderUnit& a, const OrderUnit& b)
{
    if (a.repositoryOrder.has_value() != b.repositoryOrder.has_value())
        return a.repositoryOrder.has_value();
    return a.repositoryOrder && *a.repositoryOrder < *b.repositoryOrder;
}

// Known tasks come before stale hits, and all stale hits tie. Among known tasks, pinned ones come
// first, then newest activity, then lowercased title, then id. Each known task has a single unit,
// so the id makes their order total.
bool classicOrderLess(const OrderUnit& a, const OrderUnit& b)
{
    const bool knownA = (a.summary != nullptr);
    const bool knownB = (b.summary != nullptr);
    if (knownA != knownB)
        return knownA;
    if (!knownA)
        return false;
    if (a.pinned != b.pinned)
        return a.pinned;
    if (a.lastActivityAt != b.lastActivityAt)
        return a.lastActivityAt > b.lastActivityAt;
    if (a.titleKey != b.titleKey)
        return a.titleKey < b.titleKey;
    return a.conversationId() < b.conversationId();
}

// Latest completion first, then latest activity, title and id. Stale units carry 0 for both times
// and so come after any task with a later time.
bool doneOrderLess(const OrderUnit& a, const OrderUnit& b)
{
    if (a.completedAt != b.completedAt)
        return a.completedAt > b.completedAt;
    if (a.lastActivityAt != b.lastActivityAt)
        return a.lastActivityAt > b.lastActivityAt;
    if (a.titleKey != b.titleKey)
        return a.titleKey < b.titleKey;
    return a.conversationId() < b.conversationId();
}

// The hits ordered by their units' keys, hits of equal keys by their position in the results.
// Only the units are compared; the hits follow their unit's rank.
UnitHits orderedByUnits(const UnitHits& hits, std::vector<OrderUnit>& units,
                        bool (*less)(const OrderUnit&, const OrderUnit&))
{
    // Collects each unit once, in the order of its first hit; rank -1 marks a unit already taken,
    // which needs every rank to be non-negative on entry.
    std::vector<int> ranked;
    for (const UnitHit& hit : hits) {
        if (units[size_t(hit.unit)].rank >= 0) {
            units[size_t(hit.unit)].rank = -1;
            ranked.push_back(hit.unit);
        }
    }
    // Counts units, not hits, since units are what the sort compares.
    keyedRecordsSorted += ranked.size();
    std::sort(ranked.begin(), ranked.end(),
              [&](int a, int b) { return less(units[size_t(a)], units[size_t(b)]); });
    // Equal neighbours share the rank of the first of their run: sorted A, B, C with B equal to C
    // get ranks 0, 1, 1, and rank 2 stays empty. In a sorted list, not less than the previous
    // means equal.
    for (size_t position = 0; position < ranked.size(); ++position) {
        OrderUnit& unit = units[size_t(ranked[position])];
        const bool tied = position > 0 && !less(units[size_t(ranked[position - 1])], unit);
        unit.rank = tied ? units[size_t(ranked[position - 1])].rank : int(position);
    }

    // A counting sort over ranks. starts[r + 1] first counts the hits of rank r, and the prefix
    // sums then turn starts[r] into where rank r's bucket begins. Ranks 0 and 1 with 2 and 3 hits,
    // out of three units, give starts 0, 2, 5, 5.
    std::vector<size_t> starts(ranked.size() + 1, 0);
    for (const UnitHit& hit : hits)
        ++starts[size_t(units[size_t(hit.unit)].rank) + 1];
    for (size_t rank = 1; rank < starts.size(); ++rank)
        starts[rank] += starts[rank - 1];
    UnitHits ordered(hits.size());
    std::vector<size_t> next(starts.begin(), starts.end() - 1);
    // Hits land in their bucket in input order.
    for (const UnitHit& hit : hits)
        ordered[next[size_t(units[size_t(hit.unit)].rank)]++] = hit;
    // A tie between units (hits of unknown tasks) ends at the hit's position.
    for (size_t rank = 0; rank + 1 < starts.size(); ++rank) {
        const auto begin = ordered.begin() + qsizetype(starts[rank]);
        const auto end = ordered.begin() + qsizetype(starts[rank + 1]);
        const auto byPosition = [](const UnitHit& a, const UnitHit& b) {
            return a.resultIndex < b.resultIndex;
        };
        // The input need not be in position order (the done days get hits already ordered by the
        // status grouping), so a bucket is sorted only when needed.
        if (!std::is_sorted(begin, end, byPosition))
            std::sort(begin, end, byPosition);
    }
    // Puts the ranks back to 0 so the next call over the same units can use -1 as its marker
    // again.
    for (const int unit : ranked)
        units[size_t(unit)].rank = 0;
    return ordered;
}

// Puts the hits in their places; a hit's entry names it and its task by index.
class EntryWriter
{
public:
    explicit EntryWriter(QList<WorkspaceSearchResultsEntry>& entries)
        : m_entries(entries)
    {}

    QList<WorkspaceSearchResultsEntry>& entries() { return m_entries; }

    void append(const UnitHit& hit)
    {
        // The unit index doubles as the entry's task, because build pushes view.tasks in units
        // order.
        m_entries.append(WorkspaceSearchResultsDialogEntry{hit.resultIndex, hit.unit});
    }

    void append(const UnitHits& hits)
    {
        for (const UnitHit& hit : hits)
            append(hit);
    }

private:
    QList<WorkspaceSearchResultsEntry>& m_entries;
};

// Adds a priority separator wherever a hit's priority differs from the one before, starting with
// the first hit. The hits are not sorted by priority, so one priority can have several runs:
// priorities 2, 2, 4, 2 give separators 2, 4, 2.
void appendPriorityRuns(const UnitHits& hits, const std::vector<OrderUnit>& units,
                        bool showSeparators, EntryWriter& writer)
{
    std::optional<int> previous;
    for (const UnitHit& hit : hits) {
        const int priority = units[size_t(hit.unit)].priority;
        if (showSeparators && previous != priority)
            writer.entries().append(WorkspaceSearchResultsPrioritySeparatorEntry{priority});
        previous = priority;
        writer.append(hit);
    }
}

void appendDoneDays(const UnitHits& hits, std::vector<OrderUnit>& units,
                    const QSet<QString>& collapsedDayKeys, EntryWriter& writer)
{
    // Reorders the done group's hits by completion so that hits of one day are adjacent, then cuts
    // runs of equal day key.
    const UnitHits ordered = orderedByUnits(hits, units, doneOrderLess);
    size_t start = 0;
    while (start < ordered.size()) {
        OrderUnit& first = units[size_t(ordered[start].unit)];
        const QString dayKey = first.doneDayKey();
        size_t end = start + 1;
        while (end < ordered.size() && units[size_t(ordered[end].unit)].doneDayKey() == dayKey)
            ++end;
        // A collapsed day keeps its separator with the full count but writes none of its hits.
        const bool collapsed = collapsedDayKeys.contains(dayKey);
        writer.entries().append(WorkspaceSearchResultsDoneDaySeparatorEntry{
            dayKey, doneDaySeparatorLabelOf(first.completedAt), int(end - start), collapsed});
        if (!collapsed)
            for (size_t index = start; index < end; ++index)
                writer.append(ordered[index]);
        start = end;
    }
}

// Known statuses rank 0 to 4 in this order; any other status ranks 5, so unknown statuses tie and
// keep their first-seen order under the stable sort.
int searchStatusRank(const QString& status)
{
    static const QStringList order{DialogStatus::executing, DialogStatus::open, DialogStatus::draft,
                                   DialogStatus::done, DialogStatus::rejected};
    const qsizetype rank = order.indexOf(status);
    return rank < 0 ? int(order.size()) : int(rank);
}

void appendStatusGroups(const UnitHits& hits, std::vector<OrderUnit>& units,
                        const WorkspaceSearchResultsOrganizerConfig& config, EntryWriter& writer)
{
    struct Group
    {
        QString status;
        UnitHits hits;
    };
    std::vector<Group> groups;
    for (const UnitHit& hit : hits) {
        OrderUnit& unit = units[size_t(hit.unit)];
        // Pinned hits go straight out, ahead of every group and separator, since groups are only
        // written after this loop.
        if (unit.pinned) {
            writer.append(hit);
            continue;
        }
        // statusGroup caches the group index per unit, so only a task's first hit searches the
        // groups. When no group matches, find_if returns end, whose index is the one the new group
        // is about to take.
        if (unit.statusGroup < 0) {
            const QString& status = *unit.status;
            const auto group =
                std::find_if(groups.begin(), groups.end(),
                             [&](const Group& candidate) { return candidate.status == status; });
            unit.statusGroup = int(group - groups.begin());
            if (group == groups.end())
                groups.push_back({status, {}});
        }
        groups[size_t(unit.statusGroup)].hits.push_back(hit);
    }
    // Stable, so groups of equal rank keep the order of their first hit.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return searchStatusRank(a.status) < searchStatusRank(b.status);
    });
    for (const Group& group : groups) {
        // Collapsing needs a separator to show it: with separators hidden, every group's hits are
        // written.
        if (config.showStatusSeparators) {
            const bool collapsed = config.collapsedStatuses.contains(group.status);
            writer.entries().append(WorkspaceSearchResultsStatusSeparatorEntry{
                group.status, int(group.hits.size()), collapsed});
            if (collapsed)
                continue;
        }
        // The done group is split into days only without priority grouping; otherwise its hits
        // stay in the overall order.
        if (group.status == DialogStatus::done && !config.isPriorityGroupingEnabled)
            appendDoneDays(group.hits, units, config.collapsedDoneDayKeys, writer);
        else
            writer.append(group.hits);
    }
}

} // namespace

quint64 keyedRecordsSortedCount()
{
    return keyedRecordsSorted;
}

// Wraps every summary in a shared object, each known task and not just those hit, then builds from
// the shared map.
WorkspaceSearchResultsViewData build(const WorkspaceSearchResultsOrganizerConfig& config,
                                     const QHash<QString, int>& repositoryOrderById,
                                     const QHash<QString, ConversationSummary>& summariesById,
                                     const QList<DialogSearchResult>& results)
{
    QHash<QString, std::shared_ptr<const ConversationSummary>> shared;
    shared.reserve(summariesById.size());
    for (auto it = summariesById.cbegin(); it != summariesById.cend(); ++it)
        shared.insert(it.key(), std::make_shared<const ConversationSummary>(it.value()));
    return build(config, repositoryOrderById, shared, results);
}

WorkspaceSearchResultsViewData
build(const WorkspaceSearchResultsOrganizerConfig& config,
      const QHash<QString, int>& repositoryOrderById,
      const QHash<QString, std::shared_ptr<const ConversationSummary>>& summariesById,
      const QList<DialogSearchResult>& results)
{
    // Lowercased titles are read only by the classic order and by the done-day order, which runs
    // only under status grouping without priority grouping; other builds skip the lowercasing.
    const bool needsTitleKeys =
        config.orderingMode == WorkspaceSearchResultsOrderingMode::classic ||
        (config.isStatusGroupingEnabled && !config.isPriorityGroupingEnabled);
    std::vector<OrderUnit> units;
    UnitHits hits;
    hits.reserve(size_t(results.size()));
    // Per known task its unit, or -1 when the status filter hides it.
    QHash<QString, int> unitOfTask;
    unitOfTask.reserve(summariesById.size());
    for (int index = 0; index < results.size(); ++index) {
        const DialogSearchResult& result = results[index];
        // For a known task already seen, later hits join its unit, or are dropped when the filter
        // hid it, without any further lookup.
        if (const auto known = unitOfTask.constFind(result.conversationId);
            known != unitOfTask.cend()) {
            if (*known >= 0)
                hits.push_back({index, *known});
            continue;
        }
        const auto summary = summariesById.constFind(result.conversationId);
        const bool isKnown = summary != summariesById.cend();
        // Stale hits are dropped unless the config keeps them; a kept one gets a unit of its own
        // every time, since it never enters unitOfTask.
        if (!isKnown && !config.includeStaleResults)
            continue;
        OrderUnit unit;
        unit.firstHit = &result;
        if (isKnown) {
            unit.summary = *summary;
            // status points into the shared summary or into the caller's results, both of which
            // outlive the moves of units.
            unit.status = &unit.summary->status;
            unit.pinned = unit.summary->pinned;
            unit.priority = ConversationPriority::normalize(unit.summary->priority);
            unit.lastActivityAt = unit.summary->effectiveLastActivityAt();
            // Without a completion time, a task's done order and day fall back on its last
            // activity.
            unit.completedAt = unit.summary->completedAt.value_or(unit.lastActivityAt);
        } else {
            unit.status = &result.status;
        }
        if (const auto order = repositoryOrderById.constFind(result.conversationId);
            order != repositoryOrderById.cend())
            unit.repositoryOrder = *order;
        // The filter is decided once per task, on its first hit.
        const bool selected = config.statusFilter.isSelected(*unit.status);
        if (selected) {
            if (needsTitleKeys)
                unit.titleKey = TextNormalizer::toLowerFull(isKnown ? unit.summary->derivedTitle
                                                                    : result.conversationTitle);
            // The new unit's index is units.size() before the push.
            hits.push_back({index, int(units.size())});
            units.push_back(std::move(unit));
        }
        if (isKnown)
            unitOfTask.insert(result.conversationId, selected ? int(units.size()) - 1 : -1);
    }

    // Repository mode takes the task list's order; classic mode sorts by pin, activity, title and
    // id.
    const UnitHits ordered = orderedByUnits(
        hits, units,
        config.orderingMode == WorkspaceSearchResultsOrderingMode::repository ? repositoryOrderLess
                                                                              : classicOrderLess);

    WorkspaceSearchResultsViewData view;
    view.dialogCount = int(hits.size());
    // Sized for one entry per hit; separators may add some and collapsed groups remove some.
    view.entries.reserve(qsizetype(hits.size()));
    EntryWriter writer(view.entries);
    // Status grouping wins over priority grouping: priority runs are only made when status
    // grouping is off.
    if (config.isStatusGroupingEnabled)
        appendStatusGroups(ordered, units, config, writer);
    else if (config.isPriorityGroupingEnabled)
        appendPriorityRuns(ordered, units, config.showPrioritySeparators, writer);
    else
        writer.append(ordered);
    view.tasks.reserve(units.size());
    // Pushed in units order so each entry's task index finds its unit's task; the summaries are
    // moved out because the units are not used after this.
    for (OrderUnit& unit : units)
        view.tasks.push_back({std::move(unit.summary), unit.repositoryOrder});
    // The view keeps its own copy of the results, which tileOf reads by resultIndex; the units'
    // firstHit pointers into the caller's list are no longer read.
    view.results = results;
    return view;
}

} // namespace workspace_search_results_organizer

} // namespace vellora
