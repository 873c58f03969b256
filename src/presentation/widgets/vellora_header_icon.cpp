/*
 * Paints the header icon: a rounded square filled with a diagonal accent gradient and a faint
 * white rim, with a glyph painted on top and clipped to the square's shape. setTheme picks the
 * colours from the theme's accent gradient or from the palette. It returns early when nothing
 * changed. Otherwise it updates a drop-shadow glow, which spreads beyond the widget's rect. The
 * glyph painter draws every shape as a fraction of the given width and height, so it scales with
 * any size.
 */
#include "vellora_header_icon.h"

#include "presentation/theme/app_theme_data.h"
#include "presentation/theme/app_theme_token_access.h"

#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vellora {

namespace {

QColor whiteAt(qreal opacity)
{
    // `opacity` runs from 0 (clear) to 1 (opaque white).
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

// Moves each channel the fraction `t` of the way to 1 and keeps the alpha. A red channel of 0.5 at
// t = 0.14 becomes 0.5 + 0.5 × 0.14 = 0.57.
QColor blendedTowardsWhite(const QColor& color, qreal t)
{
    return QColor::fromRgbF(float(color.redF() + (1 - color.redF()) * t),
                            float(color.greenF() + (1 - color.greenF()) * t),
                            float(color.blueF() + (1 - color.blueF()) * t), color.alphaF());
}

} // namespace

void VelloraHeaderIconPainter::paint(QPainter& painter, const QSizeF& size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    // Save and restore keep this painter's pens, brushes and hints from leaking to the caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF sheen(0.1 * w, 0.08 * h, 0.8 * w, 0.32 * h);
    QLinearGradient sheenFill(sheen.topLeft(), sheen.bottomLeft());
    QColor clearHighlight = highlight;
    // The sheen fades from `highlight` at the top to a fully clear copy at the bottom.
    clearHighlight.setAlphaF(0);
    sheenFill.setColorAt(0, highlight);
    sheenFill.setColorAt(1, clearHighlight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(sheenFill);
    painter.drawRoundedRect(sheen, 0.2 * w, 0.2 * w);

    const QRectF panel(0.14 * w, 0.2 * h, 0.72 * w, 0.44 * h);
    QLinearGradient panelFill(panel.topLeft(), panel.bottomRight());
    panelFill.setColorAt(0, whiteAt(0.22));
    panelFill.setColorAt(0.58, whiteAt(0.1));
    panelFill.setColorAt(1, shade);
    painter.setBrush(panelFill);
    painter.drawRoundedRect(panel, 0.22 * w, 0.22 * w);
    // The outline is drawn over the filled panel with no brush, so only the rim is added.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(whiteAt(0.18), 0.8));
    painter.drawRoundedRect(panel, 0.22 * w, 0.22 * w);

    painter.setPen(Qt::NoPen);
    painter.setBrush(whiteAt(0.72));
    painter.drawEllipse(QPointF(0.23 * w, 0.3 * h), 0.033 * w, 0.033 * w);

    QPainterPath chevron;
    chevron.moveTo(0.39 * w, 0.37 * h);
    chevron.lineTo(0.49 * w, 0.49 * h);
    chevron.lineTo(0.39 * w, 0.61 * h);
    painter.setBrush(Qt::NoBrush);
    QColor chevronShade = shade;
    // The chevron's shadow uses 26% of `shade`'s own alpha.
    chevronShade.setAlphaF(shade.alphaF() * 0.26f);
    painter.setPen(
        QPen(chevronShade, chevronStrokeWidth(w), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The shadow copy is offset down and right and drawn first, so the glyph stroke covers it.
    painter.drawPath(chevron.translated(0.018 * w, 0.022 * h));
    painter.setPen(QPen(glyph, chevronStrokeWidth(w), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);

    painter.setPen(QPen(glyph, 0.075 * w, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(0.53 * w, 0.61 * h), QPointF(0.64 * w, 0.61 * h));

    // A horizontal gradient that peaks at the middle and is clear at both ends.
    const QRectF bottom(0.18 * w, 0.64 * h, 0.5 * w, 0.16 * h);
    QLinearGradient bottomFill(bottom.topLeft(), bottom.topRight());
    bottomFill.setColorAt(0, whiteAt(0));
    bottomFill.setColorAt(0.5, whiteAt(0.16));
    bottomFill.setColorAt(1, whiteAt(0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(bottomFill);
    painter.drawRoundedRect(bottom, 0.1 * w, 0.1 * w);
    painter.restore();
}

VelloraHeaderIcon::VelloraHeaderIcon(int size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    setFixedSize(size, size);
    // Starts from palette colours. Default QColors never equal a palette colour, so this first
    // call always creates the glow effect.
    setTheme(nullptr);
}

void VelloraHeaderIcon::setTheme(const AppThemeData* theme)
{
    QColor start;
    QColor end;
    QColor glow;
    if (theme) {
        const AppGradientGlowTokens accent = appAccentGradientGlow(*theme);
        start = QColor::fromRgba(accent.start);
        end = QColor::fromRgba(accent.end);
        glow = QColor::fromRgba(accent.glow);
    } else {
        start = palette().color(QPalette::Highlight);
        // Without a theme, the gradient ends at the highlight darkened to 1/1.4 of its value.
        end = start.darker(140);
        glow = start;
    }
    // Equal colours change nothing, so there is no effect update and no repaint.
    if (start == m_start && end == m_end && glow == m_glow)
        return;
    m_start = start;
    m_end = end;
    m_glow = glow;
    // The glow may spread beyond the square; an effect draws outside the widget's own rect.
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
    if (!shadow) {
        shadow = new QGraphicsDropShadowEffect(this);
        setGraphicsEffect(shadow);
    }
    QColor shadowColor = glow;
    shadowColor.setAlphaF(0.28f);
    shadow->setColor(shadowColor);
    // The glow scales with the icon. At size 40 it falls 7.2 px below with a 20.8 px blur.
    shadow->setOffset(0, 0.18 * m_size);
    shadow->setBlurRadius(0.52 * m_size);
    update();
}

void VelloraHeaderIcon::paintEvent(QPaintEvent*)
{
    const qreal s = m_size;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, s, s);
    const qreal radius = cornerRadius(s);

    QPainterPath shape;
    shape.addRoundedRect(square, radius, radius);
    QLinearGradient fill(square.topLeft(), square.bottomRight());
    fill.setColorAt(0, blendedTowardsWhite(m_start, 0.14));
    fill.setColorAt(0.42, m_start);
    fill.setColorAt(1, m_end);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(whiteAt(0.18), 0.8));
    painter.drawPath(shape);

    // The clip keeps the glyph's shapes inside the rounded corners.
    painter.setClipPath(shape);
    m_glyph.paint(painter, square.size());
}

} // namespace vellora
