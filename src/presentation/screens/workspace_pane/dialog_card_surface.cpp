/*
 * Computes and paints the surface of a prompt card. DialogCardSurfaceLook::of turns the active,
 * hover and drop-target flags into a fill, an outline, an outline width and glow shadows. lerp
 * blends two looks field by field so transitions can be animated. paintSurface draws the rounded
 * fill and outline, while paintShadows draws the glow only outside the card's rounded shape.
 */
#include "presentation/screens/workspace_pane/dialog_card_surface.h"

#include "presentation/screens/workspace_pane/dialog_timeline_layout_metrics.h"
#include "presentation/theme/app_soft_shadows.h"
#include "presentation/theme/argb_color.h"

#include <QPainter>
#include <QPainterPath>

namespace vellora {

namespace {

constexpr double dropTargetTint = 0.65;
constexpr double dropTargetPrimaryAlpha = 0.08;
constexpr double dropTargetOutlineWidth = 1.5;

QPainterPath roundedCard(const QRectF& box)
{
    QPainterPath path;
    const qreal radius = DialogTimelineLayoutMetrics::cardCornerRadius;
    path.addRoundedRect(box, radius, radius);
    return path;
}

} // namespace

// Active wins over hover: active and hovered gives 1.0, hovered alone gives 0.5, and neither gives
// 0.
double dialogCardSelectionWeight(bool isActive, bool isHovered)
{
    if (isActive)
        return 1.0;
    return isHovered ? 0.5 : 0.0;
}

DialogCardSurfaceLook DialogCardSurfaceLook::of(const AppThemeData& theme, bool isActive,
                                                bool isHovered, bool isAttachmentDropTarget)
{
    const double weight = dialogCardSelectionWeight(isActive, isHovered);
    DialogCardSurfaceLook look;
    // At weight 0.5 the fill sits halfway between the base surface and the subtle selection
    // surface.
    look.fill = argb::lerp(appBaseSurfaceColor(theme), appSubtleSelectionSurface(theme), weight);
    look.outline = appInteractiveSurfaceOutlineColor(theme, weight);
    if (isActive)
        look.shadows = appPrimarySelectedShadows(theme);
    else if (isHovered)
        look.shadows = appPrimaryHoverShadows(theme);
    // Drop-target styling is applied last, so it overrides the outline, width and shadows of any
    // active or hover state. The fill is not replaced but blended 65% towards the primary colour
    // at 8% alpha.
    if (isAttachmentDropTarget) {
        const quint32 primary = theme.colorScheme.primary;
        look.fill = argb::lerp(look.fill, argb::withAlphaFraction(primary, dropTargetPrimaryAlpha),
                               dropTargetTint);
        look.outline = primary;
        look.outlineWidth = dropTargetOutlineWidth;
        look.shadows = appPrimaryDropShadows(theme);
    }
    return look;
}

DialogCardSurfaceLook DialogCardSurfaceLook::lerp(const DialogCardSurfaceLook& a,
                                                  const DialogCardSurfaceLook& b, double t)
{
    return {argb::lerp(a.fill, b.fill, t), argb::lerp(a.outline, b.outline, t),
            argb::lerp(a.outlineWidth, b.outlineWidth, t),
            lerpSoftShadows(a.shadows, b.shadows, t)};
}

void DialogCardSurfaceLook::paintSurface(QPainter& painter, const QRectF& box) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is centred on the path, so insetting by half the pen width keeps it inside box; a
    // 1.5 px outline insets 0.75 px per side.
    const qreal inset = outlineWidth / 2;
    painter.setPen(QPen(QColor::fromRgba(outline), outlineWidth));
    painter.setBrush(QColor::fromRgba(fill));
    painter.drawPath(roundedCard(box.adjusted(inset, inset, -inset, -inset)));
    painter.restore();
}

void DialogCardSurfaceLook::paintShadows(QPainter& painter, const QRectF& box) const
{
    // With no shadows nothing is painted and the painter state is left untouched.
    if (shadows.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outside;
    outside.addRect(box.marginsAdded(appSoftShadowMargins(shadows)));
    // The clip is the margin-grown rectangle minus the rounded card, so the glow never paints
    // beneath the card, where a translucent fill would show it.
    painter.setClipPath(outside.subtracted(roundedCard(box)));
    paintSoftShadows(painter, box, DialogTimelineLayoutMetrics::cardCornerRadius, shadows);
    painter.restore();
}

} // namespace vellora
