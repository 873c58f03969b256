#include "presentation/screens/workspace_pane/prompt_menu_geometry.h"

#include <algorithm>

namespace vellora {

namespace {

// Below the anchor when it ends at most at `lowestTop`, else above it when that starts at the
// margin or lower, else at `lowestTop`; never above the margin nor below `lowestTop`.
qreal topNear(const QRectF& anchor, qreal height, qreal lowestTop)
{
    using G = PromptMenuGeometry;
    const qreal below = anchor.bottom() + G::anchorGap;
    const qreal above = anchor.top() - G::anchorGap - height;
    const qreal top = below <= lowestTop ? below : above >= G::margin ? above : lowestTop;
    return std::clamp(top, G::margin, lowestTop);
}

} // namespace

QRectF PromptMenuGeometry::reorderMenu(const QSizeF& window, const QRectF& anchor)
{
    const qreal height = heightFor(2);
    const qreal left = std::clamp(anchor.right() - width, margin,
                                  std::max(window.width() - width - margin, margin));
    const qreal lowestTop = std::max(window.height() - height - margin, margin);
    return {left, topNear(anchor, height, lowestTop), width, height};
}

QRectF PromptMenuGeometry::statusMenu(const QRectF& bounds, const QRectF& anchor)
{
    const qreal height = heightFor(5);
    const qreal left =
        std::clamp(anchor.left(), margin, std::max(bounds.right() - width - margin, margin));
    const qreal lowestTop = std::max(bounds.bottom() - height - margin, margin);
    return {left, topNear(anchor, height, lowestTop), width, height};
}

} // namespace vellora
