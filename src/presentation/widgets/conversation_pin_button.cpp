#include "presentation/widgets/conversation_pin_button.h"

#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/clock_animation.h"
#include "presentation/widgets/surface_shadow.h"

#include <QPainter>

#include <cmath>

namespace vellora {

namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

ConversationPinButton::ConversationPinButton(qreal size, Clock& clock, QWidget* parent)
    : QAbstractButton(parent)
    , m_size(size)
    , m_clock(clock)
    , m_color(palette().color(QPalette::Highlight))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // A mark inside a list row: the row keeps the keyboard focus, and the task's context menu
    // unpins from the keyboard.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Unpin conversation"));
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy: unpinning may take the callback away, or the pin itself, while it runs.
        if (const std::function<void()> onPressed = m_onPressed)
            onPressed();
    });
    setOnPressed({});
}

ConversationPinButton::~ConversationPinButton() = default;

void ConversationPinButton::setOnPressed(std::function<void()> onPressed)
{
    const bool wasHighlighted = isHighlighted();
    m_onPressed = std::move(onPressed);
    setEnabled(hasOnPressed());
    setCursor(hasOnPressed() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    animateHighlight(wasHighlighted);
}

void ConversationPinButton::setTheme(const AppThemeData& theme)
{
    m_color = QColor::fromRgba(theme.colorScheme.primary);
    applyHighlight();
}

qreal ConversationPinButton::highlightShare() const
{
    const qreal target = isHighlighted() ? 1 : 0;
    const qreal progress = m_animation ? m_animation->progress() : 1;
    return m_highlightFrom + (target - m_highlightFrom) * progress;
}

QSize ConversationPinButton::sizeHint() const
{
    return size();
}

bool ConversationPinButton::event(QEvent* event)
{
    // A disabled button swallows the pointer's presses; a pin without a callback is part of its
    // row instead, so a press, a right click or the wheel over it reaches the row.
    if (!isEnabled()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::ContextMenu:
        case QEvent::Wheel:
            return QWidget::event(event);
        default:
            break;
        }
    }
    return QAbstractButton::event(event);
}

void ConversationPinButton::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void ConversationPinButton::leaveEvent(QEvent* event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void ConversationPinButton::setHovered(bool hovered)
{
    const bool wasHighlighted = isHighlighted();
    m_hovered = hovered;
    animateHighlight(wasHighlighted);
}

void ConversationPinButton::animateHighlight(bool wasHighlighted)
{
    if (wasHighlighted == isHighlighted())
        return;
    // A change midway turns back from what is painted now, read against the former target.
    const qreal target = wasHighlighted ? 1 : 0;
    const qreal progress = m_animation ? m_animation->progress() : 1;
    m_highlightFrom = m_highlightFrom + (target - m_highlightFrom) * progress;
    if (!m_animation) {
        m_animation = new ClockAnimation(m_clock, hoverAnimationMs, this);
        connect(m_animation, &ClockAnimation::frame, this, &ConversationPinButton::applyHighlight);
    }
    m_animation->start();
    applyHighlight();
}

void ConversationPinButton::applyHighlight()
{
    const qreal share = highlightShare();
    if (share > 0 && !m_glow)
        m_glow = std::make_unique<SurfaceShadow>(this);
    if (m_glow) {
        std::vector<AppShadow> shadows;
        if (share > 0) {
            shadows.push_back(
                {withAlpha(m_color, glowAlpha * share).rgba(), glowBlur, glowSpread, QPointF()});
        }
        m_glow->setShadows(shadows, cornerRadius);
    }
    update();
}

void ConversationPinButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, m_size, m_size);
    if (const qreal share = highlightShare(); share > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(m_color, fillAlpha * share));
        painter.drawRoundedRect(box, cornerRadius, cornerRadius);
    }
    app_icon::paint(painter, box, u"push_pin", m_color);
}

} // namespace vellora

#include "moc_conversation_pin_button.cpp"
