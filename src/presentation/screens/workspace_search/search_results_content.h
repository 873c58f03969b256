#pragma once

#include "application/services/workspace_quick_search_scopes.h"
#include "presentation/screens/workspace_search/workspace_search_results_organizer.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vellora {

// The text with every "<mark>" and "</mark>" of the search's excerpts removed (exact,
// case-sensitive); every other character stays, so "<script>" or "&amp;" in a prompt shows as
// typed.
QString stripSearchMarks(const QString& text);

// What a result row is revealed by: "workspace-search-dialog:" + the hit's stable key,
// "workspace-search-snippet:" + the snippet's.
QString dialogResultRevealId(const DialogSearchResult& result);
QString snippetResultRevealId(const SnippetSearchResult& result);

// What the sidebar decides about its search results besides the hits: the project shown, the
// active quick-action mode's grouping and collapsed groups, and the display settings.
struct SearchResultsSettings
{
    std::optional<QString> projectFilterId{}; // none: all projects
    bool isStatusGroupingEnabled = false;
    bool isPriorityGroupingEnabled = false;
    bool showStatusSeparators = true;
    bool showPrioritySeparators = true;
    QSet<QString> collapsedStatuses{};
    QSet<QString> collapsedDoneDayKeys{};
    bool showPriorityBadges = true;

    bool operator==(const SearchResultsSettings&) const = default;
};

// The visible tasks as the hits are tied to them, within the project shown: each summary shared
// by the hits of its task and its place in the task list. Made once per set of summaries, not
// per answer.
struct SearchResultsTasks
{
    QHash<QString, std::shared_ptr<const ConversationSummary>> summariesById;
    QHash<QString, int> repositoryOrderById;

    // `summaries` in the task list's order; none of another project when one is chosen.
    static SearchResultsTasks of(const std::vector<ConversationSummary>& summaries,
                                 const std::optional<QString>& projectFilterId);
    // How many were made since the program started: tests count the work of an answer.
    static quint64 madeCount();
};

// The tasks of one set of summaries within one project, made when first asked for on whichever
// thread asks first: the search's worker ties an answer's hits to them, so the UI thread does not
// make them either.
class SearchResultsTaskSource
{
public:
    SearchResultsTaskSource(std::shared_ptr<const std::vector<ConversationSummary>> summaries,
                            std::optional<QString> projectFilterId);

    const std::optional<QString>& projectFilterId() const { return m_projectFilterId; }
    // Safe to ask from any thread; made once.
    const SearchResultsTasks& tasks() const;

private:
    const std::shared_ptr<const std::vector<ConversationSummary>> m_summaries;
    const std::optional<QString> m_projectFilterId;
    mutable std::once_flag m_made;
    mutable SearchResultsTasks m_tasks;
};

// The prompt hits organised like the task list and the snippet hits, as the results list shows
// them.
struct SearchResultsContent
{
    QList<WorkspaceSearchResultsEntry> entries;
    // What the prompt entries point at.
    std::vector<WorkspaceSearchResultsTask> tasks;
    QList<DialogSearchResult> dialogResults;
    int dialogCount = 0;
    QList<SnippetSearchResult> snippetResults;
    bool showProjectNames = false;
    bool showPriorityBadges = true;

    bool hasResults() const { return dialogCount > 0 || !snippetResults.isEmpty(); }
    const WorkspaceSearchResultsTask& taskOf(const WorkspaceSearchResultsDialogEntry& entry) const
    {
        return tasks[size_t(entry.task)];
    }
    const DialogSearchResult& resultOf(const WorkspaceSearchResultsDialogEntry& entry) const
    {
        return dialogResults[entry.resultIndex];
    }
    // What the entry's row shows, made when asked for.
    WorkspaceSearchDialogTileData tileOf(const WorkspaceSearchResultsDialogEntry& entry) const
    {
        return taskOf(entry).tileOf(entry.resultIndex, resultOf(entry));
    }
    // Two entries per prompt hit (title, then stripped preview) in display order, then two per
    // snippet hit; separators are skipped. The entry ids are the highlight service's.
    WorkspaceQuickSearchSidebarScope quickSearchSidebarScope() const;
    // The same with each prompt hit's preview as `previewOf` gives it (one made after the
    // resolution).
    WorkspaceQuickSearchSidebarScope quickSearchSidebarScope(
        const std::function<QString(const WorkspaceSearchDialogTileData&)>& previewOf) const;

    // Ties the hits to the visible tasks. `summaries` are every visible task (none: not loaded
    // yet, when hits show their own fields); with a project filter only its tasks count, and a
    // hit of any other task is dropped once the summaries are loaded.
    static SearchResultsContent
    resolve(const SearchResultsSettings& settings, const ConversationStatusFilter& statusFilter,
            const QList<DialogSearchResult>& dialogResults,
            const QList<SnippetSearchResult>& snippetResults,
            const std::optional<std::vector<ConversationSummary>>& summaries);
    // The same with the tasks made before (of the settings' project); null: not loaded yet.
    static SearchResultsContent resolveAmong(const SearchResultsSettings& settings,
                                             const ConversationStatusFilter& statusFilter,
                                             const QList<DialogSearchResult>& dialogResults,
                                             const QList<SnippetSearchResult>& snippetResults,
                                             const SearchResultsTasks* tasks);

    bool operator==(const SearchResultsContent&) const = default;
};

} // namespace vellora
