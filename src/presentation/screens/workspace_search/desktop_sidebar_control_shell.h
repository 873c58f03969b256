#pragma once

#include "presentation/theme/app_theme_data.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/clock_animation.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace vellora {

class Clock;
class SurfaceShadow;

// What a framed control's surface shows: fill, outline and shadows.
struct ControlShellLook
{
    quint32 fill = 0;
    quint32 outline = 0;
    std::vector<AppShadow> shadows;

    static ControlShellLook lerp(const ControlShellLook& a, const ControlShellLook& b, double t);
    bool operator==(const ControlShellLook&) const = default;
};

// The look of a dense control's frame: emphasis 1 focused, 0.45 hovered, else 0; the fill goes
// from the base surface to the scheme's surface, the outline from the outline colour to the
// accent (given when focused, else the primary); the shadows are the given focus shadows (or a
// soft primary one) focused, a lighter primary one hovered, and a faint neutral one at rest.
ControlShellLook desktopSidebarControlShellLook(
    const AppThemeData& theme, bool isFocused, bool isHovered,
    const std::optional<quint32>& accentColor = std::nullopt,
    const std::optional<std::vector<AppShadow>>& focusShadows = std::nullopt);

// The outlined frame of a dense sidebar control (the search field, the find bar): a painted
// rounded surface that reacts to focus and hover over 180 ms, ease-out cubic, on the clock.
// Its owner says whether the framed control is focused or hovered. The shadows paint beneath
// the shadow surface (itself by default) in that surface's parent, so they never add to the
// frame's size; an owner whose own box the frame fills names itself, so that they paint
// outside it.
class DesktopSidebarControlShell final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int animationMs = 180;
    static constexpr qreal cornerRadius = 12;
    static constexpr qreal outlineWidth = 1.25;

    DesktopSidebarControlShell(Clock& clock, QWidget* parent = nullptr);
    ~DesktopSidebarControlShell() override;

    // The framed control, laid out inside the outline; the shell owns it.
    void setChild(QWidget* child);
    QWidget* child() const { return m_child; }
    void setShadowSurface(QWidget* surface);

    void setTheme(const AppThemeData& theme);
    void setAccentColor(std::optional<quint32> accentColor);
    void setFocusShadows(std::optional<std::vector<AppShadow>> focusShadows);
    void setFocused(bool focused);
    void setHovered(bool hovered);
    bool isFocused() const { return m_focused; }
    bool isHovered() const { return m_hovered; }

    ControlShellLook targetLook() const;
    ControlShellLook shownLook() const { return m_look.shown(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateLook(bool animate);
    void applyShadows();

    AppThemeData m_theme;
    std::optional<quint32> m_accentColor;
    std::optional<std::vector<AppShadow>> m_focusShadows;
    bool m_focused = false;
    bool m_hovered = false;
    QPointer<QWidget> m_child;
    AnimatedLook<ControlShellLook> m_look;
    std::unique_ptr<SurfaceShadow> m_shadow;
};

} // namespace vellora
