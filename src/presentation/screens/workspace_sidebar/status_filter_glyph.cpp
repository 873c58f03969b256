/*
 * Paints the status-filter picker's glyph. `of` copies the filter's all-selected state and the
 * theme and status colours into a plain value, so callers can compare two glyphs with ==. paint
 * centres a square of side extent(), which is 1.4 times size, in the box. In that square it draws
 * either the five-arc ring or the funnel icon with its badge.
 */
#include "presentation/screens/workspace_sidebar/status_filter_glyph.h"

#include "core/dialog_status.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <numbers>

namespace vellora {

ConversationStatusFilterGlyph
ConversationStatusFilterGlyph::of(const ConversationStatusFilter& filter, qreal size,
                                  const AppThemeData& theme, const StatusColorResolver& colors)
{
    const AppThemeTokens& tokens = appThemeTokens(theme);
    ConversationStatusFilterGlyph glyph;
    glyph.showsAllStatuses = filter.areAllSelected();
    glyph.size = size;
    const QStringList& statuses = DialogStatus::all();
    // Colour i is the accent of DialogStatus::all()[i], so the arcs follow that list's order from
    // the top, clockwise.
    for (size_t index = 0; index < glyph.statusColors.size(); ++index)
        glyph.statusColors[index] =
            QColor::fromRgba(colors.resolve(statuses[qsizetype(index)]).accent);
    glyph.funnelColor = QColor::fromRgba(tokens.activeFilterForeground);
    glyph.badgeFill = QColor::fromRgba(tokens.activeFilterBorder);
    glyph.badgeBorder = QColor::fromRgba(theme.colorScheme.surface);
    return glyph;
}

void ConversationStatusFilterGlyph::paint(QPainter& painter, const QRectF& box) const
{
    const qreal side = extent();
    const QRectF square(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (showsAllStatuses)
        paintRing(painter, square);
    else
        paintFunnel(painter, square);
    painter.restore();
}

void ConversationStatusFilterGlyph::paintRing(QPainter& painter, const QRectF& square) const
{
    // With size 12 the square is 16.8 wide, which gives radius 7.6, stroke 6.84 (never below 2)
    // and arcRadius 4.18. The arc is drawn through the middle of the stroke, so the stroke's outer
    // edge sits 0.8 inside the square.
    const qreal radius = std::min(square.width(), square.height()) / 2 - 0.8;
    const qreal stroke = std::max(0.9 * radius, 2.0);
    const qreal arcRadius = radius - stroke / 2;
    const QRectF circle(square.center() - QPointF(arcRadius, arcRadius),
                        QSizeF(2 * arcRadius, 2 * arcRadius));
    constexpr qreal slice = 2 * std::numbers::pi / 5;
    constexpr qreal gap = 0.09;
    constexpr qreal toDegrees = 180 / std::numbers::pi;
    for (size_t index = 0; index < statusColors.size(); ++index) {
        // Each arc starts from the top (-π/2), covers a fifth of the turn, and is trimmed by 0.09
        // rad at each end: 72° less about 10.3°, so about 61.7°. The gaps leave room for the round
        // caps.
        const qreal start = qreal(index) * slice - std::numbers::pi / 2 + gap;
        const qreal sweep = slice - 2 * gap;
        QPen pen(statusColors[index], stroke);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Qt counts angles anticlockwise in sixteenths of a degree; the ring runs clockwise
        // from the top, as y points down.
        QPainterPath arc;
        arc.arcMoveTo(circle, -start * toDegrees);
        arc.arcTo(circle, -start * toDegrees, -sweep * toDegrees);
        painter.drawPath(arc);
    }
}

void ConversationStatusFilterGlyph::paintFunnel(QPainter& painter, const QRectF& square) const
{
    // The icon box is 1.45 times size, slightly larger than the 1.4 square: 17.4 against 16.8 at
    // size 12.
    const qreal funnelSide = 1.45 * size;
    const QRectF funnel(square.center() - QPointF(funnelSide / 2, funnelSide / 2),
                        QSizeF(funnelSide, funnelSide));
    app_icon::paint(painter, funnel, u"filter_alt", funnelColor);

    // Both values scale with size but have floors of 3 and 0.8 px. At size 12 this gives a
    // diameter of 5.04 and a border of 1.2.
    const qreal diameter = std::max(0.42 * size, 3.0);
    const qreal border = std::max(0.1 * size, 0.8);
    // 1 px beyond the square's top and right edges.
    const QRectF badge(square.right() + 1 - diameter, square.top() - 1, diameter, diameter);
    painter.setPen(QPen(badgeBorder, border));
    painter.setBrush(badgeFill);
    painter.drawEllipse(badge);
}

} // namespace vellora
