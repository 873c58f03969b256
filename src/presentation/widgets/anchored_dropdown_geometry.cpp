/*
 * Places an anchored dropdown: the height is cut to fit the window, the left edge follows the
 * anchor's start or end within the margins, and dropdownTopBeside picks the top.
 */
#include "anchored_dropdown_geometry.h"

#include <algorithm>

namespace vellora {

namespace {

constexpr qreal margin = 8;
constexpr qreal gap = 4;

} // namespace

qreal dropdownTopBeside(const QRectF& anchor, qreal height, qreal maxTop)
{
    qreal top = anchor.bottom() + gap;
    if (top > maxTop) {
        const qreal above = anchor.top() - height - gap;
        top = above >= margin ? above : maxTop;
    }
    // This also raises a top that lies below the anchor to 8 when the anchor sits above the
    // window.
    return std::clamp(top, margin, maxTop);
}

QRectF anchoredDropdownGeometry(const QSizeF& window, const QRectF& anchor, qreal width,
                                qreal requestedHeight, bool alignEndToAnchor)
{
    // Example: a window 300 tall and a request of 400 give 284, so maxTop is max(8, 300 - 284 - 8)
    // = 8.
    const qreal height =
        std::max<qreal>(0, std::min(requestedHeight, window.height() - 2 * margin));
    const qreal maxLeft = std::max(margin, window.width() - width - margin);
    const qreal maxTop = std::max(margin, window.height() - height - margin);

    const qreal left =
        std::clamp(alignEndToAnchor ? anchor.right() - width : anchor.left(), margin, maxLeft);
    return QRectF(left, dropdownTopBeside(anchor, height, maxTop), width, height);
}

} // namespace vellora
