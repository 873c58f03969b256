/*
 * Lays out the shortcut guide's sections: the column count from the width and number of sections,
 * the gap between columns, and a greedy assignment of sections to columns.
 */
#include "presentation/shortcuts/shortcut_section_grid.h"

#include <algorithm>

namespace vellora {

namespace {

constexpr qreal threeColumnMinWidth = 980;
constexpr int threeColumnMinSections = 4;
constexpr qreal twoColumnMinWidth = 700;

} // namespace

int shortcutSectionColumnCount(qreal gridWidth, int sectionCount)
{
    if (sectionCount <= 1)
        return 1;
    // Example: 1000 px with three sections fails the four-section rule and falls through to two
    // columns.
    if (gridWidth >= threeColumnMinWidth && sectionCount >= threeColumnMinSections)
        return 3;
    if (gridWidth >= twoColumnMinWidth)
        return 2;
    return 1;
}

qreal shortcutSectionColumnGap(int columnCount)
{
    return columnCount == 3 ? 16 : 12;
}

QList<int> distributeSectionsIntoColumns(const QList<int>& itemCounts, int columnCount)
{
    // A column count below 1 still gets one column, so every section lands in column 0. Example:
    // items {5, 2, 2} in two columns give weights 6, then 3, then 6, and columns {0, 1, 1}.
    QList<int> weights(std::max(columnCount, 1), 0);
    QList<int> columns;
    columns.reserve(itemCounts.size());
    for (const int items : itemCounts) {
        // min_element keeps the first of equal weights: the leftmost column wins a tie.
        const auto lightest = std::min_element(weights.begin(), weights.end());
        *lightest += items + 1;
        columns.append(int(lightest - weights.begin()));
    }
    return columns;
}

} // namespace vellora
