#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace vellora {

struct AppTextStyle;

// `base` in the size, weight (unless `weight` is given) and letter spacing of a style of the
// type scale.
QFont themedFont(const QFont& base, const AppTextStyle& style, int weight = 0);

// A plain-text label that wraps.
QLabel* makeWrappingLabel(const QString& text, QWidget* parent);
void styleLabel(QLabel* label, const QFont& font, quint32 color);

} // namespace vellora
