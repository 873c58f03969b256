/*
 * Watches the pointer over a wrapped view and, after a delay, shows a bubble with the configured
 * text when that text is wider than the view's free width. Entering starts a timer from the given
 * clock; leaving or any change of configuration removes the bubble and stops the timer, and a new
 * configuration schedules again while the pointer is still over it. The bubble is a plain label
 * parented to the window and positioned by overflowAwareTextHoverHintBubblePosition, so it can
 * stand outside the view.
 */
#include "overflow_aware_text_hover_hint.h"

#include "core/utils/clock.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace vellora {

OverflowAwareTextHoverHint::OverflowAwareTextHoverHint(QWidget* child, Clock& clock,
                                                       QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    setAttribute(Qt::WA_Hover);
    m_timer = clock.createTimer(this, [this] { showBubble(); });
}

OverflowAwareTextHoverHint::~OverflowAwareTextHoverHint()
{
    // The bubble belongs to the window, not to this widget, so it must be removed here or it would
    // outlive the hint.
    hideBubble();
}

void OverflowAwareTextHoverHint::setConfiguration(const Configuration& configuration)
{
    if (configuration == m_configuration)
        return;
    m_configuration = configuration;
    // A shown bubble may carry the old text, so it goes and a new one waits the full delay.
    hideBubble();
    if (m_hovering)
        scheduleShowing();
}

void OverflowAwareTextHoverHint::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    scheduleShowing();
    QWidget::enterEvent(event);
}

void OverflowAwareTextHoverHint::leaveEvent(QEvent* event)
{
    m_hovering = false;
    hideBubble();
    QWidget::leaveEvent(event);
}

void OverflowAwareTextHoverHint::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A disabled hint drops its bubble at any resize; an enabled one keeps it even if the text now
    // fits.
    if (!m_configuration.enabled)
        hideBubble();
}

bool OverflowAwareTextHoverHint::canShow() const
{
    return m_configuration.enabled && m_hovering && !m_bubble && !m_configuration.text.isEmpty();
}

void OverflowAwareTextHoverHint::scheduleShowing()
{
    m_timer->stop();
    if (!canShow())
        return;
    m_timer->start(showDelayMs);
}

bool OverflowAwareTextHoverHint::textIsCut() const
{
    // Clamped so that a reserved width larger than the view gives 0, not a negative limit.
    const int available = qMax(0, width() - m_configuration.reservedWidth);
    return QFontMetrics(m_configuration.font).horizontalAdvance(m_configuration.text) > available;
}

QPoint overflowAwareTextHoverHintBubblePosition(const QRect& view, const QSize& bubble,
                                                const QSize& window,
                                                OverflowAwareTextHoverHintPlacement placement)
{
    constexpr int gap = 8;
    const int above = view.top() - gap - bubble.height();
    const int below = view.top() + view.height() + gap;
    const bool roomAbove = above >= 0;
    const bool roomBelow = below + bubble.height() <= window.height();
    // With `above`, the bubble goes below only when it fits there and not above: a view at top 10
    // with a 40-high bubble gives above = 10 - 8 - 40 = -38, so it goes below if below + 40 fits
    // the window.
    const bool placeBelow = placement == OverflowAwareTextHoverHintPlacement::below
                                ? roomBelow || !roomAbove
                                : !roomAbove && roomBelow;
    // The bubble starts 8 px in from the view's left edge and is clamped inside the window; a
    // bubble wider than the window sits at 0.
    const int x = std::clamp(view.left() + gap, 0, std::max(0, window.width() - bubble.width()));
    const int y =
        std::clamp(placeBelow ? below : above, 0, std::max(0, window.height() - bubble.height()));
    return {x, y};
}

void OverflowAwareTextHoverHint::showBubble()
{
    // Checked again when the timer fires, since the pointer, the visibility or the text may have
    // changed during the delay.
    if (!canShow() || !isVisible() || !textIsCut())
        return;
    QWidget* window = this->window();
    m_bubble = new QLabel(m_configuration.text, window);
    m_bubble->setObjectName(QStringLiteral("overflowAwareHighlightedTextHoverHint"));
    m_bubble->setTextFormat(Qt::PlainText);
    m_bubble->setWordWrap(true);
    m_bubble->setMaximumWidth(qMax(120, window->width() - 16));
    m_bubble->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QPalette colors = palette();
    m_bubble->setStyleSheet(
        QStringLiteral(
            "QLabel { background: %1; color: %2; border-radius: 8px; padding: 8px 12px; }")
            .arg(colors.color(QPalette::ToolTipBase).name(),
                 colors.color(QPalette::ToolTipText).name()));
    m_bubble->adjustSize();
    m_bubble->move(overflowAwareTextHoverHintBubblePosition(
        QRect(mapTo(window, QPoint(0, 0)), size()), m_bubble->size(), window->size(),
        m_configuration.placement));
    m_bubble->raise();
    m_bubble->show();
}

void OverflowAwareTextHoverHint::hideBubble()
{
    m_timer->stop();
    if (m_bubble)
        delete m_bubble.data();
}

} // namespace vellora
