#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRectF>
#include <QStringView>

#include <optional>

class QPainter;

namespace vellora {

// Icons of the Material Icons font, painted by name in any colour. The font is embedded in the
// program, so no system font is needed; names are the font's ligature names ("content_copy").
namespace app_icon {

QFont font(qreal pixelSize);
// None for a name the font does not know.
std::optional<char32_t> codePoint(QStringView name);
// Centred in `box`, the glyph as tall as the box; an unknown name paints nothing.
void paint(QPainter& painter, const QRectF& box, QStringView name, const QColor& color);
// For tool buttons and actions; scales to any size and is dimmed when disabled. Null for an
// unknown name.
QIcon icon(QStringView name, const QColor& color, int pixelSize);

} // namespace app_icon

} // namespace vellora
