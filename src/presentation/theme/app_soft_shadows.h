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

// The room `paintSoftShadows` draws in around the shape, on each side.
QMarginsF appSoftShadowMargins(const std::vector<AppShadow>& shadows);
// The same room on whole pixels (rounded up), for widgets that make room for a shadow.
QMargins appSoftShadowPixelMargins(const std::vector<AppShadow>& shadows);

// Each shadow `t` of the way from `a` to `b`; a shadow that only one side has comes from (or
// goes to) a transparent copy of itself, so a glow fades in and out in place.
std::vector<AppShadow> lerpSoftShadows(const std::vector<AppShadow>& a,
                                       const std::vector<AppShadow>& b, double t);

} // namespace vellora
