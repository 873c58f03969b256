/*
 * Derives every colour of the find bar from the theme in one pass. `resolve` reads the
 * search-attention gradient and the colour scheme, blends an accent from the gradient, lays tints
 * of it over the surface colours with alphas picked by whether the theme is dark, and picks the
 * badge's text colour from the accent's luminance and contrast. The helpers above it only wrap the
 * colour arithmetic of `argb`.
 */
#include "presentation/screens/workspace_quick_search/quick_search_overlay_palette.h"

#include "presentation/theme/argb_color.h"

namespace vellora {

namespace {

// Whether white reads better than black on `color` (the luminance test the toolkit uses to pick
// a text colour for a fill).
bool countsAsDark(quint32 color)
{
    const double luminance = argb::relativeLuminance(color);
    // Dark means a relative luminance up to about 0.337: at 0.2, (0.25)² = 0.0625 ≤ 0.15 counts as
    // dark; at 0.4, (0.45)² = 0.2025 does not.
    return (luminance + 0.05) * (luminance + 0.05) <= 0.15;
}

// White on a dark accent. On a light one the theme's text colour, unless the theme is dark: its
// text is light too, and its dark surface colour reads instead.
quint32 badgeForegroundOn(quint32 accent, const MaterialColorScheme& scheme)
{
    if (countsAsDark(accent))
        return 0xFFFFFFFF;
    // The accent's alpha is dropped, so the contrast is measured against the colour as if fully
    // opaque.
    const quint32 opaqueAccent = argb::withAlpha(accent, 0xFF);
    // On a tie the on-surface colour wins.
    return argb::contrastRatio(scheme.onSurface, opaqueAccent) >=
                   argb::contrastRatio(scheme.surface, opaqueAccent)
               ? scheme.onSurface
               : scheme.surface;
}

quint32 tintOver(quint32 color, double alpha, quint32 background)
{
    return argb::compositeOver(color, alpha, background);
}

} // namespace

QuickSearchOverlayPalette QuickSearchOverlayPalette::resolve(const AppThemeData& theme)
{
    const MaterialColorScheme& scheme = theme.colorScheme;
    const AppGradientGlowTokens gradient = appSearchAttentionGradientGlow(theme);
    const bool dark = theme.isDark();
    // The first value is for dark themes, the second for light ones.
    const auto pick = [dark](double darkValue, double lightValue) {
        return dark ? darkValue : lightValue;
    };
    const quint32 surface = scheme.surface;
    // A zero low container colour counts as unset and falls back to the surface.
    const quint32 lowContainer =
        scheme.surfaceContainerLow != 0 ? scheme.surfaceContainerLow : surface;

    QuickSearchOverlayPalette palette;
    // With weight 0.35 the accent stays closer to the gradient's start than to its end.
    palette.accent = argb::lerp(gradient.start, gradient.end, 0.35);
    const quint32 accent = palette.accent;
    palette.panelGradientTopLeft = tintOver(gradient.start, pick(0.24, 0.12), surface);
    palette.panelGradientBottomRight = tintOver(gradient.end, pick(0.16, 0.08), lowContainer);
    palette.panelBorder = argb::withAlphaFraction(accent, pick(0.88, 0.68));
    palette.panelShadow = {
        argb::withAlphaFraction(gradient.glow, pick(0.42, 0.20)), 28, 0, {0, 10}};
    palette.badgeGradient = gradient;
    palette.badgeForeground = badgeForegroundOn(accent, scheme);
    palette.escapeChip = {tintOver(accent, pick(0.18, 0.10), surface),
                          argb::withAlphaFraction(accent, pick(0.58, 0.34)),
                          argb::lerp(scheme.onSurface, accent, pick(0.22, 0.52))};
    palette.counterChip = {tintOver(gradient.end, pick(0.18, 0.10), surface),
                           argb::withAlphaFraction(accent, pick(0.54, 0.28)),
                           argb::lerp(scheme.onSurface, accent, pick(0.16, 0.42))};
    // Unlike the other chips this one does not change with darkness; zero container colours fall
    // back to the plain error pair.
    palette.errorCounterChip = {scheme.errorContainer != 0 ? scheme.errorContainer : scheme.error,
                                argb::withAlphaFraction(scheme.error, 0.35),
                                scheme.onErrorContainer != 0 ? scheme.onErrorContainer
                                                             : scheme.onError};
    // The field is mostly surface over the panel's top-left tint: in a dark theme 16 % of that
    // tint shows through, in a light one 8 %.
    palette.fieldFill = tintOver(surface, pick(0.84, 0.92), palette.panelGradientTopLeft);
    palette.fieldIcon = accent;
    palette.buttons = {tintOver(accent, pick(0.18, 0.10), surface),
                       argb::withAlphaFraction(accent, pick(0.58, 0.32)), accent};
    return palette;
}

} // namespace vellora
