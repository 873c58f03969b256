#pragma once

#include <QFont>

namespace vellora {

struct AppTextStyle;

// The font of a type-scale style: its size, weight and letter spacing on the family of `base`.
QFont appTextFont(const QFont& base, const AppTextStyle& style);
// The distance between the baselines of two lines in the style: its line height, or the font's
// own line spacing where the style keeps it.
qreal appLineHeight(const AppTextStyle& style, const QFont& font);

} // namespace vellora
