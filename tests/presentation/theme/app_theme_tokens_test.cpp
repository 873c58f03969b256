/*
 * Checks the token access helpers, the shape helpers and theme blending. The access helpers read a
 * theme's optional extensions and fall back to Vibing's values or to defaults when a theme has
 * none. `AppThemeData::lerp` must land exactly on either end, blend every colour and number in
 * between, flip discrete values at the midpoint and keep an extension that only one side has. The
 * table-driven tests walk the member-pointer arrays of token, notes-card and scheme colours, so a
 * field left out of a `lerp` fails by its index.
 */
#include "presentation/theme/app_theme.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/theme/argb_color.h"
#include "presentation/theme/material_color.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

// The two possible search attention glows, written out as expected values.
constexpr AppGradientGlowTokens kWarmGlow{0xFFF6B23A, 0xFFEA6846, 0x40EA6846};
constexpr AppGradientGlowTokens kCoolGlow{0xFF33C6BC, 0xFF1687A7, 0x3A1687A7};

// A default theme that sets only the primary, so the glow choice can be tested on chosen hues
// alone.
AppThemeData bareThemeWithPrimary(quint32 primary)
{
    AppThemeData theme;
    theme.colorScheme.primary = primary;
    return theme;
}

// A theme with no extensions reads Vibing's tokens and notes card, the fixed strong selection
// colour and the default background at full opacity.
TEST(AppThemeTokenAccess, ThemeWithoutExtensionsReadsVibingValues)
{
    const AppThemeData bare;
    EXPECT_EQ(appThemeTokens(bare), *AppThemeCatalog::of(AppThemeId::vibing).theme.tokens);
    EXPECT_EQ(conversationNotesCardTheme(bare),
              *AppThemeCatalog::of(AppThemeId::vibing).theme.notesCard);
    EXPECT_EQ(appStrongSelectionSurface(bare), 0xFFEAF2FFu);
    EXPECT_EQ(appBackgroundTheme(bare), AppBackgroundTheme::defaults());
    EXPECT_EQ(appBackgroundTheme(bare).panelOpacity, 1.0);
}

TEST(AppThemeTokenAccess, ReadsTheActiveThemesTokens)
{
    const AppThemeData& lumen = AppThemeCatalog::of(AppThemeId::lumen).theme;
    EXPECT_EQ(appSubtleSelectionSurface(lumen), 0xFFF5F8FBu);
    EXPECT_EQ(appSurfaceCardOutlineColor(lumen), 0xFFE0E0E0u);
    EXPECT_EQ(appAccentGradientGlow(lumen),
              (AppGradientGlowTokens{0xFF0F6CBD, 0xFF0F6CBD, 0x120F6CBD}));
    EXPECT_EQ(appNeutralGradientGlow(lumen),
              (AppGradientGlowTokens{0xFF7B8590, 0xFFADB5BF, 0x167B8590}));
    EXPECT_EQ(conversationNotesCardTheme(lumen).bodyTextColor, 0xFF1F2937u);
    const AppThemeData& prism = AppThemeCatalog::of(AppThemeId::prism).theme;
    EXPECT_EQ(prism.tokens->activeFilterForeground, 0xFF21005Du);
    EXPECT_EQ(prism.tokens->filePreviewLabelColor, 0xFF49454Fu);
    EXPECT_EQ(prism.tokens->neutralGlowColor, 0x147A7580u);
}

TEST(AppThemeTokenAccess, SearchAttentionGlowContrastsWithThePrimary)
{
    const struct
    {
        AppThemeId id;
        bool warm;
    } themes[] = {
        {AppThemeId::vibing, true},    {AppThemeId::pineaple, true}, {AppThemeId::lumen, true},
        {AppThemeId::prism, true},     {AppThemeId::poenari, false}, {AppThemeId::neon, true},
        {AppThemeId::aurelian, false}, {AppThemeId::amethyst, true}, {AppThemeId::aurora, true},
    };
    // The glow is chosen from the primary's hue, so poenari and aurelian get the cool glow while
    // the other seven themes get the warm one.
    for (const auto& t : themes) {
        EXPECT_EQ(appSearchAttentionGradientGlow(AppThemeCatalog::of(t.id).theme),
                  t.warm ? kWarmGlow : kCoolGlow)
            << toStorageName(t.id).toStdString();
    }
    // Hues 106° and 286° lie equally far from 28° and 184°: the tie goes to the warm glow.
    ASSERT_DOUBLE_EQ(argb::toHsl(0xFF72A064).hue, 106.0);
    ASSERT_DOUBLE_EQ(argb::toHsl(0xFF9264A0).hue, 286.0);
    EXPECT_EQ(appSearchAttentionGradientGlow(bareThemeWithPrimary(0xFF72A064)), kWarmGlow);
    EXPECT_EQ(appSearchAttentionGradientGlow(bareThemeWithPrimary(0xFF9264A0)), kWarmGlow);
}

TEST(AppThemeTokenAccess, ShadowsResolveAgainstThePrimary)
{
    const AppThemeData& neon = AppThemeCatalog::of(AppThemeId::neon).theme;
    const auto hover = appPrimaryHoverShadows(neon);
    ASSERT_EQ(hover.size(), 1u);
    // The hover shadow is Neon's primary with its alpha set to the fraction 0.12.
    EXPECT_EQ(hover[0].color, argb::withAlphaFraction(0xFF8BAEFF, 0.12));
    EXPECT_EQ(hover[0].blurRadius, 18);
    EXPECT_EQ(hover[0].spreadRadius, 0.25);
    EXPECT_EQ(hover[0].offset, QPointF(0, 8));
    EXPECT_EQ(appPrimaryDropShadows(neon)[0].offset, QPointF(0, 14));
    EXPECT_EQ(appPrimarySelectedShadows(AppThemeCatalog::of(AppThemeId::vibing).theme)[0].color,
              0x140B5FFFu);
    const auto panel = appPanelShadows(AppThemeCatalog::of(AppThemeId::vibing).theme);
    ASSERT_EQ(panel.size(), 1u);
    EXPECT_EQ(panel[0].color, 0x120E1628u);
    EXPECT_EQ(panel[0].blurRadius, 22);
    // Neon defines no neutral surface shadow, so the list is empty, not a transparent entry.
    EXPECT_TRUE(appNeutralSurfaceShadows(neon).empty());
}

TEST(AppThemeTokenAccess, InteractiveOutlineBlendsTowardTheAccent)
{
    const AppThemeData& vibing = AppThemeCatalog::of(AppThemeId::vibing).theme;
    // 0 gives the plain outline and 1 gives the accent; the optional third argument replaces the
    // accent as the end colour.
    EXPECT_EQ(appInteractiveSurfaceOutlineColor(vibing, 0), 0xFFD9DEE5u);
    EXPECT_EQ(appInteractiveSurfaceOutlineColor(vibing, 1), 0xFF0B5FFFu);
    EXPECT_EQ(appInteractiveSurfaceOutlineColor(vibing, 1, 0xFFDC2626u), 0xFFDC2626u);
}

TEST(AppShapes, ExplicitWidthWinsOverFocus)
{
    // An unfocused border is 1.0 wide and a focused one is 1.25. An explicit width is used as
    // given, whether focused or not.
    EXPECT_EQ(appBorderSide(0xFF000000).width, 1.0);
    EXPECT_EQ(appBorderSide(0xFF000000, true).width, 1.25);
    EXPECT_EQ(appBorderSide(0xFF000000, true, 2.0).width, 2.0);
    EXPECT_EQ(appBorderSide(0xFF000000, false, 0.5).width, 0.5);
}

TEST(AppThemeInterpolation, BlendsEveryTokenBetweenTwoThemes)
{
    const AppThemeData& vibing = AppThemeCatalog::of(AppThemeId::vibing).theme;
    const AppThemeData& neon = AppThemeCatalog::of(AppThemeId::neon).theme;
    EXPECT_EQ(AppThemeData::lerp(vibing, neon, 0.0), vibing);
    EXPECT_EQ(AppThemeData::lerp(vibing, neon, 1.0), neon);

    const AppThemeData middle = AppThemeData::lerp(vibing, neon, 0.5);
    EXPECT_EQ(middle.tokens->drawerGradientTop, argb::lerp(0xFFF8FBFFu, 0xFF121720u, 0.5));
    EXPECT_EQ(middle.tokens->accentGlowColor, argb::lerp(0x220B5FFFu, 0x208BAEFFu, 0.5));
    EXPECT_EQ(middle.notesCard->cardBorder, argb::lerp(0x00000000u, 0xFF2F3949u, 0.5));
    EXPECT_EQ(middle.colorScheme.primary, argb::lerp(0xFF0B5FFFu, 0xFF8BAEFFu, 0.5));
    // Numeric tokens blend as well as colours, halfway between the two themes' shadow values.
    EXPECT_DOUBLE_EQ(middle.tokens->primaryGlow.drop.blurRadius, 25.0);
    EXPECT_DOUBLE_EQ(middle.tokens->primaryGlow.drop.offset.y(), 11.5);
    EXPECT_DOUBLE_EQ(middle.background->panelOpacity, 0.86);
    // Brightness cannot blend, so it flips to the target at t = 0.5, just as the background
    // picture does.
    EXPECT_EQ(middle.brightness, AppBrightness::dark);
    EXPECT_EQ(AppThemeData::lerp(vibing, neon, 0.49).brightness, AppBrightness::light);

    // Every token moves monotonically: a quarter of the way is between the ends.
    const AppThemeData quarter = AppThemeData::lerp(vibing, neon, 0.25);
    // Red blends from 0xF4 (244) toward 0x10 (16): 244 − 228 × 0.25 = 187.
    EXPECT_EQ(argb::red(quarter.tokens->pageGradientTop),
              argb::roundHalfAway(0xF4 + (0x10 - 0xF4) * 0.25));
}

TEST(AppThemeInterpolation, KeepsAnExtensionOnlyOneSideHas)
{
    const AppThemeData& neon = AppThemeCatalog::of(AppThemeId::neon).theme;
    const AppThemeData bare;
    // The extension is kept as it is rather than blended against defaults, so a bare end does not
    // pull the tokens toward Vibing's.
    EXPECT_EQ(AppThemeData::lerp(neon, bare, 0.5).tokens, neon.tokens);
    EXPECT_EQ(AppThemeData::lerp(bare, neon, 0.5).notesCard, neon.notesCard);
}

TEST(AppThemeTables, EveryThemeSetsEveryTokenColour)
{
    // No token of any theme is fully transparent black, so a zero is a value left out.
    for (const VelloraThemeDefinition* definition : AppThemeCatalog::all()) {
        SCOPED_TRACE(definition->name.toStdString());
        ASSERT_TRUE(definition->theme.tokens);
        // `appThemeTokenColors` lists member pointers to every colour token; the failure message
        // gives the index of the zero one.
        for (std::size_t i = 0; i < appThemeTokenColors.size(); ++i)
            EXPECT_NE((*definition->theme.tokens).*appThemeTokenColors[i], 0u) << "token " << i;
        // The glow's blur radius is the numeric field checked, because a zero there would mean the
        // glow was never set.
        EXPECT_NE(definition->theme.tokens->primaryGlow.drop.blurRadius, 0);
    }
}

// Two values of `T` whose colours all differ from each other and from the other value's.
template<typename T, std::size_t N>
std::pair<T, T> distinctColors(const std::array<quint32 T::*, N>& fields)
{
    // Fields missing from `fields` keep their default values in both ends.
    std::pair<T, T> ends;
    for (std::size_t i = 0; i < N; ++i) {
        // Index i gives 0x10203040 + i on one side and 0xF0E0D0C0 − i on the other. For i = 2 that
        // is 0x10203042 against 0xF0E0D0BE, so no two listed fields share a value.
        ends.first.*fields[i] = 0x10203040u + quint32(i);
        ends.second.*fields[i] = 0xF0E0D0C0u - quint32(i);
    }
    return ends;
}

template<typename T, std::size_t N>
void expectEndsInEveryField(const std::array<quint32 T::*, N>& fields)
{
    // Since every field differs, a `lerp` that skips or swaps a field returns a wrong value at one
    // end and fails with that field's index.
    const auto [a, b] = distinctColors(fields);
    const T atStart = T::lerp(a, b, 0.0);
    const T atEnd = T::lerp(a, b, 1.0);
    for (std::size_t i = 0; i < N; ++i) {
        EXPECT_EQ(atStart.*fields[i], a.*fields[i]) << "field " << i;
        EXPECT_EQ(atEnd.*fields[i], b.*fields[i]) << "field " << i;
    }
}

TEST(AppThemeInterpolation, StartsAndEndsAtTheEndsInEveryField)
{
    // Covers the three colour tables separately: tokens, notes-card colours and scheme roles.
    expectEndsInEveryField(appThemeTokenColors);
    expectEndsInEveryField(conversationNotesCardColors);
    expectEndsInEveryField(materialColorRoles);

    // Whole themes, every pair: the blend leaves out nothing (an extension, a style, a glow, a
    // wallpaper value) and lands on the target exactly.
    for (const VelloraThemeDefinition* from : AppThemeCatalog::all()) {
        // All 81 ordered pairs, including each theme with itself, must reproduce the start at 0
        // and the target at 1 exactly.
        for (const VelloraThemeDefinition* to : AppThemeCatalog::all()) {
            SCOPED_TRACE(from->name.toStdString() + " to " + to->name.toStdString());
            EXPECT_EQ(AppThemeData::lerp(from->theme, to->theme, 0.0), from->theme);
            EXPECT_EQ(AppThemeData::lerp(from->theme, to->theme, 1.0), to->theme);
        }
    }
}

} // namespace
} // namespace vellora
