/*
 * Animates the coloured glow around the focused search field. setGlowShadows stores the palette's
 * shadows and jumps to the matching look. setFocused fades between those shadows and an empty list
 * through an AnimatedLook, which calls apply on every change to the shown look. apply pushes the
 * shown shadows to a SurfaceShadow on the surface, and the object is parented to that surface.
 */
#include "presentation/screens/workspace_search/search_attention_glow.h"

#include "presentation/theme/app_soft_shadows.h"
#include "presentation/widgets/surface_shadow.h"

namespace vellora {

SearchAttentionGlow::Look SearchAttentionGlow::Look::lerp(const Look& a, const Look& b, double t)
{
    // The look holds only shadows, so blending it means blending the shadow lists, including to
    // and from an empty list.
    return {lerpSoftShadows(a.shadows, b.shadows, t)};
}

SearchAttentionGlow::SearchAttentionGlow(Clock& clock, QWidget* surface)
    : QObject(surface)
    , m_look(clock, animationMs, *this, [this] { apply(); })
    , m_shadow(std::make_unique<SurfaceShadow>(surface))
{}

SearchAttentionGlow::~SearchAttentionGlow() = default;

void SearchAttentionGlow::setGlowShadows(const std::vector<AppShadow>& shadows)
{
    m_glowShadows = shadows;
    // New glow shadows take effect at once, without a fade.
    updateLook(false);
}

void SearchAttentionGlow::setFocused(bool focused)
{
    if (m_focused == focused)
        return;
    m_focused = focused;
    updateLook(true);
}

void SearchAttentionGlow::updateLook(bool animate)
{
    // When unfocused the target is an empty list, so the glow fades out entirely.
    m_look.moveTo({m_focused ? m_glowShadows : std::vector<AppShadow>{}}, animate);
}

void SearchAttentionGlow::apply()
{
    m_shadow->setShadows(m_look.shown().shadows, cornerRadius);
}

} // namespace vellora
