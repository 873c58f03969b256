#include "presentation/theme/app_soft_shadows.h"

#include <QPainter>

#include <algorithm>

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

} // namespace vellora
