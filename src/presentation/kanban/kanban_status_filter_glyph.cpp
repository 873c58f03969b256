/*
 * Computes and paints the status filter's glyph as a plain value. of() takes a snapshot of whether
 * the filter filters and of the theme and status colours. statusDots and markerBox derive geometry
 * from a square's top-left origin and the square's extent of 1.5 × size. paint centres that square
 * in a box and draws either the dots or the filter icon with its marker.
 */
#include "presentation/kanban/kanban_status_filter_glyph.h"

#include "core/dialog_status.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"

#include <QPainter>

namespace vellora {

KanbanStatusFilterGlyph KanbanStatusFilterGlyph::of(const ConversationStatusFilter& filter,
                                                    qreal size, const AppThemeData& theme,
                                                    const StatusColorResolver& colors)
{
    const AppThemeTokens& tokens = appThemeTokens(theme);
    const auto accent = [&colors](const QString& status) {
        return QColor::fromRgba(colors.resolve(status).accent);
    };
    // Shows the three dots exactly when the filter is not filtering.
    return {
        .showsAllStatuses = !filter.isFiltering(),
        .size = size,
        .draftColor = accent(DialogStatus::draft),
        .openColor = accent(DialogStatus::open),
        .doneColor = accent(DialogStatus::done),
        .filterColor = QColor::fromRgba(tokens.activeFilterForeground),
        .markerColor = QColor::fromRgba(tokens.activeFilterBorder),
        .markerBorderColor = QColor::fromRgba(theme.colorScheme.surface),
    };
}

std::array<KanbanStatusFilterGlyph::Dot, 3>
KanbanStatusFilterGlyph::statusDots(const QPointF& origin) const
{
    // With size 11 the extent is 16.5, the outer dots are 7.92 wide and the middle dot 8.58, all
    // centred vertically at y + 8.25.
    const qreal middle = origin.y() + extent() / 2;
    const qreal outer = 0.72 * size;
    const qreal centre = 0.78 * size;
    // The draft dot touches the left edge and the done dot the right edge; the open dot is centred
    // at x + 3.96, so the three overlap.
    return {{
        {draftColor, QRectF(origin.x(), middle - outer / 2, outer, outer)},
        {openColor,
         QRectF(origin.x() + (extent() - centre) / 2, middle - centre / 2, centre, centre)},
        {doneColor, QRectF(origin.x() + extent() - outer, middle - outer / 2, outer, outer)},
    }};
}

QRectF KanbanStatusFilterGlyph::markerBox(const QPointF& origin) const
{
    // With size 11 the diameter is 4.62, centred at (x + 17.5, y − 1).
    const qreal diameter = 0.42 * size;
    // One beyond the top-right corner: the marker's centre sits on the corner moved out by 1.
    const QPointF corner(origin.x() + extent() + 1, origin.y() - 1);
    return QRectF(corner.x() - diameter / 2, corner.y() - diameter / 2, diameter, diameter);
}

void KanbanStatusFilterGlyph::paint(QPainter& painter, const QRectF& box) const
{
    // The square's origin is chosen so that the square sits centred in the box, whatever the box's
    // size.
    const QPointF origin(box.center().x() - extent() / 2, box.center().y() - extent() / 2);
    // save/restore keeps the antialiasing hint, pen and brush from leaking to the caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (showsAllStatuses) {
        painter.setPen(Qt::NoPen);
        // Drawn in array order, so each dot covers part of the one before it.
        for (const Dot& dot : statusDots(origin)) {
            painter.setBrush(dot.color);
            painter.drawEllipse(dot.box);
        }
    } else {
        const qreal icon = filterIconSize();
        const QPointF centre = origin + QPointF(extent() / 2, extent() / 2);
        app_icon::paint(painter, QRectF(centre.x() - icon / 2, centre.y() - icon / 2, icon, icon),
                        u"filter_alt", filterColor);
        // The marker's outline is 0.1 × size wide, 1.1 pixels at size 11, in the surface colour.
        painter.setPen(QPen(markerBorderColor, 0.1 * size));
        painter.setBrush(markerColor);
        painter.drawEllipse(markerBox(origin));
    }
    painter.restore();
}

} // namespace vellora
