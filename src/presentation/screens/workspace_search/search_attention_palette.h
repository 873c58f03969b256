#pragma once

#include "presentation/theme/app_theme_token_access.h"

#include <vector>

namespace vellora {

// The colours that mark the focused search field: an accent for the dense frame's outline and
// two shadows each for the outer glow and the dense frame, from the theme's search-attention
// glow, which contrasts with the primary colour.
struct SearchAttentionFocusPalette
{
    quint32 accentColor = 0;
    std::vector<AppShadow> glowShadows;
    std::vector<AppShadow> focusShadows;

    bool operator==(const SearchAttentionFocusPalette&) const = default;
};

SearchAttentionFocusPalette searchAttentionFocusPalette(const AppThemeData& theme);

} // namespace vellora
