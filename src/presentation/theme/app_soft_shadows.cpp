#include "presentation/theme/app_soft_shadows.h"

#include "presentation/theme/argb_color.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vellora {
namespace {

constexpr int shadowSteps = 6;

// How far beyond the spread shape the `step`-th of the outlines reaches.
double reachOf(const AppShadow& shadow, int step = shadowSteps)
{
    return shadow.spreadRadius + shadow.blurRadius * step / (2.0 * shadowSteps);
}

} // namespace

void paintSoftShadows(QPainter& painter, const QRectF& rect, double radius,
                      const std::vector<AppShadow>& shadows)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    for (const AppShadow& shadow : shadows) {
        const QColor base = QColor::fromRgba(shadow.color);
        for (int i = shadowSteps; i >= 1; --i) {
            QColor layer = base;
            layer.setAlphaF(base.alphaF() / shadowSteps);
            const double grow = reachOf(shadow, i);
            painter.setBrush(layer);
            painter.drawRoundedRect(
                rect.translated(shadow.offset).adjusted(-grow, -grow, grow, grow), radius + grow,
                radius + grow);
        }
    }
    painter.restore();
}

QMarginsF appSoftShadowMargins(const std::vector<AppShadow>& shadows)
{
    QMarginsF margins;
    for (const AppShadow& shadow : shadows) {
        const double reach = reachOf(shadow);
        margins.setLeft(std::max(margins.left(), reach - shadow.offset.x()));
        margins.setTop(std::max(margins.top(), reach - shadow.offset.y()));
        margins.setRight(std::max(margins.right(), reach + shadow.offset.x()));
        margins.setBottom(std::max(margins.bottom(), reach + shadow.offset.y()));
    }
    return margins;
}

QMargins appSoftShadowPixelMargins(const std::vector<AppShadow>& shadows)
{
    const QMarginsF margins = appSoftShadowMargins(shadows);
    return {int(std::ceil(margins.left())), int(std::ceil(margins.top())),
            int(std::ceil(margins.right())), int(std::ceil(margins.bottom()))};
}

std::vector<AppShadow> lerpSoftShadows(const std::vector<AppShadow>& a,
                                       const std::vector<AppShadow>& b, double t)
{
    const auto transparent = [](AppShadow shadow) {
        shadow.color = argb::withAlpha(shadow.color, 0);
        return shadow;
    };
    std::vector<AppShadow> result;
    const size_t count = std::max(a.size(), b.size());
    result.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const AppShadow from = i < a.size() ? a[i] : transparent(b[i]);
        const AppShadow to = i < b.size() ? b[i] : transparent(a[i]);
        result.push_back({argb::lerp(from.color, to.color, t),
                          argb::lerp(from.blurRadius, to.blurRadius, t),
                          argb::lerp(from.spreadRadius, to.spreadRadius, t),
                          from.offset + (to.offset - from.offset) * t});
    }
    return result;
}

} // namespace vellora
