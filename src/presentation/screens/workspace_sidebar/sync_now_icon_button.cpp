/*
 * A round icon button that shows whether sync is running. It follows the SyncActivityController's
 * changed signal, spins its refresh icon on a clock timer while syncing, and fades a
 * primary-coloured glow in or out with a ClockAnimation. Both animations take time from the
 * injected Clock. setSyncing is the one place that updates the tooltip, timer and glow; paintEvent
 * reads the rotation and glow opacity derived from them.
 */
#include "presentation/screens/workspace_sidebar/sync_now_icon_button.h"

#include "application/services/sync_activity_controller.h"
#include "core/utils/clock.h"
#include "presentation/theme/app_soft_shadows.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/clock_animation.h"

#include <QPainter>

namespace vellora {

namespace {

constexpr qreal glowFillAlpha = 0.10;
constexpr qreal glowShadowAlpha = 0.28;
constexpr double glowShadowBlur = 10;
constexpr double glowShadowSpread = 1;

// This scales the colour's existing alpha rather than replacing it, so a half-transparent colour
// stays proportionally fainter.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

} // namespace

SyncNowIconButton::SyncNowIconButton(Clock& clock, SyncActivityController& activity,
                                     QWidget* parent)
    : QAbstractButton(parent)
    , m_clock(clock)
    , m_activity(&activity)
    , m_frames(clock.createTimer(this,
                                 [this] {
                                     // The callback repaints and re-arms its own timer, so frames
                                     // repeat every frameIntervalMs until setSyncing stops it;
                                     // isTurning reads whether the timer is armed.
                                     update();
                                     m_frames->start(frameIntervalMs);
                                 }))
    , m_glow(new ClockAnimation(clock, glowFadeMs, this))
{
    setObjectName(key);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(m_glow, &ClockAnimation::frame, this, qOverload<>(&QWidget::update));
    connect(&activity, &SyncActivityController::changed, this,
            [this] { setSyncing(m_activity && m_activity->isSyncing()); });
    m_syncing = !activity.isSyncing(); // so that the first call sets everything
    setSyncing(activity.isSyncing());
    // Finishing the fade and copying its target makes the first state show at once with no fade;
    // for example, a button created while syncing starts with the glow fully on.
    m_glow->finish();
    m_glowFrom = m_glowTo;
}

SyncNowIconButton::~SyncNowIconButton() = default;

void SyncNowIconButton::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    m_hasTheme = true;
    update();
}

bool SyncNowIconButton::isTurning() const
{
    return m_frames->isActive();
}

qreal SyncNowIconButton::rotationDegrees() const
{
    if (!isTurning())
        return 0;
    // The angle is the time since the turn began, modulo one turn, as a share of 360. For example,
    // if turnMs were 1000, 2250 ms elapsed gives 250 / 1000 * 360 = 90 degrees.
    return qreal((m_clock.nowMs() - m_turnStartMs) % turnMs) * 360 / turnMs;
}

qreal SyncNowIconButton::glowOpacity() const
{
    // This is linear interpolation from the fade's start to its target; for example, going from
    // 0.4 toward 0 at progress 0.5 gives 0.2.
    return m_glowFrom + (m_glowTo - m_glowFrom) * m_glow->progress();
}

QSize SyncNowIconButton::sizeHint() const
{
    return {boxSize + 2 * padding, boxSize + 2 * padding};
}

void SyncNowIconButton::setSyncing(bool syncing)
{
    if (syncing == m_syncing)
        return;
    m_syncing = syncing;
    const QString tip = syncing ? syncingToolTip : idleToolTip;
    setToolTip(tip);
    setAccessibleName(tip);
    if (syncing) {
        if (!isTurning()) {
            m_turnStartMs = m_clock.nowMs();
            m_frames->start(frameIntervalMs);
        }
    } else {
        m_frames->stop();
    }
    // The fade turns from what is shown now.
    m_glowFrom = glowOpacity();
    m_glowTo = syncing ? 1 : 0;
    m_glow->start();
    update();
}

void SyncNowIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = m_hasTheme ? QColor::fromRgba(m_theme.colorScheme.primary)
                                      : palette().color(QPalette::Highlight);
    const QColor idleIcon = m_hasTheme ? QColor::fromRgba(appOnSurfaceVariantColor(m_theme))
                                       : palette().color(QPalette::ButtonText);
    const QPointF centre = QRectF(rect()).center();

    if (isDown() || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(idleIcon, isDown() ? 0.12 : 0.08));
        painter.drawEllipse(centre, width() / 2.0, height() / 2.0);
    }

    // The shadow is drawn before the fill so the fill lies over it, and both alphas scale with the
    // glow's current opacity.
    if (const qreal glow = glowOpacity(); glow > 0) {
        const QRectF circle(centre - QPointF(glowDiameter, glowDiameter) / 2,
                            QSizeF(glowDiameter, glowDiameter));
        const AppShadow shadow{withAlpha(primary, glowShadowAlpha * glow).rgba(), glowShadowBlur,
                               glowShadowSpread, QPointF()};
        paintSoftShadows(painter, circle, glowDiameter / 2.0, {shadow});
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(primary, glowFillAlpha * glow));
        painter.drawEllipse(circle);
    }

    painter.save();
    painter.translate(centre);
    // The icon turns about the button's centre because the painter was moved there first and the
    // icon rect is centred on the origin.
    painter.rotate(rotationDegrees());
    app_icon::paint(painter, QRectF(-iconSize / 2.0, -iconSize / 2.0, iconSize, iconSize),
                    u"refresh", m_syncing ? primary : idleIcon);
    painter.restore();
}

} // namespace vellora

#include "moc_sync_now_icon_button.cpp"
