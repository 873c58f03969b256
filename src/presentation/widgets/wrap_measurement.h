#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <span>

namespace vellora {

// The gap between children of a wrapping row, and between its runs.
inline constexpr double wrapMeasurementGap = 6.0;

// The height of a row of children of the given sizes that wraps at `maxWidth` (infinite: never
// wraps), as the prompt card's metadata row and attachment strip lay them out. A child is never
// moved off an empty run, even when it is wider than the row; a run whose children so far have
// no width counts as empty.
double wrapMeasurementHeight(std::span<const QSizeF> children, double maxWidth);

// Where such a row puts its children (the top left of each, in order; every child at the top of
// its run) and the height it takes, which is `wrapMeasurementHeight`.
struct WrapPlacement
{
    QList<QPointF> positions;
    double height = 0;
};
WrapPlacement wrapPlacement(std::span<const QSizeF> children, double maxWidth);

} // namespace vellora
