/*
 * Paints a filled circle in the accent colour that a status resolver gives a status, and maps task
 * priorities to accent colours.
 */
#include "presentation/widgets/conversation_status_dot.h"

#include "core/conversation_priority.h"
#include "presentation/status_colors/status_color_resolver.h"

#include <QPainter>

#include <cmath>

namespace vellora {

QColor conversationPriorityColor(std::optional<int> priority)
{
    return QColor::fromRgba(
        ConversationPriority::accentColorHex(ConversationPriority::normalize(priority)));
}

ConversationStatusDot::ConversationStatusDot(qreal size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
}

void ConversationStatusDot::setStatus(const QString& status, const StatusColorResolver& colors)
{
    const QColor color = QColor::fromRgba(colors.resolve(status).accent);
    // The colour is compared as well as the status, so a changed resolver repaints an unchanged
    // status, while a true repeat skips the repaint.
    if (status == m_status && color == m_color)
        return;
    m_status = status;
    m_color = color;
    update();
}

QSize ConversationStatusDot::sizeHint() const
{
    // Rounded up to whole pixels. Example: a size of 7.5 gives an 8 px square widget.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void ConversationStatusDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    const QRectF box(QPointF(0, 0), QSizeF(m_size, m_size));
    // Centred in the widget, so the rounding slack is split evenly: 0.25 px on each side in that
    // example.
    painter.drawEllipse(box.translated((width() - m_size) / 2, (height() - m_size) / 2));
}

} // namespace vellora

#include "moc_conversation_status_dot.cpp"
