/*
 * Turns one shown entry's matches from the two search services into the highlight list that text
 * widgets paint. The find bar's matches are used while it is visible, and the full-text search
 * ranges otherwise.
 */
#include "presentation/widgets/entry_highlights.h"

#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_highlight_service.h"

namespace vellora {

QList<TextMatchHighlight> entryHighlights(const WorkspaceQuickSearchService& quickSearch,
                                          const QString& entryId)
{
    const std::optional<WorkspaceQuickSearchMatch> current = quickSearch.currentMatch();
    QList<TextMatchHighlight> highlights;
    for (const WorkspaceQuickSearchEntryMatch& match : quickSearch.entryMatches(entryId)) {
        // A match is active only when a current match exists and its global index equals this
        // one's; with no current match, none is active.
        const bool isActive = current && match.globalIndex == current->globalIndex;
        highlights.append({match.range, isActive, match.isModified});
    }
    return highlights;
}

QList<TextMatchHighlight>
searchHighlightEntryHighlights(const WorkspaceSearchHighlightService& searchHighlights,
                               const QString& entryId, const QString& text)
{
    QList<TextMatchHighlight> highlights;
    for (const WorkspaceSearchHighlightEntryMatch& match :
         searchHighlights.entryMatches(entryId, text))
        highlights.append({match.range, false, match.isModified});
    return highlights;
}

QList<TextMatchHighlight>
resolvedEntryHighlights(const QString& entryId, const WorkspaceQuickSearchService& quickSearch,
                        const WorkspaceSearchHighlightService& searchHighlights,
                        const QString& text)
{
    // While the bar is visible its matches replace the full-text ranges entirely, and `text` is
    // not used.
    if (quickSearch.isVisible())
        return entryHighlights(quickSearch, entryId);
    return searchHighlightEntryHighlights(searchHighlights, entryId, text);
}

} // namespace vellora
