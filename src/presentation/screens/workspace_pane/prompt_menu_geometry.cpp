/*
 * Places the two prompt menus: the left edge is clamped between the margins, and the top is left
 * to dropdownTopBeside with a lowest allowed top.
 */
#include "presentation/screens/workspace_pane/prompt_menu_geometry.h"

#include "presentation/widgets/anchored_dropdown_geometry.h"

#include <algorithm>

namespace vellora {

QRectF PromptMenuGeometry::reorderMenu(const QSizeF& window, const QRectF& anchor)
{
    const qreal height = heightFor(2);
    // Example: window 800×600, anchor right edge 500. Then left = clamp(280, 8, 572) = 280, height
    // = 12 + 72 = 84, and lowestTop = 508. The max with margin keeps clamp's upper bound at or
    // above its lower bound once the window is narrower than 236.
    const qreal left = std::clamp(anchor.right() - width, margin,
                                  std::max(window.width() - width - margin, margin));
    const qreal lowestTop = std::max(window.height() - height - margin, margin);
    return {left, dropdownTopBeside(anchor, height, lowestTop), width, height};
}

QRectF PromptMenuGeometry::statusMenu(const QRectF& bounds, const QRectF& anchor)
{
    const qreal height = heightFor(5);
    // Uses bounds.right(), not a width, because bounds need not start at x = 0. The five rows make
    // the menu 192 high.
    const qreal left =
        std::clamp(anchor.left(), margin, std::max(bounds.right() - width - margin, margin));
    const qreal lowestTop = std::max(bounds.bottom() - height - margin, margin);
    return {left, dropdownTopBeside(anchor, height, lowestTop), width, height};
}

} // namespace vellora
