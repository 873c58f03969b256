/*
 * Draws a vertical stadium-shaped button with a soft shadow, and animates the shadow's elevation
 * between the resting and hovered values as the pointer enters and leaves. The widget's geometry
 * is the pill plus margins sized for the hovered shadow, and paintEvent removes those same margins
 * to find the pill again, so both depend on the theme held at the time. Elevation is interpolated
 * from the value shown at the last change toward the new target, driven by a ClockAnimation whose
 * frames repaint. The collapsed state picks the chevron's direction, the tooltip and the
 * accessible name.
 */
#include "presentation/screens/workspace_screen/desktop_left_pane_toggle_handle.h"

#include "presentation/screens/workspace_screen/workspace_screen_layout.h"
#include "presentation/theme/app_soft_shadows.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/clock_animation.h"

#include <QPainter>
#include <QPainterPath>

namespace vellora {

namespace {

constexpr int chevronSize = 16;
constexpr double outlineWidth = 1;

QColor colorAt(quint32 argbColor, double opacity)
{
    // Scales the colour's alpha by `opacity` instead of replacing it.
    return QColor::fromRgba(argb::withAlphaFraction(argbColor, opacity));
}

// The shadow of a surface raised by `elevation`: wider and lower the higher it stands.
AppShadow elevationShadow(const AppThemeData& theme, double elevation)
{
    // Blur grows and the drop lengthens with elevation: the resting 8 gives blur 12 and a 4 px
    // drop, the hovered 12 gives blur 18 and a 6 px drop.
    return AppShadow{argb::withAlphaFraction(theme.colorScheme.shadow, 0.16), elevation * 1.5, 0,
                     QPointF(0, elevation / 2)};
}

// Room for the highest shadow, so the widget never changes size while it rises.
QMargins shadowRoom(const AppThemeData& theme)
{
    return appSoftShadowPixelMargins(
        {elevationShadow(theme, DesktopLeftPaneToggleHandle::hoveredElevation)});
}

} // namespace

DesktopLeftPaneToggleHandle::DesktopLeftPaneToggleHandle(Clock& clock, QWidget* parent)
    : QAbstractButton(parent)
    , m_elevation(std::make_unique<ClockAnimation>(clock, elevationMs))
{
    setObjectName(key);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // Every animation frame repaints; qOverload selects the argument-free update().
    connect(m_elevation.get(), &ClockAnimation::frame, this, qOverload<>(&QWidget::update));
    // Gives the button its first tooltip and accessible name, the hide label.
    setCollapsed(false);
}

DesktopLeftPaneToggleHandle::~DesktopLeftPaneToggleHandle() = default;

void DesktopLeftPaneToggleHandle::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    update();
}

void DesktopLeftPaneToggleHandle::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    const QString& label = collapsed ? showLabel : hideLabel;
    setToolTip(label);
    setAccessibleName(label);
    update();
}

void DesktopLeftPaneToggleHandle::setPillGeometry(const QRectF& pill)
{
    // setTheme does not re-place the widget; the margins here come from whatever theme is held
    // when this is called.
    setGeometry(pill.toAlignedRect().marginsAdded(shadowRoom(m_theme)));
}

double DesktopLeftPaneToggleHandle::shownElevation() const
{
    // Linear blend by progress: from 8 toward 12 at progress 0.5 gives 10.
    return m_fromElevation + (m_toElevation - m_fromElevation) * m_elevation->progress();
}

void DesktopLeftPaneToggleHandle::animateElevationTo(double elevation)
{
    // Starting from the shown value means a leave in the middle of a rise turns back from where
    // the pill stands, with no jump.
    m_fromElevation = shownElevation();
    m_toElevation = elevation;
    m_elevation->start();
}

void DesktopLeftPaneToggleHandle::enterEvent(QEnterEvent* event)
{
    animateElevationTo(hoveredElevation);
    QAbstractButton::enterEvent(event);
}

void DesktopLeftPaneToggleHandle::leaveEvent(QEvent* event)
{
    animateElevationTo(restingElevation);
    QAbstractButton::leaveEvent(event);
}

void DesktopLeftPaneToggleHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The same margins that setPillGeometry added, removed again.
    const QRectF pill = QRectF(rect()).marginsRemoved(QMarginsF(shadowRoom(m_theme)));
    // Half the width as radius makes the short ends fully round.
    const double radius = pill.width() / 2;
    const MaterialColorScheme& colors = m_theme.colorScheme;
    paintSoftShadows(painter, pill, radius, {elevationShadow(m_theme, shownElevation())});
    QPainterPath stadium;
    stadium.addRoundedRect(pill, radius, radius);
    painter.fillPath(stadium, colorAt(colors.surface, 0.94));
    painter.setPen(QPen(colorAt(colors.outline, 0.26), outlineWidth));
    painter.drawPath(stadium);
    const QRectF icon(pill.center() - QPointF(chevronSize / 2.0, chevronSize / 2.0),
                      QSizeF(chevronSize, chevronSize));
    // Collapsed points right, toward where the sidebar will come from; expanded points left.
    app_icon::paint(painter, icon,
                    m_collapsed ? QStringView(u"chevron_right") : QStringView(u"chevron_left"),
                    QColor::fromRgba(isDown() ? colors.primary : colors.onSurface));
}

} // namespace vellora

#include "moc_desktop_left_pane_toggle_handle.cpp"
