#include "presentation/screens/workspace_search/workspace_search_results_organizer.h"

#include "core/conversation_priority.h"
#include "core/dialog_status.h"
#include "core/utils/text_normalizer.h"
#include "core/utils/time_utils.h"
#include "presentation/screens/workspace_sidebar/conversation_separator_labels.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace vellora {

WorkspaceSearchDialogTileData
WorkspaceSearchDialogTileData::resolve(const std::optional<ConversationSummary>& summary,
                                       std::optional<int> repositoryOrder, bool includeStaleResults,
                                       int resultIndex, const DialogSearchResult& result)
{
    return resolve(summary ? std::make_shared<const ConversationSummary>(*summary) : nullptr,
                   repositoryOrder, includeStaleResults, resultIndex, result);
}

bool WorkspaceSearchDialogTileData::operator==(const WorkspaceSearchDialogTileData& other) const
{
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
    if (!summary && !includeStaleResults)
        throw std::logic_error("Cannot resolve a stale search result when excluded.");
    WorkspaceSearchDialogTileData tile;
    tile.result = result;
    tile.resultIndex = resultIndex;
    tile.repositoryOrder = repositoryOrder;
    tile.title = summary ? summary->derivedTitle : result.conversationTitle;
    tile.status = summary ? summary->status : result.status;
    tile.projectName = summary ? summary->projectName : result.projectName;
    tile.preview = result.preview;
    tile.summary = std::move(summary);
    return tile;
}

int WorkspaceSearchDialogTileData::priority() const
{
    return summary ? ConversationPriority::normalize(summary->priority)
                   : ConversationPriority::defaultValue;
}

qint64 WorkspaceSearchDialogTileData::effectiveLastActivityAt() const
{
    return summary ? summary->effectiveLastActivityAt() : 0;
}

qint64 WorkspaceSearchDialogTileData::effectiveCompletedAt() const
{
    return summary && summary->completedAt ? *summary->completedAt : effectiveLastActivityAt();
}

QString WorkspaceSearchDialogTileData::titleSortKey() const
{
    return TextNormalizer::toLowerFull(title);
}

namespace workspace_search_results_organizer {

namespace {

// A tile with the keys its comparisons read, computed once rather than per comparison.
struct SortableTile
{
    // Moved into its entry when the entries are made (each tile goes into one entry).
    WorkspaceSearchDialogTileData* tile = nullptr;
    qint64 lastActivityAt = 0;
    qint64 completedAt = 0;
    QString titleKey;
};

using SortableTiles = std::vector<SortableTile>;

bool repositoryOrderLess(const SortableTile& a, const SortableTile& b)
{
    const auto& orderA = a.tile->repositoryOrder;
    const auto& orderB = b.tile->repositoryOrder;
    if (orderA.has_value() != orderB.has_value())
        return orderA.has_value();
    if (orderA && *orderA != *orderB)
        return *orderA < *orderB;
    return a.tile->resultIndex < b.tile->resultIndex;
}

bool classicOrderLess(const SortableTile& a, const SortableTile& b)
{
    const bool knownA = (a.tile->summary != nullptr);
    const bool knownB = (b.tile->summary != nullptr);
    if (knownA != knownB)
        return knownA;
    if (knownA) {
        if (a.tile->pinned() != b.tile->pinned())
            return a.tile->pinned();
        if (a.lastActivityAt != b.lastActivityAt)
            return a.lastActivityAt > b.lastActivityAt;
        if (a.titleKey != b.titleKey)
            return a.titleKey < b.titleKey;
        const QString& idA = a.tile->result.conversationId;
        const QString& idB = b.tile->result.conversationId;
        if (idA != idB)
            return idA < idB;
    }
    return a.tile->resultIndex < b.tile->resultIndex;
}

bool doneOrderLess(const SortableTile& a, const SortableTile& b)
{
    if (a.completedAt != b.completedAt)
        return a.completedAt > b.completedAt;
    if (a.lastActivityAt != b.lastActivityAt)
        return a.lastActivityAt > b.lastActivityAt;
    if (a.titleKey != b.titleKey)
        return a.titleKey < b.titleKey;
    const QString& idA = a.tile->result.conversationId;
    const QString& idB = b.tile->result.conversationId;
    if (idA != idB)
        return idA < idB;
    return a.tile->resultIndex < b.tile->resultIndex;
}

void appendTiles(const SortableTiles& tiles, QList<WorkspaceSearchResultsEntry>& entries)
{
    for (const SortableTile& sortable : tiles)
        entries.append(WorkspaceSearchResultsDialogEntry{std::move(*sortable.tile)});
}

void appendPriorityRuns(const SortableTiles& tiles, bool showSeparators,
                        QList<WorkspaceSearchResultsEntry>& entries)
{
    std::optional<int> previous;
    for (const SortableTile& sortable : tiles) {
        const int priority = sortable.tile->priority();
        if (showSeparators && previous != priority)
            entries.append(WorkspaceSearchResultsPrioritySeparatorEntry{priority});
        previous = priority;
        entries.append(WorkspaceSearchResultsDialogEntry{std::move(*sortable.tile)});
    }
}

void appendDoneDays(SortableTiles tiles, const QSet<QString>& collapsedDayKeys,
                    QList<WorkspaceSearchResultsEntry>& entries)
{
    std::sort(tiles.begin(), tiles.end(), doneOrderLess);
    size_t start = 0;
    while (start < tiles.size()) {
        const QString dayKey = calendarDayKey(tiles[start].completedAt);
        size_t end = start + 1;
        while (end < tiles.size() && calendarDayKey(tiles[end].completedAt) == dayKey)
            ++end;
        const bool collapsed = collapsedDayKeys.contains(dayKey);
        entries.append(WorkspaceSearchResultsDoneDaySeparatorEntry{
            dayKey, doneDaySeparatorLabelOf(tiles[start].completedAt), int(end - start),
            collapsed});
        if (!collapsed)
            for (size_t index = start; index < end; ++index)
                entries.append(WorkspaceSearchResultsDialogEntry{std::move(*tiles[index].tile)});
        start = end;
    }
}

int searchStatusRank(const QString& status)
{
    static const QStringList order{DialogStatus::executing, DialogStatus::open, DialogStatus::draft,
                                   DialogStatus::done, DialogStatus::rejected};
    const qsizetype rank = order.indexOf(status);
    return rank < 0 ? int(order.size()) : int(rank);
}

void appendStatusGroups(const SortableTiles& tiles,
                        const WorkspaceSearchResultsOrganizerConfig& config,
                        QList<WorkspaceSearchResultsEntry>& entries)
{
    struct Group
    {
        QString status;
        SortableTiles tiles;
    };
    std::vector<Group> groups;
    for (const SortableTile& sortable : tiles) {
        if (sortable.tile->pinned()) {
            entries.append(WorkspaceSearchResultsDialogEntry{std::move(*sortable.tile)});
            continue;
        }
        const QString& status = sortable.tile->status;
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& candidate) {
            return candidate.status == status;
        });
        if (group == groups.end()) {
            groups.push_back({status, {}});
            group = std::prev(groups.end());
        }
        group->tiles.push_back(sortable);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return searchStatusRank(a.status) < searchStatusRank(b.status);
    });
    for (Group& group : groups) {
        if (config.showStatusSeparators) {
            const bool collapsed = config.collapsedStatuses.contains(group.status);
            entries.append(WorkspaceSearchResultsStatusSeparatorEntry{
                group.status, int(group.tiles.size()), collapsed});
            if (collapsed)
                continue;
        }
        if (group.status == DialogStatus::done && !config.isPriorityGroupingEnabled)
            appendDoneDays(std::move(group.tiles), config.collapsedDoneDayKeys, entries);
        else
            appendTiles(group.tiles, entries);
    }
}

} // namespace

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
    std::vector<WorkspaceSearchDialogTileData> tiles;
    tiles.reserve(size_t(results.size()));
    for (int index = 0; index < results.size(); ++index) {
        const DialogSearchResult& result = results[index];
        const auto summary = summariesById.constFind(result.conversationId);
        const bool known = summary != summariesById.cend();
        if (!known && !config.includeStaleResults)
            continue;
        const auto order = repositoryOrderById.constFind(result.conversationId);
        WorkspaceSearchDialogTileData tile = WorkspaceSearchDialogTileData::resolve(
            known ? *summary : nullptr,
            order != repositoryOrderById.cend() ? std::optional<int>(*order) : std::nullopt,
            config.includeStaleResults, index, result);
        if (config.statusFilter.isSelected(tile.status))
            tiles.push_back(std::move(tile));
    }

    SortableTiles sortable;
    sortable.reserve(tiles.size());
    const bool needsTitleKeys =
        config.orderingMode == WorkspaceSearchResultsOrderingMode::classic ||
        (config.isStatusGroupingEnabled && !config.isPriorityGroupingEnabled);
    // A task's hits share its title: its sort key is made once.
    QHash<const ConversationSummary*, QString> taskTitleKeys;
    const auto titleKeyOf = [&](const WorkspaceSearchDialogTileData& tile) {
        if (!needsTitleKeys)
            return QString();
        if (!tile.summary)
            return tile.titleSortKey();
        auto key = taskTitleKeys.find(tile.summary.get());
        if (key == taskTitleKeys.end())
            key = taskTitleKeys.insert(tile.summary.get(), tile.titleSortKey());
        return *key;
    };
    for (WorkspaceSearchDialogTileData& tile : tiles)
        sortable.push_back(
            {&tile, tile.effectiveLastActivityAt(), tile.effectiveCompletedAt(), titleKeyOf(tile)});
    std::sort(sortable.begin(), sortable.end(),
              config.orderingMode == WorkspaceSearchResultsOrderingMode::repository
                  ? repositoryOrderLess
                  : classicOrderLess);

    WorkspaceSearchResultsViewData view;
    view.dialogCount = int(tiles.size());
    view.entries.reserve(qsizetype(tiles.size()));
    if (config.isStatusGroupingEnabled)
        appendStatusGroups(sortable, config, view.entries);
    else if (config.isPriorityGroupingEnabled)
        appendPriorityRuns(sortable, config.showPrioritySeparators, view.entries);
    else
        appendTiles(sortable, view.entries);
    return view;
}

} // namespace workspace_search_results_organizer

} // namespace vellora
