/*
 * Derives a status's colours from its accent. StatusColorVisual moves the accent in HSL space to
 * get a text colour and a soft fill, and adds a border and a glow at alpha 0.18. StatusBadgeVisual
 * uses fixed per-status colours in light themes, and in dark themes blends the accent with the
 * theme's surfaces.
 */
#include "presentation/status_colors/status_color_visual.h"

#include "core/dialog_status.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/theme/argb_color.h"

#include <algorithm>

namespace vellora {
namespace {

quint32 paleBadgeBackground(const QString& status)
{
    if (status == DialogStatus::draft)
        return 0xFFF3F4F6;
    if (status == DialogStatus::executing)
        return 0xFFFFF8DB;
    if (status == DialogStatus::done)
        return 0xFFE8F7EE;
    if (status == DialogStatus::rejected)
        return 0xFFFEE2E2;
    // Any other status string, including an unknown one, falls through to this last fill.
    return 0xFFEAF1FF;
}

} // namespace

StatusColorVisual StatusColorVisual::fromAccentHex(quint32 accent)
{
    const argb::HslColor hsl = argb::toHsl(accent);

    argb::HslColor foreground = hsl;
    // Accents lighter than 0.46 go to a fixed 0.3; darker ones are clamped to 0.24–0.4, so 0.1
    // becomes 0.24 while 0.35 stays as it is.
    foreground.lightness = hsl.lightness > 0.46 ? 0.3 : std::clamp(hsl.lightness, 0.24, 0.4);
    foreground.saturation = std::clamp(hsl.saturation + 0.06, 0.2, 0.9);

    argb::HslColor soft = hsl;
    soft.saturation = std::clamp(hsl.saturation * 0.18, 0.08, 0.28);
    soft.lightness = 0.95;

    return {accent, argb::fromHsl(foreground), argb::fromHsl(soft),
            argb::compositeOver(accent, 0.18, 0xFFE5E7EB), argb::withAlphaFraction(accent, 0.18)};
}

StatusBadgeVisual StatusBadgeVisual::fromAccentHex(quint32 accent, const QString& status,
                                                   const AppThemeData& theme)
{
    if (!theme.isDark()) {
        const quint32 foreground = DialogStatus::colorOf(status);
        return {paleBadgeBackground(status), foreground, argb::withAlphaFraction(foreground, 0.2)};
    }
    // The text colour lies 72% of the way from the theme's onSurface colour to the accent.
    const quint32 foreground = argb::lerp(theme.colorScheme.onSurface, accent, 0.72);
    const quint32 background =
        argb::compositeOver(accent, 0.18, theme.colorScheme.surfaceContainerHighest);
    return {background, foreground, argb::withAlphaFraction(foreground, 0.22)};
}

} // namespace vellora
