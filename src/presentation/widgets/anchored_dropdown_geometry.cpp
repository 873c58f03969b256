#include "anchored_dropdown_geometry.h"

#include <algorithm>

namespace vellora {

QRectF anchoredDropdownGeometry(const QSizeF& window, const QRectF& anchor, qreal width,
                                qreal requestedHeight, bool alignEndToAnchor)
{
    constexpr qreal margin = 8;
    constexpr qreal gap = 4;
    const qreal height =
        std::max<qreal>(0, std::min(requestedHeight, window.height() - 2 * margin));
    const qreal maxLeft = std::max(margin, window.width() - width - margin);
    const qreal maxTop = std::max(margin, window.height() - height - margin);

    const qreal left =
        std::clamp(alignEndToAnchor ? anchor.right() - width : anchor.left(), margin, maxLeft);
    qreal top = anchor.bottom() + gap;
    if (top > maxTop) {
        const qreal above = anchor.top() - height - gap;
        top = above >= margin ? above : maxTop;
    }
    top = std::clamp(top, margin, maxTop);
    return QRectF(left, top, width, height);
}

} // namespace vellora
