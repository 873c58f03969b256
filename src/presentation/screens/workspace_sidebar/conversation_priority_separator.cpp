/*
 * Draws a non-interactive divider that marks where the priority changes in a priority-grouped
 * list. It is a horizontal line whose colour mixes the outline toward the priority's accent
 * colour, fading to transparent at both ends, with a rounded "Priority N" pill centred over it.
 * Call setTheme to supply the surface, outline and text colours. Call setPriority to choose the
 * accent colour, the label and the accessible name. Both setters only store values and schedule a
 * repaint; paintEvent recomputes every shape from the current state.
 */
#include "presentation/screens/workspace_sidebar/conversation_priority_separator.h"

#include "presentation/screens/workspace_sidebar/conversation_list_extent_resolver.h"
#include "presentation/screens/workspace_sidebar/conversation_separator_labels.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/conversation_status_dot.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

namespace vellora {

namespace {

// Pill font size and absolute letter spacing, in pixels. pillRect and paintEvent measure and draw
// through the same pillFont, so the text always fits its measured pill.
constexpr qreal pillPixelSize = 11;
constexpr qreal pillLetterSpacing = 0.3;
// The share values are mixing fractions passed to argb::lerp or argb::compositeOver. The opacity
// values multiply the colour's own alpha.
constexpr double lineTintShare = 0.34;
constexpr double lineTintOpacity = 0.46;
constexpr double lineCentreOpacity = 0.82;
constexpr double pillFillOpacity = 0.08;
constexpr double pillBorderShare = 0.24;
constexpr double pillTextShare = 0.62;

QColor withOpacity(quint32 color, double opacity)
{
    // Scales the colour's existing alpha rather than replacing it. An opaque colour at opacity
    // 0.46 gets alpha fraction 0.46, while a colour with alpha 128 gets 128 / 255 × 0.46 ≈ 0.23.
    return QColor::fromRgba(argb::withAlphaFraction(color, argb::alpha(color) / 255.0 * opacity));
}

} // namespace

ConversationPrioritySeparator::ConversationPrioritySeparator(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The height comes from the shared separator heights, so list extent calculations and the
    // painted widget agree.
    setFixedHeight(int(ConversationListSeparatorHeights::priority));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ConversationPrioritySeparator::setTheme(const AppThemeData& theme)
{
    m_onSurface = theme.colorScheme.onSurface;
    m_outline = theme.colorScheme.outline;
    m_surface = theme.colorScheme.surface;
    // Stores the colours unconditionally and repaints even if nothing changed.
    update();
}

void ConversationPrioritySeparator::setPriority(int priority)
{
    // Setting the same priority does nothing, so neither the accessible name nor the paint is
    // refreshed.
    if (priority == m_priority)
        return;
    m_priority = priority;
    setAccessibleName(prioritySeparatorLabel(priority));
    update();
}

QFont ConversationPrioritySeparator::pillFont() const
{
    QFont pill = font();
    pill.setPixelSize(int(pillPixelSize));
    pill.setWeight(QFont::Bold);
    pill.setLetterSpacing(QFont::AbsoluteSpacing, pillLetterSpacing);
    return pill;
}

QRectF ConversationPrioritySeparator::pillRect() const
{
    const QFontMetricsF metrics(pillFont());
    const qreal width =
        metrics.horizontalAdvance(prioritySeparatorLabel(m_priority)) + 2 * pillHorizontalPadding;
    // The pill is text height plus 5 px top and bottom, but never taller than the widget.
    const qreal pillHeight = std::min(metrics.height() + 2 * pillVerticalPadding, qreal(height()));
    // Centres the pill in both axes. For a 300 px wide widget and a label advance of 60, the width
    // is 60 + 32 = 92 and x = (300 − 92) / 2 = 104.
    return {(this->width() - width) / 2, (height() - pillHeight) / 2, width, pillHeight};
}

void ConversationPrioritySeparator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const quint32 accent = conversationPriorityColor(m_priority).rgba();

    const quint32 tint = argb::lerp(m_outline, accent, lineTintShare);
    // The gradient spans the full width. It is transparent at both edges, tinted at 22% and 78%,
    // and the pure accent sits at the centre behind the pill.
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, withOpacity(tint, 0));
    gradient.setColorAt(0.22, withOpacity(tint, lineTintOpacity));
    gradient.setColorAt(0.5, withOpacity(accent, lineCentreOpacity));
    gradient.setColorAt(0.78, withOpacity(tint, lineTintOpacity));
    gradient.setColorAt(1, withOpacity(tint, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    const QRectF line(0, (height() - lineHeight) / 2, width(), lineHeight);
    // A radius of half the line height gives the 2 px line round caps.
    painter.drawRoundedRect(line, lineHeight / 2, lineHeight / 2);

    const QRectF pill = pillRect();
    // The pill fill lays a faint layer of the accent over the surface colour, so the line does not
    // show through the pill.
    painter.setBrush(QColor::fromRgba(argb::compositeOver(accent, pillFillOpacity, m_surface)));
    painter.setPen(QPen(QColor::fromRgba(argb::lerp(m_outline, accent, pillBorderShare)), 1));
    // Insetting by half a pixel keeps the 1 px pen inside the pill's rect. A radius of half the
    // height turns the ends into semicircles.
    const QRectF border = pill.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(border, border.height() / 2, border.height() / 2);

    painter.setFont(pillFont());
    painter.setPen(QColor::fromRgba(argb::lerp(m_onSurface, accent, pillTextShare)));
    // The text is centred in the unshrunk pill rect, the same rect pillRect measured the label
    // for.
    painter.drawText(pill, Qt::AlignCenter, prioritySeparatorLabel(m_priority));
}

} // namespace vellora

#include "moc_conversation_priority_separator.cpp"
