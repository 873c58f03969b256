/*
 * Builds nine themes as AppThemeData. The four light themes spell out a palette, tokens and
 * notes-card colours; the five dark themes pass an accent pack to buildDarkTheme, which fills one
 * shared dark palette, token set and notes card from it. Every path ends in buildTheme, which
 * generates a tonal-spot scheme from the palette's primary, overwrites most of its roles with
 * palette colours and copies the remaining inputs into the theme. vibingTokens and vibingNotesCard
 * are exposed and return references to statics built on first call.
 */
#include "presentation/theme/app_theme.h"

#include "presentation/theme/argb_color.h"

namespace vellora::AppTheme {
namespace {

// The colours a theme is built from. The palette and the accent pack are filled with designated
// initialisers and have no defaults, so a table that leaves a field out does not compile.
struct VisualPalette
{
    // Picks the dark or light generated scheme and is copied to the theme unchanged.
    AppBrightness brightness;
    // scaffoldBackground also becomes the scheme's surfaceDim; surface fills surface,
    // surfaceContainerLowest, surfaceBright and the theme's canvasColor; surfaceContainer fills
    // the container, high and highest roles alike.
    quint32 scaffoldBackground, surface, surfaceContainer, surfaceContainerLow;
    // outline also becomes the theme's dividerColor.
    quint32 outline, outlineVariant;
    // primary both seeds the generated scheme and replaces its primary role.
    quint32 primary, primaryContainer, secondaryContainer;
    // onSurface also colours the text theme; onSurfaceVariant doubles as the hint colour.
    quint32 onSurface, onSurfaceVariant;
    quint32 inverseSurface, onInverseSurface, shadow, scrim;
    // All four light themes repeat their inverse surface pair here, while the dark palette takes
    // the pack's highlight colours instead.
    quint32 notificationBarBackground, notificationBarForeground;
};

// The fifteen colours that tell one dark theme from another.
struct DarkThemeAccentPack
{
    // strongSelection and subtleSelection serve both as the scheme's primary and secondary
    // containers and as the selection tokens; highlightBackground and highlightForeground colour
    // the notification bar and the active filter, and highlightBackground also tints the foot of
    // the page background.
    quint32 primary, strongSelection, subtleSelection, highlightForeground, highlightBackground,
        highlightBorder, snippetButtonBackground, snippetButtonHoverBackground,
        snippetButtonPressedBackground, snippetButtonForeground, snippetButtonBorder,
        snippetButtonActiveBorder, gradientStart, gradientEnd, glow;
};

// Opaque base of every Pineaple tint below.
constexpr quint32 kPineapleBlue = 0xFF007AFF;

// Each tint is this blue passed through argb::withAlphaFraction with the given fraction; Pineaple
// uses fractions from 0.06 for subtle selection through 0.10, 0.14 and 0.18 up to 0.28 for the
// active snippet border.
quint32 pineapleTint(double alpha)
{
    return argb::withAlphaFraction(kPineapleBlue, alpha);
}

// Every glow sits straight below its control: only a vertical offset is given, after opacity, blur
// and spread in that order.
AppGlowShadow glow(double opacity, double blur, double spread, double dy)
{
    return {opacity, blur, spread, QPointF(0, dy)};
}

// Three glows, each more opaque, blurrier and lower than the one before; the opacities are byte
// fractions, from 14/255, about 0.055, up to 24/255, about 0.094.
AppPrimaryGlowTokens vibingGlow()
{
    return {glow(14.0 / 255.0, 15, 0, 7), glow(20.0 / 255.0, 18, 0, 8),
            glow(24.0 / 255.0, 20, 0, 9)};
}

AppPrimaryGlowTokens lightGlow()
{
    return {glow(0.035, 12, 0, 4), glow(0.045, 14, 0, 5), glow(0.055, 16, 0, 6)};
}

// Used by all five dark themes; stronger than the light glows, from 0.12 to 0.2 opacity, and the
// only ones with spread.
AppPrimaryGlowTokens darkGlow()
{
    return {glow(0.12, 18, 0.25, 8), glow(0.18, 22, 0.4, 10), glow(0.2, 30, 0.5, 14)};
}

// The picture path is the same for every theme; only the two gradient colours and the panel
// opacity vary, 0.84 for the dark themes and 0.88 to 0.9 for the light ones.
AppBackgroundTheme backgroundTheme(quint32 top, quint32 bottom, double panelOpacity)
{
    // The theme's own picture is Soft Waves; the application replaces it by the selection.
    return {QStringLiteral("assets/images/theme_backgrounds/vibing_light_wallpaper.jpg"),
            QPointF(-1, -1), top, bottom, panelOpacity};
}

AppThemeData buildTheme(const AppBackgroundTheme& background,
                        const ConversationNotesCardTheme& notesCard, const VisualPalette& p,
                        const AppThemeTokens& tokens)
{
    const bool dark = p.brightness == AppBrightness::dark;
    // Roles not assigned below keep their generated values; every assigned role comes from the
    // palette, so one palette field can change several roles at once.
    MaterialColorScheme scheme = tonalSpotScheme(p.primary, dark);
    scheme.primary = p.primary;
    scheme.surface = p.surface;
    scheme.outline = p.outline;
    scheme.outlineVariant = p.outlineVariant;
    // Five container levels collapse to three colours: lowest equals surface, and high and highest
    // equal surfaceContainer, so controls reading different levels can end up the same colour.
    scheme.surfaceContainerLowest = p.surface;
    scheme.surfaceContainerLow = p.surfaceContainerLow;
    scheme.surfaceContainer = p.surfaceContainer;
    scheme.surfaceContainerHigh = p.surfaceContainer;
    scheme.surfaceContainerHighest = p.surfaceContainer;
    scheme.surfaceBright = p.surface;
    scheme.surfaceDim = p.scaffoldBackground;
    scheme.onSurface = p.onSurface;
    scheme.onSurfaceVariant = p.onSurfaceVariant;
    scheme.primaryContainer = p.primaryContainer;
    scheme.secondaryContainer = p.secondaryContainer;
    scheme.inverseSurface = p.inverseSurface;
    scheme.onInverseSurface = p.onInverseSurface;
    scheme.shadow = p.shadow;
    scheme.scrim = p.scrim;
    // The tint is set to an alpha-zero colour rather than kept from the generated scheme.
    scheme.surfaceTint = 0x00000000;

    AppThemeData theme;
    theme.brightness = p.brightness;
    theme.colorScheme = scheme;
    theme.scaffoldBackground = p.scaffoldBackground;
    theme.canvasColor = p.surface;
    theme.dividerColor = p.outline;
    theme.hintColor = p.onSurfaceVariant;
    theme.notificationBarBackground = p.notificationBarBackground;
    theme.notificationBarForeground = p.notificationBarForeground;
    // Text styles take the palette's onSurface, so the type scale follows each theme's text
    // colour.
    theme.textTheme = buildAppTextTheme(p.onSurface);
    // Tokens, notes card and background are copied into the returned theme by assignment, also
    // when the caller passed a reference to a static.
    theme.tokens = tokens;
    theme.notesCard = notesCard;
    theme.background = background;
    return theme;
}

// The five dark themes share one foundation; the accent pack puts in what differs.
VisualPalette resolveDarkPalette(const DarkThemeAccentPack& pack)
{
    return {
        .brightness = AppBrightness::dark,
        .scaffoldBackground = 0xFF0D1016,
        .surface = 0xFF171C24,
        .surfaceContainer = 0xFF202733,
        .surfaceContainerLow = 0xFF1B212B,
        .outline = 0xFF2F3949,
        .outlineVariant = 0xFF3A4657,
        .primary = pack.primary,
        .primaryContainer = pack.strongSelection,
        .secondaryContainer = pack.subtleSelection,
        .onSurface = 0xFFD8DEE9,
        .onSurfaceVariant = 0xFF98A3B4,
        .inverseSurface = 0xFFF2E6EA,
        .onInverseSurface = 0xFF211519,
        .shadow = 0xFF000000,
        .scrim = 0xAA000000,
        .notificationBarBackground = pack.highlightBackground,
        .notificationBarForeground = pack.highlightForeground,
    };
}

// The pack fills the selection, active filter, snippet button and accent gradient and glow tokens;
// the rest are fixed, surfaceCardOutlineColor repeats the dark palette's outline value, and every
// dark theme gets darkGlow.
AppThemeTokens resolveDarkTokens(const DarkThemeAccentPack& pack)
{
    return {
        .drawerGradientTop = 0xFF121720,
        .drawerGradientBottom = 0xFF0E131B,
        .pageGradientTop = 0xFF10141C,
        .pageGradientBottom = 0xFF181D27,
        .overlayScrimColor = 0x8A000000,
        .mediaPreviewBackground = 0xFF05070C,
        .strongSelectionSurface = pack.strongSelection,
        .subtleSelectionSurface = pack.subtleSelection,
        .activeFilterForeground = pack.highlightForeground,
        .activeFilterBackground = pack.highlightBackground,
        .activeFilterBorder = pack.highlightBorder,
        .snippetButtonBackground = pack.snippetButtonBackground,
        .snippetButtonHoverBackground = pack.snippetButtonHoverBackground,
        .snippetButtonPressedBackground = pack.snippetButtonPressedBackground,
        .snippetButtonForeground = pack.snippetButtonForeground,
        .snippetButtonBorder = pack.snippetButtonBorder,
        .snippetButtonActiveBorder = pack.snippetButtonActiveBorder,
        .attachmentOverflowTileBackground = 0xFF222933,
        .attachmentThumbnailBackground = 0xFF242C36,
        .attachmentTileBorder = 0xFF364153,
        .surfaceCardOutlineColor = 0xFF2F3949,
        .heroCardOutlineColor = 0xFF364256,
        .editorPanelOutlineColor = 0xFF3A475B,
        .accentGradientStart = pack.gradientStart,
        .accentGradientEnd = pack.gradientEnd,
        .accentGlowColor = pack.glow,
        .neutralGradientStart = 0xFF4B5666,
        .neutralGradientEnd = 0xFF7B879A,
        .neutralGlowColor = 0x334B5666,
        .filePreviewGradientStart = 0xFF243248,
        .filePreviewGradientEnd = 0xFF3B2438,
        .filePreviewLabelColor = 0xFFD8DEE9,
        .primaryGlow = darkGlow(),
    };
}

// Built once on first call and shared by all five dark themes; buildTheme copies it into each
// theme.
const ConversationNotesCardTheme& darkNotesCard()
{
    static const ConversationNotesCardTheme card{
        .cardBackground = 0xFF171C24,
        .cardBorder = 0xFF2F3949,
        .cardShadow = 0x33000000,
        .iconBadgeBackground = 0xFF232C39,
        .iconColor = 0xFFC7D0DF,
        .titleColor = 0xFFD8DEE9,
        .bodyBackground = 0xFF11161E,
        .bodyBorder = 0xFF2E3948,
        .accentBarColor = 0xFF6C7789,
        .bodyTextColor = 0xFFD7DEE9,
    };
    return card;
}

AppThemeData buildDarkTheme(const DarkThemeAccentPack& pack)
{
    // The dark page colour at alpha 0x8A above, the pack's highlight at alpha 0x99 below.
    const AppBackgroundTheme background = backgroundTheme(
        argb::withAlpha(0xFF0D1016, 0x8A), argb::withAlpha(pack.highlightBackground, 0x99), 0.84);
    return buildTheme(background, darkNotesCard(), resolveDarkPalette(pack),
                      resolveDarkTokens(pack));
}

} // namespace

// In all four light themes the selection surfaces repeat the palette's primaryContainer and
// secondaryContainer, and accentGradientStart repeats primary; change them together to keep
// selections consistent.
const AppThemeTokens& vibingTokens()
{
    static const AppThemeTokens tokens{
        .drawerGradientTop = 0xFFF8FBFF,
        .drawerGradientBottom = 0xFFFFFFFF,
        .pageGradientTop = 0xFFF4F8FF,
        .pageGradientBottom = 0xFFFCFDFE,
        .overlayScrimColor = 0x70000000,
        .mediaPreviewBackground = 0xFF08111D,
        .strongSelectionSurface = 0xFFEAF2FF,
        .subtleSelectionSurface = 0xFFF5F9FF,
        .activeFilterForeground = 0xFFAC5A62,
        .activeFilterBackground = 0xFFFFF1F1,
        .activeFilterBorder = 0xFFD79AA3,
        .snippetButtonBackground = 0xFFFFF1F1,
        .snippetButtonHoverBackground = 0xFFFFE5E7,
        .snippetButtonPressedBackground = 0xFFF8D8DC,
        .snippetButtonForeground = 0xFFAC5A62,
        .snippetButtonBorder = 0xFFE4B9BE,
        .snippetButtonActiveBorder = 0xFFD79AA3,
        .attachmentOverflowTileBackground = 0xFFF3F6FA,
        .attachmentThumbnailBackground = 0xFFF6F8FC,
        .attachmentTileBorder = 0xFFE1E6EF,
        .surfaceCardOutlineColor = 0xFFD9DEE5,
        .heroCardOutlineColor = 0xFFD6E3F6,
        .editorPanelOutlineColor = 0xFFDCE4EF,
        .accentGradientStart = 0xFF0B5FFF,
        .accentGradientEnd = 0xFF5B9DFF,
        .accentGlowColor = 0x220B5FFF,
        .neutralGradientStart = 0xFF7C8798,
        .neutralGradientEnd = 0xFFA4ACBA,
        .neutralGlowColor = 0x227C8798,
        .filePreviewGradientStart = 0xFFEAF1FF,
        .filePreviewGradientEnd = 0xFFF6EEFF,
        .filePreviewLabelColor = 0xFF3B4A6B,
        .primaryGlow = vibingGlow(),
    };
    return tokens;
}

// The border has alpha zero, so only cardShadow sets the card apart; Pineaple does the reverse,
// with a visible border and an alpha-zero shadow.
const ConversationNotesCardTheme& vibingNotesCard()
{
    static const ConversationNotesCardTheme card{
        .cardBackground = 0xFFFFFFFF,
        .cardBorder = 0x00000000,
        .cardShadow = 0x100E1628,
        .iconBadgeBackground = 0xFFE7ECF2,
        .iconColor = 0xFF556274,
        .titleColor = 0xFF273243,
        .bodyBackground = 0xFFFDFDFE,
        .bodyBorder = 0xFFE5EAF0,
        .accentBarColor = 0xFFB5BFCC,
        .bodyTextColor = 0xFF334154,
    };
    return card;
}

// The only theme whose tokens and notes card come through the exposed vibingTokens and
// vibingNotesCard rather than being built inline.
AppThemeData buildVibing()
{
    const VisualPalette palette{
        .brightness = AppBrightness::light,
        .scaffoldBackground = 0xFFF0F2F5,
        .surface = 0xFFFFFFFF,
        .surfaceContainer = 0xFFF4F6F8,
        .surfaceContainerLow = 0xFFF7F9FC,
        .outline = 0xFFD9DEE5,
        .outlineVariant = 0xFFE1E6EF,
        .primary = 0xFF0B5FFF,
        .primaryContainer = 0xFFEAF2FF,
        .secondaryContainer = 0xFFF5F9FF,
        .onSurface = 0xFF12161C,
        .onSurfaceVariant = 0xFF5D6774,
        .inverseSurface = 0xF2111A2B,
        .onInverseSurface = 0xFFFFFFFF,
        .shadow = 0xFF0E1628,
        .scrim = 0x70000000,
        .notificationBarBackground = 0xF2111A2B,
        .notificationBarForeground = 0xFFFFFFFF,
    };
    return buildTheme(backgroundTheme(0x1AFFFFFF, 0x0DF0F3F8, 0.88), vibingNotesCard(), palette,
                      vibingTokens());
}

// Several Pineaple colours carry partial alpha, among them outline, onSurfaceVariant and the
// notes-card borders, so they show through to whatever they are drawn over.
AppThemeData buildPineaple()
{
    const VisualPalette palette{
        .brightness = AppBrightness::light,
        .scaffoldBackground = 0xFFF2F2F7,
        .surface = 0xFFFFFFFF,
        .surfaceContainer = 0xFFF2F2F7,
        .surfaceContainerLow = 0xFFFFFFFF,
        .outline = 0x493C3C43,
        .outlineVariant = 0xFFC6C6C8,
        .primary = kPineapleBlue,
        .primaryContainer = pineapleTint(0.10),
        .secondaryContainer = pineapleTint(0.06),
        .onSurface = 0xFF000000,
        .onSurfaceVariant = 0x993C3C43,
        .inverseSurface = 0xF21C1C1E,
        .onInverseSurface = 0xFFFFFFFF,
        .shadow = 0xFF000000,
        .scrim = 0x52000000,
        .notificationBarBackground = 0xF21C1C1E,
        .notificationBarForeground = 0xFFFFFFFF,
    };
    // All four page and drawer gradient ends are one colour, and accentGradientStart equals
    // accentGradientEnd, so these gradients paint flat.
    const AppThemeTokens tokens{
        .drawerGradientTop = 0xFFF2F2F7,
        .drawerGradientBottom = 0xFFF2F2F7,
        .pageGradientTop = 0xFFF2F2F7,
        .pageGradientBottom = 0xFFF2F2F7,
        .overlayScrimColor = 0x52000000,
        .mediaPreviewBackground = 0xFF08111D,
        .strongSelectionSurface = pineapleTint(0.10),
        .subtleSelectionSurface = pineapleTint(0.06),
        .activeFilterForeground = kPineapleBlue,
        .activeFilterBackground = pineapleTint(0.10),
        .activeFilterBorder = pineapleTint(0.18),
        .snippetButtonBackground = pineapleTint(0.10),
        .snippetButtonHoverBackground = pineapleTint(0.14),
        .snippetButtonPressedBackground = pineapleTint(0.18),
        .snippetButtonForeground = kPineapleBlue,
        .snippetButtonBorder = pineapleTint(0.16),
        .snippetButtonActiveBorder = pineapleTint(0.28),
        .attachmentOverflowTileBackground = 0xFFFFFFFF,
        .attachmentThumbnailBackground = 0xFFF2F2F7,
        .attachmentTileBorder = 0xFFC6C6C8,
        .surfaceCardOutlineColor = 0xFFD8D8DD,
        .heroCardOutlineColor = 0x493C3C43,
        .editorPanelOutlineColor = 0xFFC6C6C8,
        .accentGradientStart = kPineapleBlue,
        .accentGradientEnd = kPineapleBlue,
        .accentGlowColor = pineapleTint(0.06),
        .neutralGradientStart = 0xFFAEAEB2,
        .neutralGradientEnd = 0xFFC7C7CC,
        .neutralGlowColor = 0x493C3C43,
        .filePreviewGradientStart = 0xFFFFFFFF,
        .filePreviewGradientEnd = 0xFFF2F2F7,
        .filePreviewLabelColor = 0x993C3C43,
        .primaryGlow = lightGlow(),
    };
    const ConversationNotesCardTheme card{
        .cardBackground = 0xFFFFFFFF,
        .cardBorder = 0x493C3C43,
        .cardShadow = 0x00000000,
        .iconBadgeBackground = 0x28787880,
        .iconColor = 0x993C3C43,
        .titleColor = 0xFF000000,
        .bodyBackground = 0xFFF2F2F7,
        .bodyBorder = 0x493C3C43,
        .accentBarColor = 0xFFC6C6C8,
        .bodyTextColor = 0xFF000000,
    };
    return buildTheme(backgroundTheme(0x16FFFFFF, 0x10EDF2FF, 0.9), card, palette, tokens);
}

// As in Pineaple, the accent gradient has equal ends and paints flat, while the page and drawer
// gradients here do run between two colours.
AppThemeData buildLumen()
{
    const VisualPalette palette{
        .brightness = AppBrightness::light,
        .scaffoldBackground = 0xFFF6F6F6,
        .surface = 0xFFFFFFFF,
        .surfaceContainer = 0xFFFAFAFA,
        .surfaceContainerLow = 0xFFFDFDFD,
        .outline = 0xFFE0E0E0,
        .outlineVariant = 0xFFEAEAEA,
        .primary = 0xFF0F6CBD,
        .primaryContainer = 0xFFEAF3FC,
        .secondaryContainer = 0xFFF5F8FB,
        .onSurface = 0xFF1B1B1B,
        .onSurfaceVariant = 0xFF616161,
        .inverseSurface = 0xF2212121,
        .onInverseSurface = 0xFFFFFFFF,
        .shadow = 0xFF000000,
        .scrim = 0x52000000,
        .notificationBarBackground = 0xF2212121,
        .notificationBarForeground = 0xFFFFFFFF,
    };
    const AppThemeTokens tokens{
        .drawerGradientTop = 0xFFF9F9F9,
        .drawerGradientBottom = 0xFFF5F5F5,
        .pageGradientTop = 0xFFFAFAFA,
        .pageGradientBottom = 0xFFF5F5F5,
        .overlayScrimColor = 0x52000000,
        .mediaPreviewBackground = 0xFF08111D,
        .strongSelectionSurface = 0xFFEAF3FC,
        .subtleSelectionSurface = 0xFFF5F8FB,
        .activeFilterForeground = 0xFF0F6CBD,
        .activeFilterBackground = 0xFFEAF3FC,
        .activeFilterBorder = 0xFFBCD4EB,
        .snippetButtonBackground = 0xFFEEF5FB,
        .snippetButtonHoverBackground = 0xFFE7F2FB,
        .snippetButtonPressedBackground = 0xFFDDEDF9,
        .snippetButtonForeground = 0xFF0F6CBD,
        .snippetButtonBorder = 0xFFCBDEF0,
        .snippetButtonActiveBorder = 0xFF9FC3E4,
        .attachmentOverflowTileBackground = 0xFFFFFFFF,
        .attachmentThumbnailBackground = 0xFFF7F8FA,
        .attachmentTileBorder = 0xFFE3E6EA,
        .surfaceCardOutlineColor = 0xFFE0E0E0,
        .heroCardOutlineColor = 0xFFE3E6EA,
        .editorPanelOutlineColor = 0xFFE8EBEF,
        .accentGradientStart = 0xFF0F6CBD,
        .accentGradientEnd = 0xFF0F6CBD,
        .accentGlowColor = 0x120F6CBD,
        .neutralGradientStart = 0xFF7B8590,
        .neutralGradientEnd = 0xFFADB5BF,
        .neutralGlowColor = 0x167B8590,
        .filePreviewGradientStart = 0xFFFFFFFF,
        .filePreviewGradientEnd = 0xFFF4F6F8,
        .filePreviewLabelColor = 0xFF425466,
        .primaryGlow = lightGlow(),
    };
    const ConversationNotesCardTheme card{
        .cardBackground = 0xFFFFFFFF,
        .cardBorder = 0xFFE3E6EA,
        .cardShadow = 0x0F000000,
        .iconBadgeBackground = 0xFFF2F3F5,
        .iconColor = 0xFF616161,
        .titleColor = 0xFF1B1B1B,
        .bodyBackground = 0xFFFCFCFD,
        .bodyBorder = 0xFFE8EBEF,
        .accentBarColor = 0xFFC9CFD6,
        .bodyTextColor = 0xFF1F2937,
    };
    return buildTheme(backgroundTheme(0x14FFFFFF, 0x10F2F4F7, 0.9), card, palette, tokens);
}

AppThemeData buildPrism()
{
    const VisualPalette palette{
        .brightness = AppBrightness::light,
        .scaffoldBackground = 0xFFF7F2FA,
        .surface = 0xFFFFFBFE,
        .surfaceContainer = 0xFFF3EDF7,
        .surfaceContainerLow = 0xFFF7F2FA,
        .outline = 0xFFCAC4D0,
        .outlineVariant = 0xFFE7E0EC,
        .primary = 0xFF6750A4,
        .primaryContainer = 0xFFEADDFF,
        .secondaryContainer = 0xFFE8DEF8,
        .onSurface = 0xFF1C1B1F,
        .onSurfaceVariant = 0xFF49454F,
        .inverseSurface = 0xFF313033,
        .onInverseSurface = 0xFFF4EFF4,
        .shadow = 0xFF000000,
        .scrim = 0x52000000,
        .notificationBarBackground = 0xFF313033,
        .notificationBarForeground = 0xFFF4EFF4,
    };
    // The active filter border is primary itself rather than a lighter companion colour as in the
    // other light themes.
    const AppThemeTokens tokens{
        .drawerGradientTop = 0xFFFFFBFE,
        .drawerGradientBottom = 0xFFF7F2FA,
        .pageGradientTop = 0xFFFFFBFE,
        .pageGradientBottom = 0xFFF3EDF7,
        .overlayScrimColor = 0x52000000,
        .mediaPreviewBackground = 0xFF08111D,
        .strongSelectionSurface = 0xFFEADDFF,
        .subtleSelectionSurface = 0xFFE8DEF8,
        .activeFilterForeground = 0xFF21005D,
        .activeFilterBackground = 0xFFEADDFF,
        .activeFilterBorder = 0xFF6750A4,
        .snippetButtonBackground = 0xFFFFD8E4,
        .snippetButtonHoverBackground = 0xFFF7CCD9,
        .snippetButtonPressedBackground = 0xFFEFC0CE,
        .snippetButtonForeground = 0xFF31111D,
        .snippetButtonBorder = 0xFFD6B7C3,
        .snippetButtonActiveBorder = 0xFF7D5260,
        .attachmentOverflowTileBackground = 0xFFFFFBFE,
        .attachmentThumbnailBackground = 0xFFF7F2FA,
        .attachmentTileBorder = 0xFFCAC4D0,
        .surfaceCardOutlineColor = 0xFFD8D2DE,
        .heroCardOutlineColor = 0xFFCAC4D0,
        .editorPanelOutlineColor = 0xFFE7E0EC,
        .accentGradientStart = 0xFF6750A4,
        .accentGradientEnd = 0xFF7F67BE,
        .accentGlowColor = 0x146750A4,
        .neutralGradientStart = 0xFF7A7580,
        .neutralGradientEnd = 0xFFA9A2AE,
        .neutralGlowColor = 0x147A7580,
        .filePreviewGradientStart = 0xFFFFFBFE,
        .filePreviewGradientEnd = 0xFFF7F2FA,
        .filePreviewLabelColor = 0xFF49454F,
        .primaryGlow = lightGlow(),
    };
    const ConversationNotesCardTheme card{
        .cardBackground = 0xFFFFFBFE,
        .cardBorder = 0xFFCAC4D0,
        .cardShadow = 0x12000000,
        .iconBadgeBackground = 0xFFE8DEF8,
        .iconColor = 0xFF1D192B,
        .titleColor = 0xFF1C1B1F,
        .bodyBackground = 0xFFF7F2FA,
        .bodyBorder = 0xFFE7E0EC,
        .accentBarColor = 0xFF938F99,
        .bodyTextColor = 0xFF1C1B1F,
    };
    return buildTheme(backgroundTheme(0x18FFFFFF, 0x12F4EDF9, 0.89), card, palette, tokens);
}

// In every pack snippetButtonBackground repeats highlightBackground, snippetButtonForeground
// repeats highlightForeground, and glow is gradientStart at a low alpha; a new dark theme that
// keeps these pairs has its snippet button match its active filter.
AppThemeData buildPoenari()
{
    return buildDarkTheme({
        .primary = 0xFFC75C79,
        .strongSelection = 0xFF31151F,
        .subtleSelection = 0xFF241B22,
        .highlightForeground = 0xFFFFC0D0,
        .highlightBackground = 0xFF30141C,
        .highlightBorder = 0xFF6E3342,
        .snippetButtonBackground = 0xFF30141C,
        .snippetButtonHoverBackground = 0xFF3B1823,
        .snippetButtonPressedBackground = 0xFF451C29,
        .snippetButtonForeground = 0xFFFFC0D0,
        .snippetButtonBorder = 0xFF5A2A37,
        .snippetButtonActiveBorder = 0xFF804152,
        .gradientStart = 0xFFA63F5B,
        .gradientEnd = 0xFFD4738C,
        .glow = 0x33A63F5B,
    });
}

// Unlike the other packs, the gradient starts at primary itself and snippetButtonBorder repeats
// highlightBorder.
AppThemeData buildNeon()
{
    return buildDarkTheme({
        .primary = 0xFF8BAEFF,
        .strongSelection = 0xFF1E2C40,
        .subtleSelection = 0xFF1B2430,
        .highlightForeground = 0xFFA8C3FF,
        .highlightBackground = 0xFF1C2B44,
        .highlightBorder = 0xFF32507A,
        .snippetButtonBackground = 0xFF1C2B44,
        .snippetButtonHoverBackground = 0xFF22314A,
        .snippetButtonPressedBackground = 0xFF26375A,
        .snippetButtonForeground = 0xFFA8C3FF,
        .snippetButtonBorder = 0xFF32507A,
        .snippetButtonActiveBorder = 0xFF6288C8,
        .gradientStart = 0xFF8BAEFF,
        .gradientEnd = 0xFF5E82D8,
        .glow = 0x208BAEFF,
    });
}

AppThemeData buildAurelian()
{
    return buildDarkTheme({
        .primary = 0xFFD1A24D,
        .strongSelection = 0xFF332817,
        .subtleSelection = 0xFF2A2118,
        .highlightForeground = 0xFFF2D18F,
        .highlightBackground = 0xFF352815,
        .highlightBorder = 0xFF7B5D2D,
        .snippetButtonBackground = 0xFF352815,
        .snippetButtonHoverBackground = 0xFF40301A,
        .snippetButtonPressedBackground = 0xFF4B391F,
        .snippetButtonForeground = 0xFFF2D18F,
        .snippetButtonBorder = 0xFF6A5026,
        .snippetButtonActiveBorder = 0xFFA67C33,
        .gradientStart = 0xFFC68E31,
        .gradientEnd = 0xFFE0BD67,
        .glow = 0x28C68E31,
    });
}

AppThemeData buildAmethyst()
{
    return buildDarkTheme({
        .primary = 0xFF8D7BFF,
        .strongSelection = 0xFF2A2145,
        .subtleSelection = 0xFF211D35,
        .highlightForeground = 0xFFD1C4FF,
        .highlightBackground = 0xFF2B2247,
        .highlightBorder = 0xFF5B47A1,
        .snippetButtonBackground = 0xFF2B2247,
        .snippetButtonHoverBackground = 0xFF332858,
        .snippetButtonPressedBackground = 0xFF3A2E64,
        .snippetButtonForeground = 0xFFD1C4FF,
        .snippetButtonBorder = 0xFF4E3E88,
        .snippetButtonActiveBorder = 0xFF7868D8,
        .gradientStart = 0xFF705FE6,
        .gradientEnd = 0xFFA092FF,
        .glow = 0x24705FE6,
    });
}

// The pack is a temporary that buildDarkTheme reads only during the call; everything it needs is
// copied into the returned theme.
AppThemeData buildAurora()
{
    return buildDarkTheme({
        .primary = 0xFF56D6E3,
        .strongSelection = 0xFF14353B,
        .subtleSelection = 0xFF162A30,
        .highlightForeground = 0xFFA9F5FF,
        .highlightBackground = 0xFF16363D,
        .highlightBorder = 0xFF2F7681,
        .snippetButtonBackground = 0xFF16363D,
        .snippetButtonHoverBackground = 0xFF1B4148,
        .snippetButtonPressedBackground = 0xFF224C54,
        .snippetButtonForeground = 0xFFA9F5FF,
        .snippetButtonBorder = 0xFF2A6871,
        .snippetButtonActiveBorder = 0xFF46AABA,
        .gradientStart = 0xFF34C3D4,
        .gradientEnd = 0xFF7AE6F1,
        .glow = 0x2434C3D4,
    });
}

} // namespace vellora::AppTheme
