/*
 * Paints a short text with each line centred, and answers its height for a width from the same
 * routine. `layOut` builds a `QTextLayout` with the scaled font and a fixed line height and
 * returns the total height. `heightForWidth`, `linesHeight`, `sizeHint` and `paintEvent` all go
 * through it, so the measured and painted lines always agree. Setting the text or the style
 * refreshes the accessible name (for text), the geometry and the paint.
 */
#include "presentation/widgets/centred_text.h"

#include "presentation/widgets/text_measurement.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace vellora {

CentredText::CentredText(QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets a layout ask `heightForWidth`, so the widget grows taller when narrowed.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CentredText::setText(const QString& text)
{
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void CentredText::setTextStyle(const AppTextStyle& style, qreal textScale)
{
    m_style = style;
    m_textScale = textScale;
    updateGeometry();
    update();
}

int CentredText::heightForWidth(int width) const
{
    // Rounded up so the last line is never clipped; three lines of 18.4 give 55.2, so 56.
    return static_cast<int>(std::ceil(linesHeight(width)));
}

qreal CentredText::linesHeight(qreal width) const
{
    QTextLayout layout;
    return layOut(layout, width);
}

QSize CentredText::sizeHint() const
{
    const QFont font = scaledTextFont(QGuiApplication::font(), m_style, m_textScale);
    // The preferred width is the whole text's advance on one line, and the height is then taken at
    // that width.
    const int width = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(m_text)));
    return {width, heightForWidth(width)};
}

void CentredText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor::fromRgba(m_style.color));
    QTextLayout layout;
    layOut(layout, width());
    layout.draw(&painter, QPointF(0, 0));
}

qreal CentredText::layOut(QTextLayout& layout, qreal width) const
{
    const QFont font = scaledTextFont(QGuiApplication::font(), m_style, m_textScale);
    const qreal lineHeight = scaledLineHeight(m_style, font, m_textScale);
    QString text = m_text;
    // QTextLayout does not break at '\n' but does at a line separator, so each newline becomes one
    // and starts a new line.
    text.replace(u'\n', QChar::LineSeparator);
    layout.setText(text);
    layout.setFont(font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal top = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A negative width is laid out as zero, so each line then breaks as narrowly as it can.
        line.setLineWidth(std::max<qreal>(width, 0));
        // Glyphs centred in each line box, as measured text places them.
        const qreal glyphHeight = line.ascent() + line.descent();
        // Each line's glyphs sit centred in a box of the style's line height; with a height of 20
        // and ascent plus descent of 16, the line is placed 2 below the box top.
        line.setPosition(QPointF(0, top + (lineHeight - glyphHeight) / 2));
        // The height grows by the fixed line height, not by a line's natural height, so the result
        // is the line count times the line height.
        top += lineHeight;
    }
    layout.endLayout();
    return top;
}

} // namespace vellora
