/*
 * Checks how status colours are derived. StatusColorVisual::fromAccentHex turns one accent into a
 * foreground, a soft background, a border and a glow. StatusColorResolver::resolveBadge picks
 * badge colours for a theme and a status from a palette. On light themes the fixed status colours
 * win over a palette entry, while on dark themes the badge is mixed from the palette colour using
 * the argb helpers.
 */
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/status_colors/status_color_visual.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/argb_color.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

TEST(StatusColorVisual, DerivesTheColoursOfAnAccent)
{
    // Exact channel values for one accent, so a change to any step of the derivation shows up as a
    // changed expectation here.
    const StatusColorVisual visual = StatusColorVisual::fromAccentHex(0xFF2563EB);
    EXPECT_EQ(visual.accent, 0xFF2563EBu);
    EXPECT_EQ(visual.foreground, 0xFF083391u);
    EXPECT_EQ(visual.softBackground, 0xFFF0F2F4u);
    EXPECT_EQ(visual.border, 0xFFC2CFEBu);
    EXPECT_EQ(visual.glow, 0x2E2563EBu);
}

TEST(StatusColorVisual, ForegroundLightnessStaysReadable)
{
    // Each case maps an accent lightness to the expected foreground lightness. Below 0.24 it is
    // lifted to 0.24, and from 0.24 to 0.4 it is kept. The values 0.43 and 0.455 drop to 0.4, and
    // from 0.47 up the lightness becomes 0.3.
    const struct
    {
        double lightness;
        double expected;
    } cases[] = {{0.1, 0.24}, {0.24, 0.24}, {0.3, 0.3},  {0.4, 0.4},
                 {0.43, 0.4}, {0.455, 0.4}, {0.47, 0.3}, {0.9, 0.3}};
    for (const auto& c : cases) {
        // Hue and saturation stay fixed at 200 and 0.5 so that only the lightness varies between
        // cases.
        const quint32 accent = argb::fromHsl({200, 0.5, c.lightness, 1});
        const argb::HslColor foreground =
            argb::toHsl(StatusColorVisual::fromAccentHex(accent).foreground);
        // The accent itself is rounded to 8-bit channels, so its lightness moves by < 1/255.
        EXPECT_NEAR(foreground.lightness, c.expected, 0.005) << c.lightness;
    }
    // Saturation is raised by 0.06 but kept within 0.2 to 0.9.
    EXPECT_NEAR(argb::toHsl(StatusColorVisual::fromAccentHex(0xFF808080).foreground).saturation,
                0.2, 0.01);
    // Pure red starts at saturation 1, so 1.06 is clamped down to 0.9, just as grey's 0 plus 0.06
    // is lifted to 0.2 above.
    EXPECT_NEAR(argb::toHsl(StatusColorVisual::fromAccentHex(0xFFFF0000).foreground).saturation,
                0.9, 0.01);
}

TEST(StatusBadgeVisual, LightThemesKeepTheFixedStatusColours)
{
    const AppThemeData& vibing = AppThemeCatalog::of(AppThemeId::vibing).theme;
    // The palette gives DONE a custom colour so that each test can see whether the theme honours
    // it.
    const StatusColorResolver custom(
        StatusColorPalette::defaults().copyWithStatus(QStringLiteral("DONE"), 0xFFFF00FF));
    const StatusBadgeVisual done = custom.resolveBadge(vibing, QStringLiteral("DONE"));
    EXPECT_EQ(done.foreground, 0xFF167A45u);
    EXPECT_EQ(done.background, 0xFFE8F7EEu);
    EXPECT_EQ(done.border, 0x33167A45u);
    // A second status on the same resolver also keeps its own colours and does not pick up the
    // custom DONE colour.
    const StatusBadgeVisual other = custom.resolveBadge(vibing, QStringLiteral("ARCHIVED"));
    EXPECT_EQ(other.foreground, 0xFF2563EBu);
    EXPECT_EQ(other.background, 0xFFEAF1FFu);
}

TEST(StatusBadgeVisual, DarkThemesFollowTheUsersColour)
{
    const AppThemeData& neon = AppThemeCatalog::of(AppThemeId::neon).theme;
    const StatusColorResolver custom(
        StatusColorPalette::defaults().copyWithStatus(QStringLiteral("DONE"), 0xFFFF00FF));
    const StatusBadgeVisual done = custom.resolveBadge(neon, QStringLiteral("DONE"));
    // On a dark theme the foreground lies 72% of the way from a fixed base colour toward the
    // palette colour. The background is 18% of the palette colour composited over a dark base, and
    // the border is the foreground at 22% alpha.
    EXPECT_EQ(done.foreground, argb::lerp(0xFFD8DEE9u, 0xFFFF00FFu, 0.72));
    EXPECT_EQ(done.background, argb::compositeOver(0xFFFF00FF, 0.18, 0xFF202733));
    EXPECT_EQ(done.border, argb::withAlphaFraction(done.foreground, 0.22));
    // The default palette yields a different badge, which proves that the custom DONE colour
    // actually reaches the result.
    EXPECT_NE(done, StatusColorResolver(StatusColorPalette::defaults())
                        .resolveBadge(neon, QStringLiteral("DONE")));
}

} // namespace
} // namespace vellora
