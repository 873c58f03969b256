/*
 * Helpers that turn the app's type scale into Qt fonts and labels: themedFont sizes a base font
 * from a style, makeWrappingLabel builds a plain-text label, and styleLabel gives a label a font
 * and an ARGB text colour.
 */
#include "presentation/status_colors/status_color_text.h"

#include "presentation/theme/app_typography.h"

#include <QLabel>

namespace vellora {

QFont themedFont(const QFont& base, const AppTextStyle& style, int weight)
{
    QFont font = base;
    // The style's fractional size is rounded to whole pixels and held at 1 or more, so a size of
    // 0.3 still gives a 1-pixel font rather than 0.
    font.setPixelSize(qMax(1, qRound(style.size)));
    font.setWeight(QFont::Weight(weight ? weight : style.weight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return font;
}

QLabel* makeWrappingLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

void styleLabel(QLabel* label, const QFont& font, quint32 color)
{
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(color));
    label->setPalette(palette);
}

} // namespace vellora
