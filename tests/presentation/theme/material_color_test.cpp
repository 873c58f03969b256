/*
 * Checks the HCT colour conversion and the tonal-spot scheme built on it. HctColor::fromArgb is
 * compared with fixed hue, chroma and tone values for pure red, green, blue and white, and toArgb
 * is run back over a colour's own HCT to see each channel return within one step. Requests for
 * chroma 120 must still land on the asked tone and, where real colour remains, on the asked hue.
 * tonalSpotScheme is then read back through fromArgb, so every scheme check here also depends on
 * fromArgb.
 */
#include "presentation/theme/argb_color.h"
#include "presentation/theme/material_color.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vellora {
namespace {

// Alpha is left out, so colours differing only in alpha count as equal; 0xFF2563EB against
// 0xFF2664EB gives max(1, 1, 0) = 1.
int largestChannelDifference(quint32 a, quint32 b)
{
    return std::max({std::abs(argb::red(a) - argb::red(b)),
                     std::abs(argb::green(a) - argb::green(b)),
                     std::abs(argb::blue(a) - argb::blue(b))});
}

TEST(HctColor, MatchesPublishedReferenceValues)
{
    const struct
    {
        quint32 color;
        double hue, chroma, tone;
    } cases[] = {
        {0xFFFF0000, 27.408, 113.358, 53.233},
        {0xFF00FF00, 142.139, 108.410, 87.737},
        {0xFF0000FF, 282.788, 87.231, 32.302},
        {0xFFFFFFFF, 209.492, 2.869, 100.0},
    };
    // Each of hue, chroma and tone must come within 0.05 of the reference.
    for (const auto& c : cases) {
        const HctColor hct = HctColor::fromArgb(c.color);
        EXPECT_NEAR(hct.hue, c.hue, 0.05) << std::hex << c.color;
        EXPECT_NEAR(hct.chroma, c.chroma, 0.05) << std::hex << c.color;
        EXPECT_NEAR(hct.tone, c.tone, 0.05) << std::hex << c.color;
    }
}

TEST(HctColor, SolvingAColoursOwnHctGivesTheColourBack)
{
    for (const quint32 color : {0xFF2563EBu, 0xFF8BAEFFu, 0xFFC75C79u, 0xFFD1A24Du, 0xFF56D6E3u,
                                0xFF6750A4u, 0xFF167A45u, 0xFFEAB308u, 0xFF0B5FFFu}) {
        const HctColor hct = HctColor::fromArgb(color);
        // One step of difference in any channel is accepted, so the round trip need not be exact.
        EXPECT_LE(largestChannelDifference(HctColor::toArgb(hct.hue, hct.chroma, hct.tone), color),
                  1)
            << std::hex << color;
    }
}

TEST(HctColor, KeepsToneAndHueWhenChromaMustShrinkToFitSrgb)
{
    // Eight hues 45° apart times five tones, all asked at chroma 120; the solved chroma may fall
    // below the request but must not pass 121.
    for (double hue = 0; hue < 360; hue += 45) {
        for (const double tone : {5.0, 30.0, 50.0, 80.0, 95.0}) {
            const quint32 color = HctColor::toArgb(hue, 120.0, tone);
            const HctColor solved = HctColor::fromArgb(color);
            EXPECT_NEAR(solved.tone, tone, 0.6) << hue << " " << tone;
            EXPECT_LE(solved.chroma, 121.0);
            // Near grey the hue says little, so hue is checked only where more than 5 chroma
            // survives.
            if (solved.chroma > 5) {
                const double hueError = std::abs(solved.hue - hue);
                // The error is taken the short way round the circle: hue 350 against 0 gives
                // min(350, 10) = 10.
                EXPECT_LT(std::min(hueError, 360 - hueError), 3.0) << hue << " " << tone;
            }
        }
    }
    // At tone 100 and tone 0 the asked hue and chroma make no difference: the results are pure
    // white and pure black.
    EXPECT_EQ(HctColor::toArgb(120, 40, 100), 0xFFFFFFFFu);
    EXPECT_EQ(HctColor::toArgb(120, 40, 0), 0xFF000000u);
}

TEST(TonalSpotScheme, TakesTheStandardTonesOfEachPalette)
{
    const MaterialColorScheme light = tonalSpotScheme(0xFF0B5FFF, false);
    const MaterialColorScheme dark = tonalSpotScheme(0xFF0B5FFF, true);
    const struct
    {
        quint32 color;
        double tone;
    } cases[] = {
        {light.primary, 40}, {light.onPrimary, 100},    {light.primaryContainer, 90},
        {light.error, 40},   {light.surface, 98},       {light.onSurface, 10},
        {dark.primary, 80},  {dark.onPrimary, 20},      {dark.primaryContainer, 30},
        {dark.error, 80},    {dark.surface, 6},         {dark.onSurface, 90},
        {light.outline, 50}, {dark.outlineVariant, 30}, {light.inverseSurface, 20},
    };
    // Tones are read back with 0.6 of slack, as the scheme's colours are rounded to 8-bit
    // channels.
    for (const auto& c : cases)
        EXPECT_NEAR(HctColor::fromArgb(c.color).tone, c.tone, 0.6) << std::hex << c.color;

    // Secondary keeps the seed's hue with little chroma; tertiary turns the hue by 60°.
    const HctColor seed = HctColor::fromArgb(0xFF0B5FFF);
    const HctColor secondary = HctColor::fromArgb(light.secondary);
    const HctColor tertiary = HctColor::fromArgb(light.tertiary);
    EXPECT_NEAR(secondary.hue, seed.hue, 3.0);
    EXPECT_NEAR(secondary.chroma, 16.0, 1.5);
    // Adding 360 before fmod keeps the turn positive: seed hue 350 and tertiary 50 give fmod(60,
    // 360) = 60.
    EXPECT_NEAR(std::fmod(tertiary.hue - seed.hue + 360.0, 360.0), 60.0, 3.0);
    EXPECT_NEAR(HctColor::fromArgb(light.error).hue, 25.0, 3.0);
    EXPECT_EQ(light.surfaceTint, light.primary);
}

} // namespace
} // namespace vellora
