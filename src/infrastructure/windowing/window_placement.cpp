/*
 * Geometry helpers for placements: a validity test, an equality within half a unit, and the clamp
 * that moves bounds into the display work area they overlap most.
 */
#include "window_placement.h"

#include <algorithm>
#include <cmath>

namespace vellora {

namespace {

double overlapArea(const WindowBounds& a, const WindowBounds& b)
{
    // Disjoint extents become 0: the span 0 to 100 against 150 to 250 overlaps 0, against 50 to
    // 150 it overlaps 50.
    const double width = std::max(0.0, std::min(a.right, b.right) - std::max(a.left, b.left));
    const double height = std::max(0.0, std::min(a.bottom, b.bottom) - std::max(a.top, b.top));
    return width * height;
}

const WindowWorkArea& targetWorkArea(const WindowBounds& bounds,
                                     const std::vector<WindowWorkArea>& areas)
{
    // Precondition: areas is not empty. A tie keeps the earlier area, since only a strictly larger
    // overlap replaces it.
    const WindowWorkArea* best = &areas.front();
    double bestOverlap = overlapArea(bounds, best->visibleBounds);
    for (const WindowWorkArea& area : areas) {
        const double overlap = overlapArea(bounds, area.visibleBounds);
        if (overlap > bestOverlap) {
            best = &area;
            bestOverlap = overlap;
        }
    }
    if (bestOverlap > 0)
        return *best;
    // Bounds on no display go to the primary area, or to the first one when none is marked
    // primary.
    const auto primary = std::ranges::find_if(areas, &WindowWorkArea::primary);
    return primary != areas.end() ? *primary : areas.front();
}

bool isCloserThanHalfUnit(double a, double b)
{
    const double difference = std::abs(a - b);
    return !std::isnan(difference) && difference < 0.5;
}

} // namespace

bool isValidWindowBounds(const WindowBounds& bounds)
{
    const double width = bounds.width();
    const double height = bounds.height();
    // Width and height are derived from right and bottom, so their finiteness also checks those
    // edges.
    return std::isfinite(bounds.left) && std::isfinite(bounds.top) && std::isfinite(width) &&
           std::isfinite(height) && width > 0 && height > 0;
}

bool isSameWindowBounds(const WindowBounds& a, const WindowBounds& b)
{
    return isCloserThanHalfUnit(a.left, b.left) && isCloserThanHalfUnit(a.top, b.top) &&
           isCloserThanHalfUnit(a.width(), b.width()) &&
           isCloserThanHalfUnit(a.height(), b.height());
}

WindowBounds clampWindowBoundsToVisibleWorkArea(const WindowBounds& bounds,
                                                const std::vector<WindowWorkArea>& workAreas)
{
    if (!isValidWindowBounds(bounds))
        return bounds;
    std::vector<WindowWorkArea> valid;
    std::ranges::copy_if(workAreas, std::back_inserter(valid), [](const WindowWorkArea& area) {
        return isValidWindowBounds(area.visibleBounds);
    });
    if (valid.empty())
        return bounds;

    const WindowBounds& area = targetWorkArea(bounds, valid).visibleBounds;
    const double width = std::min(bounds.width(), area.width());
    const double height = std::min(bounds.height(), area.height());
    // The width is at most the area's width, so the upper limit never falls below the lower one.
    // For a 1920 by 1080 area, a 400 wide window at left 1800 moves to 1520, and a 2000 wide one
    // shrinks to 1920 at left 0.
    const double left = std::clamp(bounds.left, area.left, area.right - width);
    const double top = std::clamp(bounds.top, area.top, area.bottom - height);
    return WindowBounds::fromSize(left, top, width, height);
}

} // namespace vellora
