/*
 * Pins the theme catalog and the build step that turns each theme's palette into a full theme. The
 * catalog is checked for order, display names, stored names, brightness and the round trip between
 * `parse` and `of`. The built themes are checked for palette roles that replace the seeded scheme,
 * alpha tints derived from an accent, the shared base of the five dark themes, per-theme
 * background tints and the type scale. The expected colours are literal values from the theme
 * tables, so a change to any table must be matched here.
 */
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/argb_color.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

// Returns a reference into the catalog's stored definition, so tests can compare these values or
// their addresses without copies.
const AppThemeData& theme(AppThemeId id)
{
    return AppThemeCatalog::of(id).theme;
}

// The table order is the order `all()` must return, and each row pairs a display name with the
// exact name used in storage.
TEST(AppThemeCatalog, ListsTheNineThemesInMenuOrderWithExactStoredNames)
{
    const struct
    {
        const char* name;
        const char* stored;
        AppBrightness brightness;
    } expected[] = {
        {"Vibing", "vibing", AppBrightness::light},
        {"Pineaple", "pineaple", AppBrightness::light},
        {"Lumen", "lumen", AppBrightness::light},
        {"Prism", "prism", AppBrightness::light},
        {"Poenari", "poenari", AppBrightness::dark},
        {"Neon", "neon", AppBrightness::dark},
        {"Aurelian", "aurelian", AppBrightness::dark},
        {"Amethyst", "amethyst", AppBrightness::dark},
        {"Aurora", "aurora", AppBrightness::dark},
    };
    const auto& all = AppThemeCatalog::all();
    // A theme added or removed in the catalog fails here until the table is updated to match.
    ASSERT_EQ(all.size(), std::size(expected));
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->name, QLatin1StringView(expected[i].name));
        EXPECT_EQ(toStorageName(all[i]->id), QLatin1StringView(expected[i].stored));
        EXPECT_EQ(all[i]->theme.brightness, expected[i].brightness) << expected[i].name;
        // Parsing each stored name must give back the same id, so saved choices survive a reload.
        EXPECT_EQ(AppThemeCatalog::parse(QLatin1StringView(expected[i].stored)), all[i]->id);
        // `of` must return the very object `all()` lists, not an equal copy, so each theme has one
        // definition.
        EXPECT_EQ(&AppThemeCatalog::of(all[i]->id), all[i]);
    }
}

// Parsing is exact: case, leading or trailing spaces, empty text, the display name and near
// spellings all give no theme.
TEST(AppThemeCatalog, ParsesOnlyTheExactStoredName)
{
    for (const char* text : {"Neon", " neon", "neon ", "", "pineapple", "NEON"})
        EXPECT_EQ(AppThemeCatalog::parse(QString::fromLatin1(text)), std::nullopt) << text;
}

TEST(AppThemeBuilding, ReplacesTheSeededRolesWithThePalette)
{
    const AppThemeData& vibing = theme(AppThemeId::vibing);
    // Each role below comes straight from Vibing's palette, overriding whatever the seed colour
    // would have generated.
    const MaterialColorScheme& s = vibing.colorScheme;
    EXPECT_EQ(s.primary, 0xFF0B5FFFu);
    EXPECT_EQ(s.surface, 0xFFFFFFFFu);
    EXPECT_EQ(s.surfaceContainerLowest, 0xFFFFFFFFu);
    EXPECT_EQ(s.surfaceContainerLow, 0xFFF7F9FCu);
    EXPECT_EQ(s.surfaceContainer, 0xFFF4F6F8u);
    EXPECT_EQ(s.surfaceContainerHighest, 0xFFF4F6F8u);
    EXPECT_EQ(s.surfaceDim, 0xFFF0F2F5u);
    EXPECT_EQ(s.outline, 0xFFD9DEE5u);
    EXPECT_EQ(s.onSurfaceVariant, 0xFF5D6774u);
    EXPECT_EQ(s.inverseSurface, 0xF2111A2Bu);
    EXPECT_EQ(s.scrim, 0x70000000u);
    EXPECT_EQ(s.surfaceTint, 0x00000000u);
    EXPECT_EQ(vibing.scaffoldBackground, 0xFFF0F2F5u);
    EXPECT_EQ(vibing.dividerColor, 0xFFD9DEE5u);
    EXPECT_EQ(vibing.hintColor, 0xFF5D6774u);
    // Roles the palette leaves alone come from the seed: white text on a strong primary.
    EXPECT_EQ(s.onPrimary, 0xFFFFFFFFu);
    // Only checks that the seed filled the error role; its exact value is left to the seed
    // generator.
    EXPECT_NE(s.error, 0u);
}

// Each expected colour keeps the same RGB and changes only in alpha, so these tints are derived
// from one blue when the theme is built rather than written out separately.
TEST(AppThemeBuilding, TintsPineapleFromItsBlueAtBuildTime)
{
    const AppThemeData& pineaple = theme(AppThemeId::pineaple);
    EXPECT_EQ(pineaple.colorScheme.primaryContainer, 0x1A007AFFu);
    EXPECT_EQ(pineaple.colorScheme.secondaryContainer, 0x0F007AFFu);
    EXPECT_EQ(pineaple.tokens->activeFilterBorder, 0x2E007AFFu);
    EXPECT_EQ(pineaple.tokens->snippetButtonHoverBackground, 0x24007AFFu);
    EXPECT_EQ(pineaple.tokens->snippetButtonActiveBorder, 0x47007AFFu);
    EXPECT_EQ(pineaple.tokens->accentGlowColor, 0x0F007AFFu);
}

TEST(AppThemeBuilding, DarkThemesDifferOnlyByTheirAccentPack)
{
    // Neon is the reference: the other four dark themes must match it in every base colour checked
    // and differ only in the accent-driven roles.
    const AppThemeData& neon = theme(AppThemeId::neon);
    for (const AppThemeId id :
         {AppThemeId::poenari, AppThemeId::aurelian, AppThemeId::amethyst, AppThemeId::aurora}) {
        const AppThemeData& other = theme(id);
        EXPECT_EQ(other.scaffoldBackground, neon.scaffoldBackground);
        EXPECT_EQ(other.colorScheme.surface, neon.colorScheme.surface);
        EXPECT_EQ(other.colorScheme.outline, neon.colorScheme.outline);
        EXPECT_EQ(other.colorScheme.onSurface, neon.colorScheme.onSurface);
        EXPECT_EQ(other.colorScheme.scrim, neon.colorScheme.scrim);
        EXPECT_EQ(other.notesCard, neon.notesCard);
        EXPECT_EQ(other.tokens->drawerGradientTop, neon.tokens->drawerGradientTop);
        EXPECT_EQ(other.tokens->primaryGlow, neon.tokens->primaryGlow);
        EXPECT_NE(other.colorScheme.primary, neon.colorScheme.primary);
        EXPECT_NE(other.colorScheme.primaryContainer, neon.colorScheme.primaryContainer);
        EXPECT_NE(other.notificationBarBackground, neon.notificationBarBackground);
    }
    // Aurora's accent pack in full. Its primary container is the same colour as its strong
    // selection surface, and the notification text uses the active-filter foreground.
    const AppThemeData& aurora = theme(AppThemeId::aurora);
    EXPECT_EQ(aurora.colorScheme.primary, 0xFF56D6E3u);
    EXPECT_EQ(aurora.colorScheme.primaryContainer, 0xFF14353Bu);
    EXPECT_EQ(aurora.tokens->strongSelectionSurface, 0xFF14353Bu);
    EXPECT_EQ(aurora.tokens->subtleSelectionSurface, 0xFF162A30u);
    EXPECT_EQ(aurora.tokens->activeFilterForeground, 0xFFA9F5FFu);
    EXPECT_EQ(aurora.tokens->activeFilterBorder, 0xFF2F7681u);
    EXPECT_EQ(aurora.tokens->snippetButtonActiveBorder, 0xFF46AABAu);
    EXPECT_EQ(aurora.tokens->accentGlowColor, 0x2434C3D4u);
    EXPECT_EQ(aurora.notificationBarForeground, 0xFFA9F5FFu);
    EXPECT_EQ(aurora.notificationBarBackground, 0xFF16363Du);
}

// Every theme carries its own overlay tint and panel opacity. The four light themes each have
// their own top and bottom tints. The dark themes share the top tint and the 0.84 opacity and
// differ only in the bottom tint.
TEST(AppThemeBuilding, CarriesEachThemesBackgroundTint)
{
    const struct
    {
        AppThemeId id;
        // Overlay colours at the top and bottom of the picture, in ARGB.
        quint32 top, bottom;
        double opacity;
    } cases[] = {
        {AppThemeId::vibing, 0x1AFFFFFF, 0x0DF0F3F8, 0.88},
        {AppThemeId::pineaple, 0x16FFFFFF, 0x10EDF2FF, 0.9},
        {AppThemeId::lumen, 0x14FFFFFF, 0x10F2F4F7, 0.9},
        {AppThemeId::prism, 0x18FFFFFF, 0x12F4EDF9, 0.89},
        {AppThemeId::poenari, 0x8A0D1016, 0x9930141C, 0.84},
        {AppThemeId::neon, 0x8A0D1016, 0x991C2B44, 0.84},
        {AppThemeId::aurelian, 0x8A0D1016, 0x99352815, 0.84},
        {AppThemeId::amethyst, 0x8A0D1016, 0x992B2247, 0.84},
        {AppThemeId::aurora, 0x8A0D1016, 0x9916363D, 0.84},
    };
    for (const auto& c : cases) {
        const AppBackgroundTheme& background = *theme(c.id).background;
        EXPECT_EQ(background.overlayTopColor, c.top) << toStorageName(c.id).toStdString();
        EXPECT_EQ(background.overlayBottomColor, c.bottom) << toStorageName(c.id).toStdString();
        EXPECT_EQ(background.panelOpacity, c.opacity);
        // Every catalog theme also carries the same default picture and alignment until the user
        // picks another.
        EXPECT_EQ(background.imageAlignment, QPointF(-1, -1));
        EXPECT_EQ(background.imageAssetPath,
                  QStringLiteral("assets/images/theme_backgrounds/vibing_light_wallpaper.jpg"));
    }
}

// Prism's type scale overrides only some fields of each style. The fields it leaves out must keep
// the standard scale's values, and every style takes the theme's text colour.
TEST(AppThemeBuilding, AppliesTheTypeScaleInTheTextColour)
{
    const AppTextTheme& text = theme(AppThemeId::prism).textTheme;
    EXPECT_EQ(text.titleLarge.size, 19);
    EXPECT_EQ(text.titleLarge.weight, 700);
    EXPECT_EQ(text.titleLarge.letterSpacing, -0.3);
    EXPECT_EQ(text.titleLarge.height, AppTextTheme::standard().titleLarge.height);
    EXPECT_EQ(text.bodySmall.size, 11.5);
    EXPECT_EQ(text.bodySmall.height, 1.35);
    EXPECT_EQ(text.bodySmall.weight, AppTextTheme::standard().bodySmall.weight);
    EXPECT_EQ(text.labelSmall.letterSpacing, 0.1);
    EXPECT_EQ(text.labelMedium.letterSpacing, AppTextTheme::standard().labelMedium.letterSpacing);
    EXPECT_EQ(text.displayLarge.size, AppTextTheme::standard().displayLarge.size);
    EXPECT_EQ(text.displayLarge.color, 0xFF1C1B1Fu);
    EXPECT_EQ(text.labelSmall.color, 0xFF1C1B1Fu);
}

} // namespace
} // namespace vellora
