/*
 * Turns raw search results into the workspace's display content. stripSearchMarks removes
 * highlight tags, and the reveal-id helpers give each result an id tied to its stable key.
 * SearchResultsTasks indexes conversation summaries by id, with their repository order, optionally
 * limited to one project. SearchResultsTaskSource builds that index lazily, once. resolve and
 * resolveAmong feed the settings and index to the results organizer and package its output with
 * snippets and display flags. quickSearchSidebarScope flattens dialog entries and snippets into
 * title and preview entries for the sidebar quick search.
 */
#include "presentation/screens/workspace_search/search_results_content.h"

#include "application/services/workspace_search_highlight_service.h"

#include <atomic>

using namespace Qt::StringLiterals;

namespace vellora {

QString stripSearchMarks(const QString& text)
{
    // Text without any '<' is returned as it is. Otherwise only the exact lowercase tags are
    // removed, so "a <mark>b</mark> c" becomes "a b c", while other tags and "<MARK>" are left in
    // place.
    if (!text.contains(u'<'))
        return text;
    QString stripped = text;
    stripped.remove(u"<mark>"_s, Qt::CaseSensitive);
    stripped.remove(u"</mark>"_s, Qt::CaseSensitive);
    return stripped;
}

QString dialogResultRevealId(const DialogSearchResult& result)
{
    // A result's title entry and preview entry share this reveal id, so either one leads back to
    // the same card.
    return u"workspace-search-dialog:"_s + result.stableKey();
}

QString snippetResultRevealId(const SnippetSearchResult& result)
{
    return u"workspace-search-snippet:"_s + result.stableKey();
}

WorkspaceQuickSearchSidebarScope SearchResultsContent::quickSearchSidebarScope() const
{
    // By default the preview shown is the result's own preview text. The overload below lets a
    // caller supply different preview text for each tile.
    return quickSearchSidebarScope(
        [](const WorkspaceSearchDialogTileData& tile) { return tile.result.preview; });
}

WorkspaceQuickSearchSidebarScope SearchResultsContent::quickSearchSidebarScope(
    const std::function<QString(const WorkspaceSearchDialogTileData&)>& previewOf) const
{
    WorkspaceQuickSearchSidebarScope scope;
    // Two entries are reserved for each dialog and each snippet, one for the title and one for the
    // preview.
    scope.resultEntries.reserve(2 * (dialogCount + snippetResults.size()));
    for (const WorkspaceSearchResultsEntry& entry : entries) {
        const auto* dialog = std::get_if<WorkspaceSearchResultsDialogEntry>(&entry);
        // Only dialog entries are turned into results here; every other kind of entry is skipped.
        if (!dialog)
            continue;
        const WorkspaceSearchDialogTileData tile = tileOf(*dialog);
        const DialogSearchResult& result = tile.result;
        const QString key = result.stableKey();
        const QString revealId = dialogResultRevealId(result);
        scope.resultEntries.append({WorkspaceSearchHighlightService::dialogResultTitleEntryId(key),
                                    revealId, tile.title, result.conversationId,
                                    WorkspaceQuickSearchTarget::conversationCardTitle});
        // The preview is stripped of highlight marks, so the sidebar search sees plain text.
        scope.resultEntries.append(
            {WorkspaceSearchHighlightService::dialogResultPreviewEntryId(key), revealId,
             stripSearchMarks(previewOf(tile)), result.conversationId,
             WorkspaceQuickSearchTarget::conversationCardPreview});
    }
    for (const SnippetSearchResult& snippet : snippetResults) {
        const QString revealId = snippetResultRevealId(snippet);
        // Snippets have no conversation, so their entries carry no conversation id, but they use
        // the same card title and preview targets as dialogs.
        scope.resultEntries.append(
            {WorkspaceSearchHighlightService::snippetResultTitleEntryId(snippet.snippetId),
             revealId, snippet.title, std::nullopt,
             WorkspaceQuickSearchTarget::conversationCardTitle});
        scope.resultEntries.append(
            {WorkspaceSearchHighlightService::snippetResultPreviewEntryId(snippet.snippetId),
             revealId, stripSearchMarks(snippet.preview), std::nullopt,
             WorkspaceQuickSearchTarget::conversationCardPreview});
    }
    return scope;
}

namespace {

// Made on the search's worker as well as on the UI thread.
std::atomic<quint64> searchResultsTasksMade = 0;

} // namespace

SearchResultsTasks SearchResultsTasks::of(const std::vector<ConversationSummary>& summaries,
                                          const std::optional<QString>& projectFilterId)
{
    // madeCount reads this counter, which counts every index built, whether through resolve or a
    // task source.
    ++searchResultsTasksMade;
    SearchResultsTasks tasks;
    tasks.summariesById.reserve(qsizetype(summaries.size()));
    tasks.repositoryOrderById.reserve(qsizetype(summaries.size()));
    for (const ConversationSummary& summary : summaries) {
        // Summaries from other projects are skipped when a filter is set; with no filter, every
        // summary is kept.
        if (projectFilterId && summary.projectId != *projectFilterId)
            continue;
        // Order is the position among the kept summaries, so filtered-out ones leave no gaps. For
        // example, A(p1), B(p2), C(p1) filtered to p1 gives A 0 and C 1.
        tasks.repositoryOrderById.insert(summary.id, int(tasks.repositoryOrderById.size()));
        tasks.summariesById.insert(summary.id,
                                   std::make_shared<const ConversationSummary>(summary));
    }
    return tasks;
}

quint64 SearchResultsTasks::madeCount()
{
    return searchResultsTasksMade;
}

SearchResultsTaskSource::SearchResultsTaskSource(
    std::shared_ptr<const std::vector<ConversationSummary>> summaries,
    std::optional<QString> projectFilterId)
    : m_summaries(std::move(summaries))
    , m_projectFilterId(std::move(projectFilterId))
{}

const SearchResultsTasks& SearchResultsTaskSource::tasks() const
{
    // call_once builds the index on the first call only, even if several threads call at once.
    // Every later call returns the same object.
    std::call_once(m_made,
                   [this] { m_tasks = SearchResultsTasks::of(*m_summaries, m_projectFilterId); });
    return m_tasks;
}

SearchResultsContent
SearchResultsContent::resolve(const SearchResultsSettings& settings,
                              const ConversationStatusFilter& statusFilter,
                              const QList<DialogSearchResult>& dialogResults,
                              const QList<SnippetSearchResult>& snippetResults,
                              const std::optional<std::vector<ConversationSummary>>& summaries)
{
    // With no summaries there is no index, and resolveAmong is passed null.
    const std::optional<SearchResultsTasks> tasks =
        summaries ? std::optional(SearchResultsTasks::of(*summaries, settings.projectFilterId))
                  : std::nullopt;
    return resolveAmong(settings, statusFilter, dialogResults, snippetResults,
                        tasks ? &*tasks : nullptr);
}

SearchResultsContent SearchResultsContent::resolveAmong(
    const SearchResultsSettings& settings, const ConversationStatusFilter& statusFilter,
    const QList<DialogSearchResult>& dialogResults,
    const QList<SnippetSearchResult>& snippetResults, const SearchResultsTasks* tasks)
{
    // A shared empty index stands in when none is given, so the organizer still receives valid,
    // empty maps.
    static const SearchResultsTasks none;
    WorkspaceSearchResultsOrganizerConfig config;
    // Priority grouping also switches the ordering to repository order.
    config.orderingMode = settings.isPriorityGroupingEnabled
                              ? WorkspaceSearchResultsOrderingMode::repository
                              : WorkspaceSearchResultsOrderingMode::classic;
    config.statusFilter = statusFilter;
    config.isStatusGroupingEnabled = settings.isStatusGroupingEnabled;
    config.isPriorityGroupingEnabled = settings.isPriorityGroupingEnabled;
    config.showStatusSeparators = settings.showStatusSeparators;
    config.showPrioritySeparators = settings.showPrioritySeparators;
    config.collapsedStatuses = settings.collapsedStatuses;
    config.collapsedDoneDayKeys = settings.collapsedDoneDayKeys;
    // Without an index, the organizer is told to include stale results and works from empty maps.
    config.includeStaleResults = tasks == nullptr;
    const SearchResultsTasks& known = tasks ? *tasks : none;
    WorkspaceSearchResultsViewData view = workspace_search_results_organizer::build(
        config, known.repositoryOrderById, known.summariesById, dialogResults);

    SearchResultsContent content;
    content.entries = std::move(view.entries);
    content.tasks = std::move(view.tasks);
    content.dialogResults = std::move(view.results);
    content.dialogCount = view.dialogCount;
    // Snippet results are copied through unchanged; the organizer sees only dialog results.
    content.snippetResults = snippetResults;
    // Project names are shown only when the results are not limited to a single project.
    content.showProjectNames = !settings.projectFilterId.has_value();
    content.showPriorityBadges = settings.showPriorityBadges;
    return content;
}

} // namespace vellora
