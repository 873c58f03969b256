/*
 * Turns one shared search-results content into a flat, top-to-bottom list of rows that hold only
 * kinds and indices into that content, which the shared pointer keeps alive for as long as the
 * rows exist. The constructor walks the organised prompt entries and then the snippet hits, and
 * records which row shows each prompt hit so a result index can be mapped back to its row.
 * Look-ups by reveal id use a hash that is built at the first such call. Each row's height comes
 * from the content, the caller's measures and fixed gaps, so a list can place every row without
 * building any widget.
 */
#include "presentation/screens/workspace_search/search_results_rows.h"

#include "presentation/screens/workspace_sidebar/conversation_list_extent_resolver.h"

#include <atomic>

namespace vellora {

namespace {

constexpr qreal searchSeparatorTopInset = 10;
constexpr qreal searchPriorityUnderStatusTopInset = 4;
constexpr qreal searchDoneDayTopInset = 6;
constexpr qreal searchSeparatorBottomInset = 6;
constexpr qreal searchSeparatorSideInset = 2;

// Laid out on the search's worker as well as on the UI thread.
std::atomic<quint64> rowsMade = 0;

} // namespace

QMarginsF searchResultsSeparatorInsets(const QList<WorkspaceSearchResultsEntry>& entries, int index)
{
    const WorkspaceSearchResultsEntry& entry = entries.at(index);
    // Only the first entry starts at 0; a done-day separator gets 6 even at index 0. For example,
    // with entries [status, priority, tile], the priority separator at index 1 gets 4 and any
    // later separator gets 10.
    qreal top = index > 0 ? searchSeparatorTopInset : 0;
    if (std::holds_alternative<WorkspaceSearchResultsDoneDaySeparatorEntry>(entry))
        top = searchDoneDayTopInset;
    else if (std::holds_alternative<WorkspaceSearchResultsPrioritySeparatorEntry>(entry) &&
             index > 0 &&
             std::holds_alternative<WorkspaceSearchResultsStatusSeparatorEntry>(entries[index - 1]))
        top = searchPriorityUnderStatusTopInset;
    return {searchSeparatorSideInset, top, searchSeparatorSideInset, searchSeparatorBottomInset};
}

SearchResultsRows::SearchResultsRows(std::shared_ptr<const SearchResultsContent> shared)
    : m_content(std::move(shared))
{
    const SearchResultsContent& content = *m_content;
    // The 5 extra rows are the most fixed rows there can be: tasks header, its gap, the section
    // gap, snippets header and its gap.
    m_rows.reserve(size_t(content.entries.size() + content.snippetResults.size() + 5));
    if (content.dialogCount > 0) {
        m_rows.push_back({SearchResultsRowKind::tasksHeader});
        m_rows.push_back({SearchResultsRowKind::space, -1, headingGap});
        for (int index = 0; index < content.entries.size(); ++index) {
            const WorkspaceSearchResultsEntry& entry = content.entries[index];
            // Indexed by entry.index(), the position of the alternative the variant holds, so the
            // order of this array has to follow the order of the variant's alternatives.
            static constexpr SearchResultsRowKind kinds[] = {
                SearchResultsRowKind::dialogTile, SearchResultsRowKind::statusSeparator,
                SearchResultsRowKind::prioritySeparator, SearchResultsRowKind::doneDaySeparator};
            m_rows.push_back({kinds[entry.index()], index});
            if (const auto* dialog = std::get_if<WorkspaceSearchResultsDialogEntry>(&entry)) {
                const size_t result = size_t(dialog->resultIndex);
                // Grows up to the largest result index seen and fills the gaps with -1, so hits
                // that were dropped or sit in a collapsed group report no row. For example, a
                // first hit with resultIndex 3 leaves [-1, -1, -1, row].
                if (m_rowOfResult.size() <= result)
                    m_rowOfResult.resize(result + 1, -1);
                m_rowOfResult[result] = int(m_rows.size()) - 1;
            }
        }
        // The section gap appears only when both sections are present.
        if (!content.snippetResults.isEmpty())
            m_rows.push_back({SearchResultsRowKind::space, -1, sectionGap});
    }
    if (!content.snippetResults.isEmpty()) {
        m_rows.push_back({SearchResultsRowKind::snippetsHeader});
        m_rows.push_back({SearchResultsRowKind::space, -1, headingGap});
        for (int index = 0; index < content.snippetResults.size(); ++index)
            m_rows.push_back({SearchResultsRowKind::snippetTile, index});
    }
    // Adds this layout's rows to the count kept across all threads.
    rowsMade += m_rows.size();
}

quint64 SearchResultsRows::madeCount()
{
    return rowsMade;
}

std::optional<int> SearchResultsRows::rowOfRevealId(const QString& revealId) const
{
    // Only tile rows get an id. Because QHash::insert replaces an existing key, the last row with
    // a given id wins.
    if (!m_rowsByRevealId) {
        QHash<QString, int> rows;
        rows.reserve(qsizetype(m_rows.size()));
        for (int row = 0; row < count(); ++row) {
            const SearchResultsRowKind kind = m_rows[size_t(row)].kind;
            if (kind == SearchResultsRowKind::dialogTile ||
                kind == SearchResultsRowKind::snippetTile)
                rows.insert(revealIdOfRow(row), row);
        }
        m_rowsByRevealId = std::move(rows);
    }
    const auto found = m_rowsByRevealId->constFind(revealId);
    return found == m_rowsByRevealId->cend() ? std::nullopt : std::optional<int>(*found);
}

std::optional<int> SearchResultsRows::rowOfResult(int resultIndex) const
{
    // Indices that are negative, beyond the largest hit seen, or marked -1 all give no row.
    if (resultIndex < 0 || size_t(resultIndex) >= m_rowOfResult.size() ||
        m_rowOfResult[size_t(resultIndex)] < 0)
        return std::nullopt;
    return m_rowOfResult[size_t(resultIndex)];
}

QString SearchResultsRows::revealIdOfRow(int row) const
{
    const SearchResultsRow& shown = m_rows.at(size_t(row));
    if (shown.kind == SearchResultsRowKind::dialogTile)
        return dialogResultRevealId(m_content->resultOf(
            std::get<WorkspaceSearchResultsDialogEntry>(m_content->entries[shown.index])));
    if (shown.kind == SearchResultsRowKind::snippetTile)
        return snippetResultRevealId(m_content->snippetResults[shown.index]);
    return {};
}

qreal SearchResultsRows::extentOf(int row, qreal width, const SearchResultsMeasures& measures) const
{
    const SearchResultsRow& shown = m_rows.at(size_t(row));
    // For separator rows, shown.index is the entry's index, which is what the inset rule needs to
    // look at its neighbour.
    const auto separator = [&](qreal height) {
        const QMarginsF insets = searchResultsSeparatorInsets(m_content->entries, shown.index);
        return height + insets.top() + insets.bottom();
    };
    switch (shown.kind) {
    case SearchResultsRowKind::tasksHeader:
    case SearchResultsRowKind::snippetsHeader:
        return measures.headerExtent;
    case SearchResultsRowKind::dialogTile:
        // The measures give the tile's own height, and the gap below it is added here.
        return measures.dialogTile(
                   std::get<WorkspaceSearchResultsDialogEntry>(m_content->entries[shown.index]),
                   width) +
               tileGap;
    case SearchResultsRowKind::snippetTile:
        return measures.snippetTile(m_content->snippetResults[shown.index], width) + tileGap;
    case SearchResultsRowKind::statusSeparator:
        return separator(ConversationListSeparatorHeights::status);
    case SearchResultsRowKind::prioritySeparator:
        return separator(ConversationListSeparatorHeights::priority);
    case SearchResultsRowKind::doneDaySeparator:
        return separator(ConversationListSeparatorHeights::doneDay);
    case SearchResultsRowKind::space:
        return shown.space;
    }
    // Reached only for a value outside the enum's listed kinds.
    return 0;
}

} // namespace vellora
