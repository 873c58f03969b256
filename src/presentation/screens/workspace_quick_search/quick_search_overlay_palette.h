#pragma once

#include "presentation/theme/app_theme_token_access.h"

namespace vellora {

// The fill, outline and text (or icon) colours of one chip or button of the find bar.
struct QuickSearchChipColors
{
    quint32 fill = 0;
    quint32 border = 0;
    quint32 foreground = 0;

    bool operator==(const QuickSearchChipColors&) const = default;
};

// The colours of the find bar, from the theme's search-attention gradient, so that the bar reads
// as the same "searching" accent as the focused search field. Alphas differ between dark and
// light themes: a tint that shows on a dark surface would shout on a light one.
struct QuickSearchOverlayPalette
{
    // The gradient's start colour 35 % of the way to its end colour.
    quint32 accent = 0;
    quint32 panelGradientTopLeft = 0;
    quint32 panelGradientBottomRight = 0;
    quint32 panelBorder = 0;
    AppShadow panelShadow;
    // The "Quick search active" badge: the gradient from left to right under its glow.
    AppGradientGlowTokens badgeGradient;
    // White on a dark accent, else whichever of the on-surface and surface colours reads better.
    quint32 badgeForeground = 0;
    QuickSearchChipColors escapeChip;
    QuickSearchChipColors counterChip;
    // The counter while the query is not a valid pattern.
    QuickSearchChipColors errorCounterChip;
    quint32 fieldFill = 0;
    quint32 fieldIcon = 0;
    QuickSearchChipColors buttons;

    static QuickSearchOverlayPalette resolve(const AppThemeData& theme);
    bool operator==(const QuickSearchOverlayPalette&) const = default;
};

} // namespace vellora
