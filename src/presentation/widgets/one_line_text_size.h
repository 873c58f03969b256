#pragma once

#include <QSizeF>
#include <QString>

namespace vellora {

struct AppTextStyle;

// The natural size of a text laid out on one line in a style: what lists measure over and over
// for badges, ages, dates and titles of their rows. Each size is laid out once per style, scale
// and text and then kept (per thread; dropped whole when it grows large).
QSizeF oneLineTextSize(const AppTextStyle& style, const QString& text, qreal textScale);

} // namespace vellora
