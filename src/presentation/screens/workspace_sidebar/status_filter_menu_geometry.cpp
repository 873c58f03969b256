/*
 * Works out the status filter menu's card height from the measured widths of its quick-choice
 * chips and places the card through the shared anchored-dropdown geometry. The section height
 * feeds menuHeight, and that result feeds place.
 */
#include "presentation/screens/workspace_sidebar/status_filter_menu_geometry.h"

#include "presentation/widgets/anchored_dropdown_geometry.h"

namespace vellora::StatusFilterMenuGeometry {

int chipRowCount(const std::vector<int>& chipWidths)
{
    constexpr int rowLimit = width - 2 * sectionSideInset;
    int rows = 1;
    int rowWidth = 0;
    for (const int chipWidth : chipWidths) {
        const int withChip = rowWidth == 0 ? chipWidth : rowWidth + chipSpacing + chipWidth;
        // The first chip on a row adds no spacing and always stays, even when wider than the
        // limit. For example, a row at 150 px and a 50 px chip give 150 + 6 + 50 = 206 > 196, so a
        // second row starts.
        if (rowWidth > 0 && withChip > rowLimit) {
            ++rows;
            rowWidth = chipWidth;
        } else {
            rowWidth = withChip;
        }
    }
    return rows;
}

int shortcutSectionHeight(const std::vector<int>& chipWidths, int chipHeight)
{
    const int rows = chipRowCount(chipWidths);
    return 2 * sectionVerticalInset + rows * chipHeight + (rows - 1) * chipSpacing;
}

int menuHeight(int sectionHeight)
{
    return sectionHeight + statusRowCount * rowHeight + 2 * verticalPadding;
}

QRect place(const QSize& window, const QRect& anchor, int menuHeight)
{
    return anchoredDropdownGeometry(QSizeF(window), QRectF(anchor), width, menuHeight, true)
        .toAlignedRect();
}

} // namespace vellora::StatusFilterMenuGeometry
