#pragma once

#include "core/conversation_status_filter.h"
#include "domain/models/conversation_summary.h"
#include "domain/models/search_results.h"
#include "presentation/screens/workspace_sidebar/conversation_list_grouping_entries.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace vellora {

enum class WorkspaceSearchResultsOrderingMode
{
    // The task list's order of the hits' tasks.
    repository,
    // Pinned first, latest activity first, then title and task id.
    classic,
};

struct WorkspaceSearchResultsOrganizerConfig
{
    WorkspaceSearchResultsOrderingMode orderingMode = WorkspaceSearchResultsOrderingMode::classic;
    ConversationStatusFilter statusFilter = ConversationStatusFilter::all();
    bool isStatusGroupingEnabled = false;
    bool isPriorityGroupingEnabled = false;
    bool showStatusSeparators = true;
    bool showPrioritySeparators = true;
    QSet<QString> collapsedStatuses{};
    QSet<QString> collapsedDoneDayKeys{};
    // Keep hits whose task is not among the known summaries (shown from their own fields).
    bool includeStaleResults = false;
};

// One hit tied to its task: the task's summary when it is known, else the hit's own fields.
struct WorkspaceSearchDialogTileData
{
    DialogSearchResult result;
    int resultIndex = 0;
    std::optional<int> repositoryOrder;
    QString title;
    QString status;
    QString projectName;
    QString preview;
    // None for a stale hit. Shared by the hits of one task: a common word has tens of
    // thousands of hits in a few thousand tasks.
    std::shared_ptr<const ConversationSummary> summary;

    // Throws std::logic_error "Cannot resolve a stale search result when excluded." for a hit
    // without a summary while stale hits are excluded.
    static WorkspaceSearchDialogTileData resolve(std::shared_ptr<const ConversationSummary> summary,
                                                 std::optional<int> repositoryOrder,
                                                 bool includeStaleResults, int resultIndex,
                                                 const DialogSearchResult& result);
    static WorkspaceSearchDialogTileData resolve(const std::optional<ConversationSummary>& summary,
                                                 std::optional<int> repositoryOrder,
                                                 bool includeStaleResults, int resultIndex,
                                                 const DialogSearchResult& result);

    // How many tiles were made since the program started: tests count the work of an answer.
    static quint64 madeCount();

    // 1..5; 3 without a summary.
    int priority() const;
    bool pinned() const { return summary && summary->pinned; }
    qint64 effectiveLastActivityAt() const;
    qint64 effectiveCompletedAt() const;
    QString titleSortKey() const;

    // Summaries compare by what they hold.
    bool operator==(const WorkspaceSearchDialogTileData& other) const;
};

// What the hits of one task share: its summary when it is known (none: a hit shown from its own
// fields, a unit of its own) and its place in the task list.
struct WorkspaceSearchResultsTask
{
    std::shared_ptr<const ConversationSummary> summary;
    std::optional<int> repositoryOrder;

    WorkspaceSearchDialogTileData tileOf(int resultIndex, const DialogSearchResult& result) const;

    // Summaries compare by what they hold.
    bool operator==(const WorkspaceSearchResultsTask& other) const;
};

// A hit in its place: indexes into the results and their tasks, so that tens of thousands of
// hits take their places without a copy of any text; a row makes its tile when it shows.
struct WorkspaceSearchResultsDialogEntry
{
    int resultIndex = 0;
    int task = 0;

    bool operator==(const WorkspaceSearchResultsDialogEntry&) const = default;
};

// The separators are the task list's own, so the results reuse its rows and insets.
using WorkspaceSearchResultsStatusSeparatorEntry = ConversationStatusSeparatorEntry;
using WorkspaceSearchResultsPrioritySeparatorEntry = ConversationPrioritySeparatorEntry;
using WorkspaceSearchResultsDoneDaySeparatorEntry = ConversationDoneDaySeparatorEntry;

using WorkspaceSearchResultsEntry =
    std::variant<WorkspaceSearchResultsDialogEntry, WorkspaceSearchResultsStatusSeparatorEntry,
                 WorkspaceSearchResultsPrioritySeparatorEntry,
                 WorkspaceSearchResultsDoneDaySeparatorEntry>;

struct WorkspaceSearchResultsViewData
{
    QList<WorkspaceSearchResultsEntry> entries;
    // What the prompt entries point at.
    std::vector<WorkspaceSearchResultsTask> tasks;
    QList<DialogSearchResult> results;
    // Hits left after the status filter, those in collapsed groups included.
    int dialogCount = 0;

    WorkspaceSearchDialogTileData tileOf(const WorkspaceSearchResultsDialogEntry& entry) const
    {
        return tasks[size_t(entry.task)].tileOf(entry.resultIndex, results[entry.resultIndex]);
    }

    bool operator==(const WorkspaceSearchResultsViewData&) const = default;
};

// Ties the prompt hits of the full-text search to their tasks, drops the ones the status filter
// hides, sorts them and adds the separators of the task list's groups. Pure: the same inputs
// give the same entries, and the order is total (ties end at the hit's position).
namespace workspace_search_results_organizer {

WorkspaceSearchResultsViewData build(const WorkspaceSearchResultsOrganizerConfig& config,
                                     const QHash<QString, int>& repositoryOrderById,
                                     const QHash<QString, ConversationSummary>& summariesById,
                                     const QList<DialogSearchResult>& results);
// The same with the summaries shared, as the hits' tiles keep them.
WorkspaceSearchResultsViewData
build(const WorkspaceSearchResultsOrganizerConfig& config,
      const QHash<QString, int>& repositoryOrderById,
      const QHash<QString, std::shared_ptr<const ConversationSummary>>& summariesById,
      const QList<DialogSearchResult>& results);

// How many records the builds have sorted by their keys since the program started (the hits of
// one task share their task's keys, so a build sorts tasks, not hits): tests count the work.
quint64 keyedRecordsSortedCount();

} // namespace workspace_search_results_organizer

} // namespace vellora
