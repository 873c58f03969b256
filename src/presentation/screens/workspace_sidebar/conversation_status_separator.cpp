/*
 * Draws and drives the header row of a status group: a status-coloured dot, the status name, a
 * "(count)" label, a 1 px line fading out to the right and a chevron. Each element except the dot
 * is tinted toward the status accent. setTheme stores the base colours and setSeparator stores the
 * entry, resolving the accent from a StatusColorResolver. setSeparator also forwards the read-out
 * text and collapsed flag to the base button. Clicks emit toggleRequested with the current status.
 * Layout is computed left to right on every paint: the label after the dot, the count after the
 * label, and the line in whatever space remains before the right-aligned chevron.
 */
#include "presentation/screens/workspace_sidebar/conversation_status_separator.h"

#include "presentation/screens/workspace_sidebar/conversation_list_extent_resolver.h"
#include "presentation/screens/workspace_sidebar/conversation_separator_labels.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/theme/argb_color.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace vellora {

namespace {

// Horizontal gaps in pixels between the dot, label, count, line and chevron.
constexpr qreal gapAfterDot = 6;
constexpr qreal gapAfterLabel = 6;
constexpr qreal gapAfterCount = 8;
constexpr qreal gapBeforeChevron = 4;
constexpr qreal labelPixelSize = 11;
constexpr qreal countPixelSize = 10;
// The line starts at 55% of its tinted colour's alpha and fades to zero.
constexpr double lineOpacity = 0.55;

QColor tinted(quint32 base, const QColor& status, double share)
{
    // Mixes the theme colour toward the status accent by share. For example, 0.18 keeps the text
    // mostly the theme colour with a hint of the status colour.
    return QColor::fromRgba(argb::lerp(base, status.rgba(), share));
}

} // namespace

ConversationStatusSeparator::ConversationStatusSeparator(QWidget* parent)
    : ConversationSeparatorButton(int(ConversationListSeparatorHeights::status), parent)
{
    // The lambda reads m_entry when clicked, so it reports whichever status was set last, not the
    // status at construction.
    connect(this, &QAbstractButton::clicked, this,
            [this] { emit toggleRequested(m_entry.status); });
}

void ConversationStatusSeparator::setTheme(const AppThemeData& theme)
{
    m_onSurface = theme.colorScheme.onSurface;
    m_hint = theme.hintColor;
    m_outline = theme.colorScheme.outline;
    update();
}

void ConversationStatusSeparator::setSeparator(const ConversationStatusSeparatorEntry& entry,
                                               const StatusColorResolver& colors)
{
    // The accent is re-resolved on every call, so colour changes in the resolver are picked up
    // even for the same status.
    m_statusColor = QColor::fromRgba(colors.resolve(entry.status).accent);
    // The object name is rewritten only when the status changes.
    if (entry.status != m_entry.status)
        setObjectName(statusSeparatorKey(entry.status));
    m_entry = entry;
    setSeparatorState(statusSeparatorText(entry.status, entry.count), entry.isCollapsed);
    // Repaints even when setSeparatorState skipped its own update because the text and collapsed
    // flag were unchanged, since the accent may still have changed.
    update();
}

QFont ConversationStatusSeparator::labelFont() const
{
    QFont label = font();
    label.setPixelSize(int(labelPixelSize));
    label.setWeight(QFont::Bold);
    return label;
}

QFont ConversationStatusSeparator::countFont() const
{
    QFont count = font();
    count.setPixelSize(int(countPixelSize));
    count.setWeight(QFont::DemiBold);
    return count;
}

QRectF ConversationStatusSeparator::labelRect() const
{
    // The label starts right after the dot. For example, 6 + 6 = 12 px from the left edge.
    const qreal left = dotSize + gapAfterDot;
    const qreal width =
        QFontMetricsF(labelFont()).horizontalAdvance(statusSeparatorLabel(m_entry.status));
    return {left, 0, width, qreal(height())};
}

QRectF ConversationStatusSeparator::countRect() const
{
    // The count follows the label's measured right edge. A label 58 px wide spans 12 to 70, so the
    // count starts at 76.
    const qreal left = labelRect().right() + gapAfterLabel;
    const qreal width =
        QFontMetricsF(countFont()).horizontalAdvance(separatorCountText(m_entry.count));
    return {left, 0, width, qreal(height())};
}

QRectF ConversationStatusSeparator::chevronRect() const
{
    // The chevron is flush with the right edge and vertically centred.
    return {width() - chevronSize, (height() - chevronSize) / 2, chevronSize, chevronSize};
}

void ConversationStatusSeparator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The hover surface uses the same tinted colour as the label text.
    paintSurface(painter, tinted(m_onSurface, m_statusColor, 0.18));

    painter.setPen(Qt::NoPen);
    painter.setBrush(m_statusColor);
    painter.drawEllipse(QRectF(0, (height() - dotSize) / 2, dotSize, dotSize));

    painter.setFont(labelFont());
    painter.setPen(tinted(m_onSurface, m_statusColor, 0.18));
    painter.drawText(labelRect(), Qt::AlignLeft | Qt::AlignVCenter,
                     statusSeparatorLabel(m_entry.status));

    const QRectF count = countRect();
    painter.setFont(countFont());
    painter.setPen(tinted(m_hint, m_statusColor, 0.14));
    painter.drawText(count, Qt::AlignLeft | Qt::AlignVCenter, separatorCountText(m_entry.count));

    const QRectF chevron = chevronRect();
    const qreal lineLeft = count.right() + gapAfterCount;
    const qreal lineRight = chevron.left() - gapBeforeChevron;
    // The line is skipped when the count and chevron leave no room, for example in a very narrow
    // row or with a long status name.
    if (lineRight > lineLeft) {
        const QColor line = tinted(m_outline, m_statusColor, 0.18);
        QColor faded = line;
        faded.setAlphaF(float(line.alphaF() * lineOpacity));
        QColor gone = line;
        gone.setAlphaF(0);
        QLinearGradient gradient(lineLeft, 0, lineRight, 0);
        gradient.setColorAt(0, faded);
        gradient.setColorAt(1, gone);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        // Flooring the middle keeps the 1 px line on a whole pixel row, so it stays sharp on odd
        // heights.
        painter.drawRect(QRectF(lineLeft, std::floor(height() / 2.0), lineRight - lineLeft, 1));
    }
    paintChevron(painter, chevron, tinted(m_hint, m_statusColor, 0.20));
}

} // namespace vellora

#include "moc_conversation_status_separator.cpp"
