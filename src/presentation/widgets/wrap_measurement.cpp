#include "presentation/widgets/wrap_measurement.h"

#include <algorithm>
#include <cmath>

namespace vellora {

double wrapMeasurementHeight(std::span<const QSizeF> children, double maxWidth)
{
    if (children.empty())
        return 0;
    const bool bounded = std::isfinite(maxWidth);
    if (bounded)
        maxWidth = std::max(maxWidth, 0.0);
    // Widths that add up to the limit exactly must not wrap for a rounding error.
    constexpr double tolerance = 1e-10;
    double total = 0;
    double runHeight = 0;
    double runWidth = 0;
    for (const QSizeF& child : children) {
        if (runWidth != 0 && bounded &&
            runWidth + wrapMeasurementGap + child.width() > maxWidth + tolerance) {
            total += runHeight + wrapMeasurementGap;
            runHeight = child.height();
            runWidth = child.width();
            continue;
        }
        if (runWidth > 0)
            runWidth += wrapMeasurementGap;
        runHeight = std::max(runHeight, child.height());
        runWidth += child.width();
    }
    return total + runHeight;
}

} // namespace vellora
