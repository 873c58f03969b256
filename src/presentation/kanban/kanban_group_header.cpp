/*
 * Paints the head of a kanban column group over ConversationSeparatorButton, with the count pill
 * also offered as free functions. `setInputs` pushes a changed input set to the button's name,
 * enabled state, cursor and separator state. `setTheme` only stores the theme and repaints.
 * `paintEvent` lays the row out left to right and puts the pill against the right edge, keeping
 * the label clear of it.
 */
#include "presentation/kanban/kanban_group_header.h"

#include "presentation/theme/app_text_font.h"
#include "presentation/theme/argb_color.h"

#include <QApplication>
#include <QPainter>

namespace vellora {

namespace {

constexpr qreal padding = 2;
constexpr qreal chevronSize = 14;
constexpr qreal chevronGap = 4;
constexpr qreal dotSize = 6;
constexpr qreal dotGap = 8;
constexpr qreal pillPaddingX = 8;
constexpr qreal pillPaddingY = 4;

// Labels in the medium style at weight 700 on the application font rather than the widget's; both
// pill functions use it, so the measured width fits the drawn text.
QFont pillFontOf(const AppThemeData& theme)
{
    AppTextStyle style = theme.textTheme.labelMedium;
    style.weight = 700;
    return appTextFont(QApplication::font(), style);
}

} // namespace

qreal kanbanCountPillWidth(int count, const AppThemeData& theme)
{
    // The digits' advance plus 8 px on each side: a count whose digits measure 14 px gives a 30 px
    // pill.
    return QFontMetricsF(pillFontOf(theme)).horizontalAdvance(QString::number(count)) +
           2 * pillPaddingX;
}

void paintKanbanCountPill(QPainter& painter, const QRectF& row, int count, quint32 fill,
                          quint32 foreground, const AppThemeData& theme)
{
    const QFont font = pillFontOf(theme);
    // Line height plus 4 px above and below; a corner radius of half the height rounds the ends
    // fully.
    const qreal height = QFontMetricsF(font).height() + 2 * pillPaddingY;
    const qreal width = kanbanCountPillWidth(count, theme);
    // Right-aligned in the row and centred vertically: a row ending at 200 with a 30 px pill puts
    // it from 170 to 200.
    const QRectF pill(row.right() - width, row.center().y() - height / 2, width, height);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(fill));
    painter.drawRoundedRect(pill, height / 2, height / 2);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(foreground));
    painter.drawText(pill, Qt::AlignCenter, QString::number(count));
    painter.restore();
}

KanbanGroupHeader::KanbanGroupHeader(QWidget* parent)
    : ConversationSeparatorButton(extent, parent)
{}

void KanbanGroupHeader::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    update();
}

void KanbanGroupHeader::setInputs(const Inputs& inputs)
{
    if (inputs == m_inputs)
        return;
    m_inputs = inputs;
    setObjectName(inputs.key);
    // A non-collapsible head is disabled, so it takes no clicks.
    setEnabled(inputs.isCollapsible);
    setCursor(inputs.isCollapsible ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setSeparatorState(inputs.label, inputs.isCollapsed);
}

void KanbanGroupHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor title = QColor::fromRgba(m_inputs.titleColor);
    if (m_inputs.isCollapsible)
        paintSurface(painter, QColor::fromRgba(m_inputs.accent));
    const QRectF row = QRectF(rect()).adjusted(padding, padding, -padding, -padding);
    qreal x = row.left();
    if (m_inputs.isCollapsible) {
        paintChevron(painter,
                     QRectF(x, row.center().y() - chevronSize / 2, chevronSize, chevronSize),
                     title);
        x += chevronSize + chevronGap;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(m_inputs.accent));
    // Sits at x = 2 on a fixed head and at 20 on a collapsible one; the label starts 14 px past
    // it.
    painter.drawEllipse(QRectF(x, row.center().y() - dotSize / 2, dotSize, dotSize));
    x += dotSize + dotGap;

    const qreal pill = kanbanCountPillWidth(m_inputs.count, m_theme);
    AppTextStyle style = m_theme.textTheme.labelLarge;
    style.weight = 700;
    style.letterSpacing = 0.2;
    painter.setFont(appTextFont(font(), style));
    painter.setPen(title);
    // The label ends 8 px before the pill and is never narrower than 0: a 200 px collapsible head
    // with a 30 px pill leaves 198 - 30 - 8 - 34 = 126 px.
    const QRectF labelBox(x, row.top(), std::max<qreal>(0, row.right() - pill - 8 - x),
                          row.height());
    painter.drawText(
        labelBox, Qt::AlignLeft | Qt::AlignVCenter,
        painter.fontMetrics().elidedText(m_inputs.label, Qt::ElideRight, int(labelBox.width())));
    const quint32 surface = m_theme.colorScheme.surface;
    // The pill is filled with the surface colour moved 11% toward the accent, with its number
    // drawn in the accent.
    paintKanbanCountPill(painter, row, m_inputs.count, argb::lerp(surface, m_inputs.accent, 0.11),
                         m_inputs.accent, m_theme);
}

} // namespace vellora

#include "moc_kanban_group_header.cpp"
