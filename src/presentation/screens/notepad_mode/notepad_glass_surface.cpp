/*
 * Paints the translucent panel behind the notepad bars: a fill and a faint outline, either as a
 * rounded shape or as a flat rectangle with a line along its bottom.
 */
#include "presentation/screens/notepad_mode/notepad_glass_surface.h"

#include "presentation/screens/notepad_mode/notepad_task_bar_views.h"

#include <QPainter>
#include <QPainterPath>

namespace vellora {

NotepadGlassSurface::NotepadGlassSurface(const NotepadTaskBarLook& look, qreal radius,
                                         bool roundLeft, QWidget* parent)
    : QWidget(parent)
    , m_look(look)
    , m_radius(radius)
    , m_roundLeft(roundLeft)
{}

void NotepadGlassSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px outline on whole pixels instead of blurring it across
    // two.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (m_radius > 0) {
        // Rounded on the right only: the bar stands against the window's left edge.
        path.addRoundedRect(box, m_radius, m_radius);
        // Covers the left half with a plain rectangle. Winding fill plus simplified merges the two
        // shapes into one outline with square left corners.
        if (!m_roundLeft)
            path.addRect(box.adjusted(0, 0, -box.width() / 2, 0));
        path = path.simplified();
    } else {
        path.addRect(box);
    }
    const MaterialColorScheme& scheme = m_look.theme.colorScheme;
    painter.fillPath(path, notepadArgb(scheme.surface, 0.74));
    painter.setPen(QPen(notepadArgb(scheme.outlineVariant, 0.68), 1));
    if (m_radius > 0)
        painter.drawPath(path);
    else
        painter.drawLine(box.bottomLeft(), box.bottomRight());
}

} // namespace vellora
