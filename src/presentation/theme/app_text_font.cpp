/*
 * Turns a type-scale style into a font on a given family and into the baseline distance for that
 * style.
 */
#include "presentation/theme/app_text_font.h"

#include "presentation/theme/app_typography.h"
#include "presentation/theme/argb_color.h"

#include <QFontMetricsF>

#include <algorithm>

namespace vellora {

QFont appTextFont(const QFont& base, const AppTextStyle& style)
{
    QFont font = base;
    // A size that rounds below 1 becomes 1, since QFont ignores a pixel size of zero or less.
    font.setPixelSize(std::max(1, argb::roundHalfAway(style.size)));
    font.setWeight(QFont::Weight(style.weight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return font;
}

qreal appLineHeight(const AppTextStyle& style, const QFont& font)
{
    // The height is a multiple of the unrounded size: size 14 with height 1.43 gives 20.02.
    return style.height ? style.size * *style.height : QFontMetricsF(font).lineSpacing();
}

} // namespace vellora
