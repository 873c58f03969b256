/*
 * Computes and paints the animated outlined frame around a dense sidebar control.
 * desktopSidebarControlShellLook maps theme, focus, hover, accent and focus shadows to a target
 * look. The widget recomputes that target whenever one of those inputs changes and hands it to an
 * AnimatedLook, which blends looks with ControlShellLook::lerp. On every change to the shown look,
 * it reapplies the shadows and schedules a repaint. Theme changes jump straight to the target,
 * while focus, hover, accent and focus-shadow changes animate. paintEvent draws the rounded frame,
 * and the shadows go through a SurfaceShadow bound to the chosen surface.
 */
#include "presentation/screens/workspace_search/desktop_sidebar_control_shell.h"

#include "presentation/theme/app_soft_shadows.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/surface_shadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vellora {

// Fill, outline and the shadow lists are all blended by the same fraction t.
ControlShellLook ControlShellLook::lerp(const ControlShellLook& a, const ControlShellLook& b,
                                        double t)
{
    return {argb::lerp(a.fill, b.fill, t), argb::lerp(a.outline, b.outline, t),
            lerpSoftShadows(a.shadows, b.shadows, t)};
}

ControlShellLook
desktopSidebarControlShellLook(const AppThemeData& theme, bool isFocused, bool isHovered,
                               const std::optional<quint32>& accentColor,
                               const std::optional<std::vector<AppShadow>>& focusShadows)
{
    const MaterialColorScheme& scheme = theme.colorScheme;
    // Emphasis drives both blends. For example, hovered but unfocused gives 0.45, so the fill sits
    // 45% of the way from the base surface to the scheme surface.
    const double emphasis = isFocused ? 1.0 : isHovered ? 0.45 : 0.0;
    // The accent override applies only while focused. Hover blends the outline toward the primary
    // colour by 0.45 instead.
    const quint32 accent = isFocused && accentColor ? *accentColor : scheme.primary;
    ControlShellLook look;
    look.fill = argb::lerp(appBaseSurfaceColor(theme), scheme.surface, emphasis);
    look.outline = argb::lerp(scheme.outline, accent, emphasis);
    // The shadows use AppShadow's field order of colour, blur, spread, offset. The default focus
    // shadow is therefore a primary tint at alpha 20, blurred 14, with no spread and 6 px down.
    if (isFocused)
        look.shadows =
            focusShadows
                ? *focusShadows
                : std::vector<AppShadow>{{argb::withAlpha(scheme.primary, 20), 14, 0, {0, 6}}};
    else if (isHovered)
        look.shadows = {{argb::withAlpha(scheme.primary, 16), 12, 0, {0, 5}}};
    else
        look.shadows = {{argb::withAlpha(scheme.shadow, 10), 10, 0, {0, 4}}};
    return look;
}

// On every change to the shown look, the callback pushes the shown shadows to the SurfaceShadow
// and repaints the frame.
DesktopSidebarControlShell::DesktopSidebarControlShell(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_look(clock, animationMs, *this,
             [this] {
                 applyShadows();
                 update();
             })
    , m_shadow(std::make_unique<SurfaceShadow>(this))
{
    auto* layout = new QVBoxLayout(this);
    const int inset = 2;
    // The 2 px inset keeps the child clear of the 1.25 px outline painted at the edge.
    layout->setContentsMargins(inset, inset, inset, inset);
    // Sets the starting look with no animation, so the frame does not fade in when first created.
    updateLook(false);
}

DesktopSidebarControlShell::~DesktopSidebarControlShell() = default;

void DesktopSidebarControlShell::setChild(QWidget* child)
{
    // The previous child is deleted. Because m_child is a QPointer, a child that was already
    // destroyed reads as null here.
    delete m_child;
    m_child = child;
    // Passing null only removes the old child and leaves the frame empty.
    if (child)
        layout()->addWidget(child);
}

void DesktopSidebarControlShell::setShadowSurface(QWidget* surface)
{
    // Replacing the SurfaceShadow drops the old one, and null falls back to the shell itself.
    // applyShadows runs at once so the new surface shows the current look without waiting for an
    // animation step.
    m_shadow = std::make_unique<SurfaceShadow>(surface ? surface : this);
    applyShadows();
}

void DesktopSidebarControlShell::setTheme(const AppThemeData& theme)
{
    // A theme change jumps to the new look rather than fading.
    m_theme = theme;
    updateLook(false);
}

void DesktopSidebarControlShell::setAccentColor(std::optional<quint32> accentColor)
{
    m_accentColor = accentColor;
    updateLook(true);
}

void DesktopSidebarControlShell::setFocusShadows(std::optional<std::vector<AppShadow>> shadows)
{
    m_focusShadows = std::move(shadows);
    updateLook(true);
}

void DesktopSidebarControlShell::setFocused(bool focused)
{
    // Repeats return early so an unchanged focus state does not restart the animation.
    if (m_focused == focused)
        return;
    m_focused = focused;
    updateLook(true);
}

void DesktopSidebarControlShell::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    updateLook(true);
}

ControlShellLook DesktopSidebarControlShell::targetLook() const
{
    return desktopSidebarControlShellLook(m_theme, m_focused, m_hovered, m_accentColor,
                                          m_focusShadows);
}

void DesktopSidebarControlShell::updateLook(bool animate)
{
    // The animate flag chooses between fading to the new target and jumping to it.
    m_look.moveTo(targetLook(), animate);
}

void DesktopSidebarControlShell::applyShadows()
{
    // The shadows follow the shown look rather than the target, so they animate along with the
    // frame.
    m_shadow->setShadows(m_look.shown().shadows, cornerRadius);
}

void DesktopSidebarControlShell::paintEvent(QPaintEvent*)
{
    const ControlShellLook look = m_look.shown();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal half = outlineWidth / 2;
    // Insetting by half the pen width keeps the whole stroke inside the widget. For example, a
    // 200x40 widget gives a frame from 0.625 to 199.375 across.
    const QRectF frame = QRectF(rect()).adjusted(half, half, -half, -half);
    painter.setPen(QPen(QColor::fromRgba(look.outline), outlineWidth));
    painter.setBrush(QColor::fromRgba(look.fill));
    painter.drawRoundedRect(frame, cornerRadius, cornerRadius);
}

} // namespace vellora
