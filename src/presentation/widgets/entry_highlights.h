#pragma once

#include "presentation/widgets/text_match_highlight.h"

#include <QList>
#include <QString>

namespace vellora {

class WorkspaceQuickSearchService;
class WorkspaceSearchHighlightService;

// The find-bar matches of one shown text (entry ids come from the services' entry-id builders);
// the current match is the active one.
QList<TextMatchHighlight> entryHighlights(const WorkspaceQuickSearchService& quickSearch,
                                          const QString& entryId);
// The full-text search ranges of one shown text; none of them is active.
QList<TextMatchHighlight>
searchHighlightEntryHighlights(const WorkspaceSearchHighlightService& searchHighlights,
                               const QString& entryId, const QString& text);
// What one shown text paints: the find bar's matches while the bar is visible, else the
// full-text search ranges.
QList<TextMatchHighlight>
resolvedEntryHighlights(const QString& entryId, const WorkspaceQuickSearchService& quickSearch,
                        const WorkspaceSearchHighlightService& searchHighlights,
                        const QString& text);

} // namespace vellora
