#pragma once

#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/clock_animation.h"

#include <QObject>

#include <memory>
#include <vector>

class QWidget;

namespace vellora {

class Clock;
class SurfaceShadow;

// The coloured glow around the focused search field: the palette's glow shadows while focused,
// none otherwise, fading over 180 ms (ease-out cubic) on the clock. Painted beneath the
// surface in its parent, on a 12 px rounded frame, so it adds nothing to the field's size.
class SearchAttentionGlow final : public QObject
{
    Q_OBJECT

public:
    static constexpr int animationMs = 180;
    static constexpr qreal cornerRadius = 12;

    SearchAttentionGlow(Clock& clock, QWidget* surface);
    ~SearchAttentionGlow() override;

    void setGlowShadows(const std::vector<AppShadow>& shadows);
    void setFocused(bool focused);
    bool isFocused() const { return m_focused; }
    std::vector<AppShadow> shownShadows() const { return m_look.shown().shadows; }

private:
    struct Look
    {
        std::vector<AppShadow> shadows;

        static Look lerp(const Look& a, const Look& b, double t);
        bool operator==(const Look&) const = default;
    };

    void updateLook(bool animate);
    void apply();

    std::vector<AppShadow> m_glowShadows;
    bool m_focused = false;
    AnimatedLook<Look> m_look;
    std::unique_ptr<SurfaceShadow> m_shadow;
};

} // namespace vellora
