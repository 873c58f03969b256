#include "presentation/theme/argb_color.h"

#include <gtest/gtest.h>

namespace vellora::argb {
namespace {

TEST(ArgbColorRounding, HalvesGoAwayFromZero)
{
    const struct
    {
        double value;
        int expected;
    } cases[] = {{2.5, 3}, {-2.5, -3}, {0.5, 1}, {1.49, 1}, {223.5, 224}};
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfAway(c.value), c.expected) << c.value;
    // 0.5 of 255 is 127.5: a channel half way between black and white rounds up.
    EXPECT_EQ(lerp(0xFF000000u, 0xFFFFFFFFu, 0.5), 0xFF808080u);
}

TEST(ArgbColorAlpha, ReplacesOnlyTheAlpha)
{
    EXPECT_EQ(withAlphaFraction(0xFF007AFF, 0.10), 0x1A007AFFu);
    EXPECT_EQ(withAlphaFraction(0x00123456, 1.0), 0xFF123456u);
    EXPECT_EQ(withAlphaFraction(0xFF2563EB, 0.18), 0x2E2563EBu);
    EXPECT_EQ(withAlpha(0x80ABCDEF, 300), 0xFFABCDEFu);
}

TEST(ArgbColorHsl, RoundTripsEveryChannelExactly)
{
    for (const quint32 color : {0xFF2563EBu, 0xFF4B5563u, 0xFFEAB308u, 0xFF167A45u, 0xFFDC2626u,
                                0xFFFFFFFFu, 0xFF000000u, 0x80808080u, 0xFFFF00FFu, 0xFF0D1016u}) {
        EXPECT_EQ(fromHsl(toHsl(color)), color) << std::hex << color;
    }
}

TEST(ArgbColorHsl, ReadsHueSaturationAndLightness)
{
    const HslColor blue = toHsl(0xFF2563EB);
    EXPECT_NEAR(blue.hue, 221.2, 0.05);
    EXPECT_NEAR(blue.saturation, 0.832, 0.001);
    EXPECT_NEAR(blue.lightness, 0.5333, 0.0001);
    const HslColor grey = toHsl(0xFF808080);
    EXPECT_EQ(grey.hue, 0.0);
    EXPECT_EQ(grey.saturation, 0.0);
}

TEST(ArgbColorComposite, BlendsOverAnOpaqueBackground)
{
    EXPECT_EQ(compositeOver(0xFF2563EB, 0.18, 0xFFE5E7EB), 0xFFC2CFEBu);
    EXPECT_EQ(compositeOver(0x00FF0000, 0xFF00FF00), 0xFF00FF00u);
    EXPECT_EQ(compositeOver(0xFFFF0000, 0xFF00FF00), 0xFFFF0000u);
}

TEST(ArgbColorComposite, SourceOverKeepsTheCoverageOfTranslucentLayers)
{
    // Over an opaque colour it agrees with the opaque composition.
    EXPECT_EQ(sourceOver(0x80FF0000, 0xFF0000FF), compositeOver(0x80FF0000, 0xFF0000FF));
    // Two half-covering layers cover three quarters; the colour leans to the top layer.
    EXPECT_EQ(sourceOver(0x80FFFFFF, 0x80000000), 0xC0AAAAAAu);
    // Nothing over nothing stays nothing; a layer over nothing is itself.
    EXPECT_EQ(sourceOver(0x00000000, 0x00000000), 0x00000000u);
    EXPECT_EQ(sourceOver(0x40123456, 0x00000000), 0x40123456u);
}

TEST(ArgbColorContrast, FollowsTheWcagDefinition)
{
    EXPECT_NEAR(contrastRatio(0xFF000000, 0xFFFFFFFF), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(0xFFFFFFFF, 0xFFFFFFFF), 1.0, 1e-9);
    EXPECT_NEAR(contrastRatio(0xFF767676, 0xFFFFFFFF), 4.54, 0.01);
}

} // namespace
} // namespace vellora::argb
