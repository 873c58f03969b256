#pragma once

#include <QRectF>
#include <QSizeF>

namespace vellora {

// Where an anchored menu or surface stands in a window, in logical pixels: 4 px below the
// anchor, else 4 px above it, else as low as keeps 8 px free; never closer than 8 px to an edge
// of the window, and never taller than the window minus 16 px.
// The top of a menu `height` tall beside `anchor`: 4 px below it unless that goes past `maxTop`,
// else 4 px above it unless that starts above 8 px, else `maxTop`; always within 8 ... maxTop.
qreal dropdownTopBeside(const QRectF& anchor, qreal height, qreal maxTop);

QRectF anchoredDropdownGeometry(const QSizeF& window, const QRectF& anchor, qreal width,
                                qreal requestedHeight, bool alignEndToAnchor);

} // namespace vellora
