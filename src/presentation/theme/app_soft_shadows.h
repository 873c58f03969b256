#pragma once

#include "presentation/theme/app_theme_token_access.h"

#include <QMarginsF>
#include <QRectF>

#include <vector>

class QPainter;

namespace vellora {

// Soft shadows under a rounded rectangle, each approximated by a few widening translucent
// outlines that reach half the blur radius (plus the spread) beyond the shape.
void paintSoftShadows(QPainter& painter, const QRectF& rect, double radius,
                      const std::vector<AppShadow>& shadows);

// The same shadows clipped to a `box` at the painter's origin, drawn into an image kept by look,
// shape, box and device pixel ratio (GUI thread only): a board repaints dozens of cards of a few
// sizes, and the layered fills cost far more than one copy. A painter turned or scaled other
// than by its device's pixel ratio, or off the pixel grid, has them drawn directly.
void paintKeptSoftShadows(QPainter& painter, const QSize& box, const QRectF& rect, double radius,
                          const std::vector<AppShadow>& shadows);

// The sets of shadows drawn layer by layer in this process, for tests that count a frame's work.
quint64 softShadowRenderCount();

// The room `paintSoftShadows` draws in around the shape, on each side.
QMarginsF appSoftShadowMargins(const std::vector<AppShadow>& shadows);
// The same room on whole pixels (rounded up), for widgets that make room for a shadow.
QMargins appSoftShadowPixelMargins(const std::vector<AppShadow>& shadows);

// Each shadow `t` of the way from `a` to `b`; a shadow that only one side has comes from (or
// goes to) a transparent copy of itself, so a glow fades in and out in place.
std::vector<AppShadow> lerpSoftShadows(const std::vector<AppShadow>& a,
                                       const std::vector<AppShadow>& b, double t);

} // namespace vellora
