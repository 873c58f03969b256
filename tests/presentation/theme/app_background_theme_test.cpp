/*
 * Checks how a theme's background settings respond when a wallpaper picture is chosen or cleared.
 * Each case builds an `AppBackgroundTheme` from a catalog theme, or from a bare theme, through
 * `withAppBackgroundImageSelection` and then `appBackgroundTheme`. It then checks the panel
 * softening, the overlay test, the default values and the blend between two backgrounds. Expected
 * panel colours keep the RGB and scale only the alpha by the theme's panel opacity, rounded to the
 * nearest step.
 */
#include "presentation/theme/app_background_theme.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/app_theme_token_access.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

const QString kPicture = QStringLiteral("assets/images/theme_backgrounds/coral_flow_wallpaper.jpg");

// Applies the picture choice to the catalog theme first, so the result holds the theme's own tint
// and opacity together with the chosen path.
AppBackgroundTheme backgroundOf(AppThemeId id, const std::optional<QString>& picture)
{
    return appBackgroundTheme(
        withAppBackgroundImageSelection(AppThemeCatalog::of(id).theme, picture));
}

TEST(AppBackgroundTheme, SoftensPanelsOnlyOverAPicture)
{
    // Opaque white under Vibing's opacity of 0.88: 255 × 0.88 = 224.4, which rounds to 224, or
    // 0xE0.
    EXPECT_EQ(backgroundOf(AppThemeId::vibing, kPicture).resolvePanelSurfaceColor(0xFFFFFFFF),
              0xE0FFFFFFu);
    EXPECT_EQ(backgroundOf(AppThemeId::neon, kPicture).resolvePanelSurfaceColor(0xFF171C24),
              0xD6171C24u); // 255 × 0.84 = 214.2
    EXPECT_EQ(backgroundOf(AppThemeId::vibing, kPicture).resolvePanelSurfaceColor(0x80FFFFFF),
              0x71FFFFFFu); // 128 × 0.88 = 112.64
    // An empty optional and a string of only spaces both count as no picture, so a blank stored
    // path cannot switch the softening on.
    for (const std::optional<QString>& none :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("  "))}) {
        const AppBackgroundTheme background = backgroundOf(AppThemeId::neon, none);
        EXPECT_FALSE(background.hasWallpaper());
        EXPECT_FALSE(background.hasOverlay());
        // With no picture the opacity is not applied at all, so the panel colour comes back
        // unchanged.
        EXPECT_EQ(background.resolvePanelSurfaceColor(0xFF171C24), 0xFF171C24u);
    }
    EXPECT_TRUE(backgroundOf(AppThemeId::neon, kPicture).hasOverlay());
}

TEST(AppBackgroundTheme, OverlayNeedsAVisibleColour)
{
    // A default-constructed background has a picture here but fully transparent overlay colours,
    // so a path alone is not enough for an overlay.
    AppBackgroundTheme background;
    background.imageAssetPath = kPicture;
    EXPECT_FALSE(background.hasOverlay());
    // Any alpha above zero counts, even one step out of 255.
    background.overlayBottomColor = 0x01000000;
    EXPECT_TRUE(background.hasOverlay());
}

TEST(AppBackgroundTheme, SelectionKeepsTheThemesTintAndAddsDefaultsWhereMissing)
{
    const AppBackgroundTheme vibing = backgroundOf(AppThemeId::vibing, kPicture);
    EXPECT_EQ(vibing.imageAssetPath, kPicture);
    EXPECT_EQ(vibing.overlayTopColor, 0x1AFFFFFFu);
    EXPECT_EQ(vibing.panelOpacity, 0.88);

    // A theme with no background of its own gets one made from the defaults: full opacity and no
    // tint, with only the picture set.
    const AppThemeData bare = withAppBackgroundImageSelection(AppThemeData{}, kPicture);
    ASSERT_TRUE(bare.background);
    EXPECT_EQ(bare.background->imageAssetPath, kPicture);
    EXPECT_EQ(bare.background->panelOpacity, 1.0);
    EXPECT_EQ(bare.background->overlayTopColor, 0u);
}

TEST(AppBackgroundTheme, InterpolationSwapsThePictureHalfWay)
{
    const AppBackgroundTheme from = backgroundOf(AppThemeId::vibing, kPicture);
    const AppBackgroundTheme to = backgroundOf(AppThemeId::neon, std::nullopt);
    // The picture path does not fade; it flips from the start's value to the end's value at t =
    // 0.5.
    EXPECT_EQ(AppBackgroundTheme::lerp(from, to, 0.49).imageAssetPath, kPicture);
    EXPECT_EQ(AppBackgroundTheme::lerp(from, to, 0.5).imageAssetPath, std::nullopt);
    const AppBackgroundTheme middle = AppBackgroundTheme::lerp(from, to, 0.5);
    // The numbers blend linearly: (0.88 + 0.84) / 2 = 0.86.
    EXPECT_DOUBLE_EQ(middle.panelOpacity, 0.86);
    EXPECT_NE(middle.overlayTopColor, from.overlayTopColor);
    EXPECT_NE(middle.overlayTopColor, to.overlayTopColor);
}

} // namespace
} // namespace vellora
