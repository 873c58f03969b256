/*
 * Lays children out left to right in runs and starts a new run when the next child would pass the
 * width limit. Each run is as tall as its tallest child, and children and runs are separated by
 * wrapMeasurementGap. wrapMeasurementHeight is only the height of that placement.
 */
#include "presentation/widgets/wrap_measurement.h"

#include <algorithm>
#include <cmath>

namespace vellora {

double wrapMeasurementHeight(std::span<const QSizeF> children, double maxWidth)
{
    return wrapPlacement(children, maxWidth).height;
}

WrapPlacement wrapPlacement(std::span<const QSizeF> children, double maxWidth)
{
    WrapPlacement placement;
    if (children.empty())
        return placement;
    placement.positions.reserve(qsizetype(children.size()));
    // NaN and infinite limits both count as unbounded. A negative limit is clamped to 0, so each
    // child after the first one with width starts a run.
    const bool bounded = std::isfinite(maxWidth);
    if (bounded)
        maxWidth = std::max(maxWidth, 0.0);
    // Widths that add up to the limit exactly must not wrap for a rounding error.
    constexpr double tolerance = 1e-10;
    double total = 0;
    double runHeight = 0;
    double runWidth = 0;
    for (const QSizeF& child : children) {
        // Example with a limit of 100, widths 50, 44, 10 and heights 20, 30, 10. The second child
        // fits at x = 56 (50 + 6 + 44 = 100). The third wraps to y = 30 + 6 = 36, and the height
        // is 36 + 10 = 46.
        if (runWidth != 0 && bounded &&
            runWidth + wrapMeasurementGap + child.width() > maxWidth + tolerance) {
            total += runHeight + wrapMeasurementGap;
            placement.positions.append(QPointF(0, total));
            runHeight = child.height();
            runWidth = child.width();
            continue;
        }
        if (runWidth > 0)
            runWidth += wrapMeasurementGap;
        placement.positions.append(QPointF(runWidth, total));
        runHeight = std::max(runHeight, child.height());
        runWidth += child.width();
    }
    placement.height = total + runHeight;
    return placement;
}

} // namespace vellora
