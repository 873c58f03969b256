/*
 * A clickable, painted status badge whose widget is larger than the badge by whole-pixel margins
 * that make room for its hover glow. setStatus rebuilds the look from the theme and status
 * colours, relaying out the text only when the label, style or scale change. geometryForBadgeAt
 * and sizeHint size and place the widget around the badge. Hovering fades a border-coloured shadow
 * in or out through a clock-driven animation. Presses inside the badge become advanceRequested
 * (left button) or menuRequested (right button) on release, and the badge is exposed to
 * accessibility as a button.
 */
#include "presentation/screens/workspace_pane/dialog_status_badge.h"

#include "presentation/status_colors/status_color_visual.h"
#include "presentation/theme/app_soft_shadows.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/clock_animation.h"
#include "presentation/widgets/painted_item_accessible.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace vellora {

namespace {

constexpr qreal hoverShadowBlur = 10;
constexpr QPointF hoverShadowOffset(0, 3);

} // namespace

DialogStatusBadge::DialogStatusBadge(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_text(MetaBadge::layOutLabel(m_look))
    , m_hoverAnimation(new ClockAnimation(clock, hoverDurationMs, this))
{
    installPaintedItemAccessible<DialogStatusBadge, QAccessible::Button>();
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    // Each animation frame repaints, so the glow follows the animation's progress.
    connect(m_hoverAnimation, &ClockAnimation::frame, this, qOverload<>(&QWidget::update));
}

DialogStatusBadge::~DialogStatusBadge() = default;

PaintedItemAccessibility DialogStatusBadge::accessibility()
{
    // A button named by the status it shows; pressing it moves to the next status, as a click
    // does.
    return {.name = status(), .press = [this] {
                emit advanceRequested();
            }};
}

void DialogStatusBadge::setStatus(const QString& status, const StatusBadgeVisual& colors,
                                  const AppThemeData& theme, qreal textScale)
{
    const MetaBadge::Look look =
        MetaBadge::Look::of(theme, status, textScale, true, colors.background, colors.foreground);
    // The border is compared separately because it is not part of the Look; an unchanged status
    // skips both relayout and repaint.
    if (look == m_look && colors.border == m_border)
        return;
    // Only fields that affect the text force relayout and updateGeometry; colour-only changes just
    // repaint.
    if (look.label != m_look.label || look.textStyle != m_look.textStyle ||
        look.textScale != m_look.textScale) {
        m_text = MetaBadge::layOutLabel(look);
        updateGeometry();
    }
    const bool renamed = look.label != m_look.label;
    m_look = look;
    m_border = colors.border;
    update();
    // Screen readers are told of a name change only when the label changed and accessibility is
    // active.
    if (renamed && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QSizeF DialogStatusBadge::badgeSize() const
{
    return {m_text.width() + 2 * MetaBadge::horizontalPadding,
            m_text.height() + 2 * MetaBadge::verticalPadding};
}

AppShadow DialogStatusBadge::hoverShadow() const
{
    return {m_border, hoverShadowBlur, 0, hoverShadowOffset};
}

QMarginsF DialogStatusBadge::shadowMargins() const
{
    // Whole pixels, so the badge keeps its fractional place when the widget is moved.
    return QMarginsF(appSoftShadowPixelMargins({hoverShadow()}));
}

QRectF DialogStatusBadge::badgeRect() const
{
    const QMarginsF margins = shadowMargins();
    return {QPointF(margins.left(), margins.top()), badgeSize()};
}

QRect DialogStatusBadge::geometryForBadgeAt(const QPointF& topLeft) const
{
    const QMarginsF margins = shadowMargins();
    // Margins are whole pixels, so the badge lands at the rounded point: topLeft (20.4, 5.6) with
    // 10 px margins gives origin (10, -4) and a badge at (20, 6).
    const QPoint origin(qRound(topLeft.x() - margins.left()), qRound(topLeft.y() - margins.top()));
    return {origin, sizeHint()};
}

QSize DialogStatusBadge::sizeHint() const
{
    const QSizeF size = QRectF(QPointF(0, 0), badgeSize()).marginsAdded(shadowMargins()).size();
    // Rounding up keeps the widget from clipping a fractional badge or glow edge.
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

double DialogStatusBadge::hoverStrength() const
{
    const double progress = m_hoverAnimation->progress();
    // Strength moves from the value captured at the last hover change: towards 1 while hovered,
    // towards 0 otherwise. For example, leaving at 0.6 with progress 0.5 gives 0.6 × 0.5 = 0.3.
    return m_hovered ? m_hoverFrom + (1 - m_hoverFrom) * progress : m_hoverFrom * (1 - progress);
}

void DialogStatusBadge::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    // The current strength is captured before flipping, so reversing mid-fade continues from where
    // the glow is instead of jumping.
    m_hoverFrom = hoverStrength();
    m_hovered = hovered;
    m_hoverAnimation->start();
    if (hovered)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
}

void DialogStatusBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double strength = hoverStrength();
    const QRectF badge = badgeRect();
    if (strength > 0) {
        AppShadow shadow = hoverShadow();
        // Scales the shadow colour's own alpha by strength: alpha 128 at strength 0.5 gives a
        // fraction of about 0.25.
        shadow.color =
            argb::withAlphaFraction(shadow.color, argb::alpha(shadow.color) / 255.0 * strength);
        paintSoftShadows(painter, badge, MetaBadge::cornerRadius, {shadow});
    }
    MetaBadge::paint(painter, badge, m_look, m_text);
}

void DialogStatusBadge::mousePressEvent(QMouseEvent* event)
{
    // Presses in the glow margin are ignored, so they propagate to the parent.
    if (!badgeRect().contains(event->position())) {
        event->ignore();
        return;
    }
    m_pressedButton = event->button();
}

void DialogStatusBadge::mouseReleaseEvent(QMouseEvent* event)
{
    // exchange clears the press state whichever branch follows.
    const Qt::MouseButton pressed = std::exchange(m_pressedButton, Qt::NoButton);
    if (pressed == Qt::NoButton) {
        event->ignore();
        return;
    }
    // A release with another button or outside the badge cancels silently, and the event stays
    // accepted.
    if (event->button() != pressed || !badgeRect().contains(event->position()))
        return;
    if (pressed == Qt::LeftButton)
        emit advanceRequested();
    else if (pressed == Qt::RightButton)
        emit menuRequested(event->globalPosition().toPoint());
}

void DialogStatusBadge::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(badgeRect().contains(event->position()));
    // Moves are passed on unless a press began here, so the parent still receives them.
    if (m_pressedButton == Qt::NoButton)
        event->ignore();
}

void DialogStatusBadge::leaveEvent(QEvent* event)
{
    // Leaving the widget always fades the glow out, even if the last move was inside the badge.
    setHovered(false);
    QWidget::leaveEvent(event);
}

} // namespace vellora

#include "moc_dialog_status_badge.cpp"
