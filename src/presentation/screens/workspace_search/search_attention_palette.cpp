/*
 * Derives the search field's focus colours from the theme's search-attention gradient glow. It
 * uses a blend 35% of the way from the gradient's start to its end, an accent based on that blend,
 * and two shadow pairs. Each pair has a glow-coloured shadow offset downward and a centred blend
 * shadow: a larger pair for the outer glow and a tighter one for the dense frame. Dark themes use
 * higher alphas throughout.
 */
#include "presentation/screens/workspace_search/search_attention_palette.h"

#include "presentation/theme/argb_color.h"

namespace vellora {

SearchAttentionFocusPalette searchAttentionFocusPalette(const AppThemeData& theme)
{
    const AppGradientGlowTokens glow = appSearchAttentionGradientGlow(theme);
    const bool dark = theme.isDark();
    // The start-to-end colour of the accent, also the colour of the inner shadows.
    const quint32 blend = argb::lerp(glow.start, glow.end, 0.35);
    // The helper takes spread and offset before blur, but AppShadow puts blur first. The first
    // glow shadow is therefore blurred 34, spread 2.2 and 14 px down.
    const auto shadow = [](quint32 color, double alpha, double spread, QPointF offset,
                           double blur) {
        return AppShadow{argb::withAlphaFraction(color, alpha), blur, spread, offset};
    };
    SearchAttentionFocusPalette palette;
    // The accent stays nearly opaque: alpha 0.98 in dark themes and 0.92 in light ones.
    palette.accentColor = argb::withAlphaFraction(blend, dark ? 0.98 : 0.92);
    palette.glowShadows = {
        shadow(glow.glow, dark ? 0.58 : 0.34, 2.2, {0, 14}, 34),
        shadow(blend, dark ? 0.38 : 0.24, 0.8, {0, 0}, 18),
    };
    palette.focusShadows = {
        shadow(glow.glow, dark ? 0.42 : 0.28, 0.8, {0, 6}, 18),
        shadow(blend, dark ? 0.30 : 0.18, 0.4, {0, 0}, 10),
    };
    return palette;
}

} // namespace vellora
