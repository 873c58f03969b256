#pragma once

#include "presentation/screens/workspace_search/search_results_content.h"

#include <QHash>
#include <QMarginsF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellora {

enum class SearchResultsRowKind
{
    tasksHeader,
    snippetsHeader,
    dialogTile,
    snippetTile,
    statusSeparator,
    prioritySeparator,
    doneDaySeparator,
    // Empty space of a fixed height: under a heading, between the two sections.
    space,
};

struct SearchResultsRow
{
    SearchResultsRowKind kind = SearchResultsRowKind::space;
    // The entry's index for prompt tiles and separators, the hit's for snippet tiles.
    int index = -1;
    // The height of a space.
    qreal space = 0;

    bool operator==(const SearchResultsRow&) const = default;
};

// How the rows that hold text are measured at a width (the tile's own height, without the 6 px
// below it).
struct SearchResultsMeasures
{
    qreal headerExtent = 0;
    // The hit's entry in the content measured (the content makes its tile when asked).
    std::function<qreal(const WorkspaceSearchResultsDialogEntry& entry, qreal width)> dialogTile;
    std::function<qreal(const SnippetSearchResult& snippet, qreal width)> snippetTile;
};

// The space around separator `index` of the prompt entries: 2 left and right, 6 below; above,
// 10 (none for the first entry), 4 for a priority separator right under a status separator,
// and 6 for a completion day.
QMarginsF searchResultsSeparatorInsets(const QList<WorkspaceSearchResultsEntry>& entries,
                                       int index);

// The results list as rows of one column, top to bottom: "Tasks" with its count, 6 px, the
// organised prompt entries, 8 px when snippet hits follow, "Snippets" with its count, 6 px and
// the snippet tiles. Every row's extent comes from the data and the measures, so any row's
// offset is known before any row is built.
class SearchResultsRows
{
public:
    static constexpr qreal headingGap = 6;
    static constexpr qreal sectionGap = 8;
    static constexpr qreal tileGap = 6;

    explicit SearchResultsRows(std::shared_ptr<const SearchResultsContent> content);

    const SearchResultsContent& content() const { return *m_content; }
    const std::vector<SearchResultsRow>& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    // The row of a result tile by its reveal id.
    std::optional<int> rowOfRevealId(const QString& revealId) const;
    // The row of the prompt tile that shows hit `resultIndex` of the search's list; none when
    // no row shows it (filtered out, or in a collapsed group).
    std::optional<int> rowOfResult(int resultIndex) const;
    // The reveal id of a tile row; empty for other rows.
    QString revealIdOfRow(int row) const;

    // Tiles add their 6 px gap; separators their insets.
    qreal extentOf(int row, qreal width, const SearchResultsMeasures& measures) const;

    // How many rows all results were laid out in since the program started: tests count the
    // work an answer costs.
    static quint64 madeCount();

private:
    std::shared_ptr<const SearchResultsContent> m_content;
    std::vector<SearchResultsRow> m_rows;
    std::vector<int> m_rowOfResult; // -1: not shown
    // Made at the first look-up: a common word's tens of thousands of ids are rarely asked for.
    mutable std::optional<QHash<QString, int>> m_rowsByRevealId;
};

} // namespace vellora
