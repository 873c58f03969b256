/*
 * Orders the task ids of full-text hits as the sidebar orders its results. It builds summaries and
 * repository positions from the records, runs the shared results organiser with the sidebar's
 * grouping settings, then reads the task id of each dialog entry and keeps only its first
 * appearance.
 */
#include "presentation/notepad/notepad_search_order.h"

#include "presentation/screens/workspace_search/workspace_search_results_organizer.h"

#include <QSet>

#include <variant>

namespace vellora {

QStringList notepadOrderedSearchConversationIds(const NotepadSearchOrderInput& input)
{
    QHash<QString, ConversationSummary> summaries;
    QHash<QString, int> positions;
    summaries.reserve(qsizetype(input.records.size()));
    positions.reserve(qsizetype(input.records.size()));
    for (const ConversationListOrderRecord& record : input.records) {
        summaries.insert(record.id,
                         conversationSummaryOf(record, input.projectNames.value(record.projectId)));
        // The position is the count of distinct ids already stored. For ids a, b, a, the later a
        // overwrites the earlier one with position 2 and its own summary.
        positions.insert(record.id, int(positions.size()));
    }
    WorkspaceSearchResultsOrganizerConfig config;
    // Priority grouping selects repository order, otherwise classic order, the same choice the
    // notepad projection makes.
    config.orderingMode = input.settings.isPriorityGroupingEnabled
                              ? WorkspaceSearchResultsOrderingMode::repository
                              : WorkspaceSearchResultsOrderingMode::classic;
    config.statusFilter = input.statusFilter;
    config.isStatusGroupingEnabled = input.settings.isStatusGroupingEnabled;
    config.isPriorityGroupingEnabled = input.settings.isPriorityGroupingEnabled;
    config.showStatusSeparators = input.showStatusSeparators;
    config.showPrioritySeparators = input.showPrioritySeparators;
    config.includeStaleResults = false;
    const WorkspaceSearchResultsViewData view =
        workspace_search_results_organizer::build(config, positions, summaries, input.hits);
    QStringList ids;
    QSet<QString> seen;
    for (const WorkspaceSearchResultsEntry& entry : view.entries) {
        // Only dialog entries carry a result index; entries of other kinds are skipped.
        const auto* hit = std::get_if<WorkspaceSearchResultsDialogEntry>(&entry);
        if (!hit)
            continue;
        const QString& id = view.results[hit->resultIndex].conversationId;
        // A task with several hits appears once, at the place of its first hit.
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    return ids;
}

} // namespace vellora
