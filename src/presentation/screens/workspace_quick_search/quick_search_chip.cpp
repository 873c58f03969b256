/*
 * Paints a fixed-size pill with an optional leading icon and one line of right-aligned text, sized
 * by sizeHint from the current font's metrics. setLook stores the look and rebuilds the font. It
 * asks for a new layout only when the text, icon, text style or width cap changed; colour changes
 * only repaint. paintEvent and shownText both elide the text to textBox, so the text reported is
 * the text drawn.
 */
#include "presentation/screens/workspace_quick_search/quick_search_chip.h"

#include "presentation/theme/app_shapes.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/text_measurement.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vellora {

QuickSearchChip::QuickSearchChip(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void QuickSearchChip::setLook(const QuickSearchChipLook& look)
{
    // An equal look returns early, so repeated refreshes with the same values neither relayout nor
    // repaint.
    if (look == m_look)
        return;
    const bool relayout = look.text != m_look.text || look.iconName != m_look.iconName ||
                          !(look.textStyle == m_look.textStyle) ||
                          look.maxTextWidth != m_look.maxTextWidth;
    m_look = look;
    m_font = scaledTextFont(QGuiApplication::font(), look.textStyle, 1);
    setAccessibleName(look.text);
    if (relayout)
        updateGeometry();
    update();
}

QSize QuickSearchChip::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    // For a 80-wide text with an icon, the width is 2*10 + 14 + 6 + 80 = 120. The height is 10
    // plus the taller of the font line and the 14-pixel icon, rounded up.
    const qreal iconPart = m_look.iconName.isEmpty() ? 0 : iconSize + iconGap;
    qreal textWidth = metrics.horizontalAdvance(m_look.text);
    if (m_look.maxTextWidth)
        textWidth = std::min(textWidth, *m_look.maxTextWidth);
    const qreal width = 2 * horizontalPadding + iconPart + textWidth;
    const qreal height = 2 * verticalPadding + std::max(metrics.height(), iconSize);
    return {int(std::ceil(width)), int(std::ceil(height))};
}

QRectF QuickSearchChip::textBox() const
{
    const qreal iconPart = m_look.iconName.isEmpty() ? 0 : iconSize + iconGap;
    // The text box spans the full height between the padding and the icon, so the chip's real
    // width, not the hint, decides the elision.
    return QRectF(rect()).adjusted(horizontalPadding + iconPart, 0, -horizontalPadding, 0);
}

QString QuickSearchChip::shownText() const
{
    return QFontMetricsF(m_font).elidedText(m_look.text, Qt::ElideRight, textBox().width());
}

void QuickSearchChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is inset by half its width so that the stroke, centred on the path, stays inside
    // the widget.
    const qreal inset = m_look.border ? appOutlineWidth / 2 : 0;
    const QRectF pill = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // A radius of half the height makes both ends fully round.
    const qreal radius = pill.height() / 2;
    if (m_look.fillEnd) {
        QLinearGradient gradient(pill.topLeft(), pill.topRight());
        gradient.setColorAt(0, QColor::fromRgba(m_look.fill));
        gradient.setColorAt(1, QColor::fromRgba(*m_look.fillEnd));
        painter.setBrush(gradient);
    } else {
        painter.setBrush(QColor::fromRgba(m_look.fill));
    }
    painter.setPen(m_look.border ? QPen(QColor::fromRgba(*m_look.border), appOutlineWidth)
                                 : QPen(Qt::NoPen));
    painter.drawRoundedRect(pill, radius, radius);

    const QColor foreground = QColor::fromRgba(m_look.foreground);
    if (!m_look.iconName.isEmpty()) {
        const QRectF icon(horizontalPadding, (height() - iconSize) / 2, iconSize, iconSize);
        app_icon::paint(painter, icon, m_look.iconName, foreground);
    }
    painter.setFont(m_font);
    painter.setPen(foreground);
    painter.drawText(textBox(), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     shownText());
}

} // namespace vellora
