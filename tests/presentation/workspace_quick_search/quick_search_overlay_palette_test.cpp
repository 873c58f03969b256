/*
 * Tests QuickSearchOverlayPalette::resolve, which derives the quick-search overlay's colours from
 * a theme. The parameterised suite runs one dark and one light theme, each with the alphas it
 * expects. Another test checks the contrast of every catalog theme, and the last one zeroes the
 * error containers to check the fallback.
 */
#include "presentation/screens/workspace_quick_search/quick_search_overlay_palette.h"

#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/argb_color.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

// Neon is dark, Vibing light: the two alphas of every tint.
struct PaletteCase
{
    const char* name;
    AppThemeId theme;
    // Alpha of the accent composited over the surface to give the escape chip's fill.
    double escapeFillAlpha;
    // Alpha fraction applied to the accent to give the panel border.
    double borderAlpha;
};

class QuickSearchPaletteTest : public ::testing::TestWithParam<PaletteCase>
{};

TEST_P(QuickSearchPaletteTest, TintsFollowTheSearchAttentionGradient)
{
    const AppThemeData& theme = AppThemeCatalog::of(GetParam().theme).theme;
    const AppGradientGlowTokens gradient = appSearchAttentionGradientGlow(theme);
    const QuickSearchOverlayPalette palette = QuickSearchOverlayPalette::resolve(theme);

    // The accent lies 35% of the way from the gradient's start to its end; the next checks make
    // sure it is not just the start colour.
    const quint32 accent = argb::lerp(gradient.start, gradient.end, 0.35);
    EXPECT_EQ(palette.accent, accent);
    EXPECT_NE(accent, gradient.start);
    EXPECT_EQ(palette.fieldIcon, accent);
    EXPECT_EQ(palette.buttons.foreground, accent);
    EXPECT_EQ(palette.panelBorder, argb::withAlphaFraction(accent, GetParam().borderAlpha));
    EXPECT_EQ(palette.escapeChip.fill,
              argb::compositeOver(accent, GetParam().escapeFillAlpha, theme.colorScheme.surface));
    // Compositing over the opaque surface must give full alpha.
    EXPECT_EQ(argb::alpha(palette.escapeChip.fill), 0xFF) << "a tint over the surface is opaque";
}

TEST_P(QuickSearchPaletteTest, AnErrorCounterTakesTheThemesErrorColours)
{
    const AppThemeData& theme = AppThemeCatalog::of(GetParam().theme).theme;
    const MaterialColorScheme& scheme = theme.colorScheme;
    const QuickSearchOverlayPalette palette = QuickSearchOverlayPalette::resolve(theme);

    EXPECT_EQ(palette.errorCounterChip.fill, scheme.errorContainer);
    EXPECT_EQ(palette.errorCounterChip.foreground, scheme.onErrorContainer);
    // The border is the error colour at 0.35 alpha.
    EXPECT_EQ(palette.errorCounterChip.border, argb::withAlphaFraction(scheme.error, 0.35));
    EXPECT_NE(palette.errorCounterChip.fill, palette.counterChip.fill);
    // 4.5 is the WCAG contrast minimum for normal text.
    EXPECT_GE(
        argb::contrastRatio(palette.errorCounterChip.foreground, palette.errorCounterChip.fill),
        4.5);
}

INSTANTIATE_TEST_SUITE_P(Themes, QuickSearchPaletteTest,
                         ::testing::Values(PaletteCase{"darkNeon", AppThemeId::neon, 0.18, 0.88},
                                           PaletteCase{"lightVibing", AppThemeId::vibing, 0.10,
                                                       0.68}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A dark theme's text colour is light, and so is the warm accent under the badge's text: every
// theme's badge and error counter stay readable.
TEST(QuickSearchPaletteContrastTest, BadgeAndErrorTextsAreReadableInEveryTheme)
{
    for (const VelloraThemeDefinition* definition : AppThemeCatalog::all()) {
        SCOPED_TRACE(definition->name.toStdString());
        const AppThemeData& theme = definition->theme;
        const QuickSearchOverlayPalette palette = QuickSearchOverlayPalette::resolve(theme);
        // Badge text is checked against the start, middle and end of its gradient, each made
        // opaque, and needs at least 3.0 contrast at each.
        for (const double t : {0.0, 0.5, 1.0}) {
            const quint32 under = argb::withAlpha(
                argb::lerp(palette.badgeGradient.start, palette.badgeGradient.end, t), 0xFF);
            EXPECT_GE(argb::contrastRatio(palette.badgeForeground, under), 3.0) << t;
        }
        // Light themes use onSurface for the badge text.
        if (!theme.isDark()) {
            EXPECT_EQ(palette.badgeForeground, theme.colorScheme.onSurface);
        }
        EXPECT_GE(
            argb::contrastRatio(palette.errorCounterChip.foreground, palette.errorCounterChip.fill),
            4.5);
    }
}

TEST(QuickSearchPaletteErrorFallbackTest, ASchemeWithoutErrorContainersUsesTheErrorColours)
{
    AppThemeData theme = AppThemeCatalog::of(AppThemeId::vibing).theme;
    // With both containers set to 0, the chip must take error and onError instead.
    theme.colorScheme.errorContainer = 0;
    theme.colorScheme.onErrorContainer = 0;
    const QuickSearchOverlayPalette palette = QuickSearchOverlayPalette::resolve(theme);
    EXPECT_EQ(palette.errorCounterChip.fill, theme.colorScheme.error);
    EXPECT_EQ(palette.errorCounterChip.foreground, theme.colorScheme.onError);
}

} // namespace
} // namespace vellora
