/*
 * Draws a three-quarter arc that turns once per `turnMs`. The angle comes from the clock's current
 * time, not from a count of frames, so late frames do not slow the turn. The frame timer is
 * started on show and stopped on hide. Each tick repaints and starts the timer again, so
 * `isSpinning()` is true only while shown. The pen colour starts as the palette's highlight and is
 * changed only through `setColor`.
 */
#include "presentation/widgets/circular_progress_indicator.h"

#include "core/utils/clock.h"

#include <QPainter>

#include <cmath>

namespace vellora {

namespace {

// The arc covers three quarters of the circle; Qt counts angles in sixteenths of a degree.
constexpr int arcSpan = 270 * 16;

} // namespace

CircularProgressIndicator::CircularProgressIndicator(Clock& clock, qreal diameter,
                                                     qreal strokeWidth, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_frames(clock.createTimer(this,
                                 [this] {
                                     update();
                                     // The callback starts the next frame itself; nothing else
                                     // keeps the timer going while shown.
                                     m_frames->start(frameIntervalMs);
                                 }))
    , m_diameter(diameter)
    , m_strokeWidth(strokeWidth)
    , m_color(palette().color(QPalette::Highlight))
{
    // Only the arc is painted, and clicks pass through to what lies beneath.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

CircularProgressIndicator::~CircularProgressIndicator() = default;

void CircularProgressIndicator::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

bool CircularProgressIndicator::isSpinning() const
{
    return m_frames->isActive();
}

QSize CircularProgressIndicator::sizeHint() const
{
    const int side = int(std::ceil(m_diameter));
    return {side, side};
}

void CircularProgressIndicator::showEvent(QShowEvent* event)
{
    m_frames->start(frameIntervalMs);
    QWidget::showEvent(event);
}

void CircularProgressIndicator::hideEvent(QHideEvent* event)
{
    m_frames->stop();
    QWidget::hideEvent(event);
}

void CircularProgressIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_strokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const qreal inset = m_strokeWidth / 2;
    // The circle is centred in the widget and inset by half the stroke, so the round-capped pen
    // stays inside the diameter.
    const QRectF circle =
        QRectF((width() - m_diameter) / 2, (height() - m_diameter) / 2, m_diameter, m_diameter)
            .adjusted(inset, inset, -inset, -inset);
    // At 1250 ms, 250 ms into the turn gives 250 * 5760 / 1000 = 1440 sixteenths, a quarter turn;
    // the angle is negated because Qt counts angles counter-clockwise, so the arc turns clockwise.
    const int turned = int(m_clock.nowMs() % turnMs * 360 * 16 / turnMs);
    painter.drawArc(circle, -turned, arcSpan);
}

} // namespace vellora

#include "moc_circular_progress_indicator.cpp"
