#pragma once

#include <QRectF>
#include <QSizeF>

namespace vellora {

// Where the prompt menus stand, in logical pixels. Both are rows of 220 by 36 with 6 px above
// and below them, kept 8 px from the edges they are bounded by.
struct PromptMenuGeometry
{
    static constexpr qreal width = 220;
    static constexpr qreal rowHeight = 36;
    static constexpr qreal verticalPadding = 6;
    static constexpr qreal margin = 8;
    static constexpr qreal anchorGap = 4;

    static constexpr qreal heightFor(int rows) { return 2 * verticalPadding + rows * rowHeight; }

    // The reorder menu in a window of `window`: its right edge at the anchor's, 4 px below the
    // anchor, else 4 px above it, else as low as the window allows.
    static QRectF reorderMenu(const QSizeF& window, const QRectF& anchor);
    // The status menu opened at `anchor` (the pressed point) inside `bounds`, the part of the
    // opening view that is in the window: its left edge at the anchor, below it, else above it,
    // else as low as the bounds allow.
    static QRectF statusMenu(const QRectF& bounds, const QRectF& anchor);
};

} // namespace vellora
