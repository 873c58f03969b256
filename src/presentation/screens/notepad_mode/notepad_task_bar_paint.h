#pragma once

#include "presentation/theme/app_typography.h"

#include <QFont>
#include <QString>

class QColor;
class QPainter;
class QRectF;
class QWidget;

namespace vellora {

struct NotepadTaskActions;
struct PaintedItemAccessibility;

// What the task bars' views share in how they draw and change.
namespace notepad_bar_paint {

// The pin on a tab or a row.
inline constexpr int pinSize = 12;
// How long lights and the collapse take to change.
inline constexpr int lightChangeMs = 110;
inline constexpr int collapseChangeMs = 140;

double blendShare(double from, double to, double share);
// The style at `size` (kept when 0) and `weight`, without letter spacing.
QFont styled(AppTextStyle style, double size, int weight);
// Titles and names are the user's text: painted as they are, never as markup or mnemonics.
void drawElidedLine(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                    const QColor& color, Qt::Alignment alignment = Qt::AlignVCenter);
// A task's tab or row: named by its title, selected while its task is shown; its press
// selects the task and its menu action opens the task menu.
PaintedItemAccessibility taskAccessibility(QWidget& item, const QString& title, bool selected,
                                           const NotepadTaskActions& actions);

} // namespace notepad_bar_paint

} // namespace vellora
