/*
 * Drawing helpers shared by the task bar views: blending between two values, fonts derived from a
 * text style, single-line elided text and accessibility descriptions for painted tabs and rows.
 */
#include "presentation/screens/notepad_mode/notepad_task_bar_paint.h"

#include "presentation/screens/notepad_mode/notepad_task_bar_views.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/widgets/painted_item_accessible.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

namespace vellora::notepad_bar_paint {

double blendShare(double from, double to, double share)
{
    // Linear blend: share 0 gives `from`, 1 gives `to`; from 2 to 10 at share 0.25 gives 4.
    return from + (to - from) * share;
}

QFont styled(AppTextStyle style, double size, int weight)
{
    // Any size of zero or below keeps the style's own size.
    if (size > 0)
        style.size = size;
    style.weight = weight;
    style.letterSpacing = 0;
    return appTextFont(QApplication::font(), style);
}

void drawElidedLine(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                    const QColor& color, Qt::Alignment alignment)
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    // The text is cut with a trailing ellipsis to the box's width and always drawn on one line.
    painter.drawText(box, Qt::AlignLeft | alignment | Qt::TextSingleLine,
                     metrics.elidedText(text, Qt::ElideRight, box.width()));
}

PaintedItemAccessibility taskAccessibility(QWidget& item, const QString& title, bool selected,
                                           const NotepadTaskActions& actions)
{
    // The widget is captured by reference, so the description must not outlive it; without a
    // context-menu action no menu callback is set.
    return {.name = title,
            .selected = selected,
            .press = actions.onSelect,
            .hasMenu = true,
            .showMenu = actions.onContextMenu
                            ? std::function<void()>([&item, menu = actions.onContextMenu] {
                                  // The menu opens at the widget's centre, in global coordinates.
                                  menu(item.mapToGlobal(item.rect().center()));
                              })
                            : std::function<void()>()};
}

} // namespace vellora::notepad_bar_paint
