#include "presentation/theme/app_theme.h"

#include "presentation/theme/argb_color.h"

namespace vellora::AppTheme {
namespace {

struct VisualPalette
{
    AppBrightness brightness = AppBrightness::light;
    quint32 scaffoldBackground = 0, surface = 0, surfaceContainer = 0, surfaceContainerLow = 0;
    quint32 outline = 0, outlineVariant = 0;
    quint32 primary = 0, primaryContainer = 0, secondaryContainer = 0;
    quint32 onSurface = 0, onSurfaceVariant = 0;
    quint32 inverseSurface = 0, onInverseSurface = 0, shadow = 0, scrim = 0;
    quint32 notificationBarBackground = 0, notificationBarForeground = 0;
};

// The fifteen colours that tell one dark theme from another.
struct DarkThemeAccentPack
{
    quint32 primary, strongSelection, subtleSelection, highlightForeground, highlightBackground,
        highlightBorder, snippetButtonBackground, snippetButtonHoverBackground,
        snippetButtonPressedBackground, snippetButtonForeground, snippetButtonBorder,
        snippetButtonActiveBorder, gradientStart, gradientEnd, glow;
};

constexpr quint32 kPineapleBlue = 0xFF007AFF;

quint32 pineapleTint(double alpha)
{
    return argb::withAlphaFraction(kPineapleBlue, alpha);
}

AppGlowShadowSpec glow(double opacity, double blur, double spread, double dy)
{
    return {opacity, blur, spread, QPointF(0, dy)};
}

AppPrimaryGlowTokens vibingGlow()
{
    return {glow(14.0 / 255.0, 15, 0, 7), glow(20.0 / 255.0, 18, 0, 8),
            glow(24.0 / 255.0, 20, 0, 9)};
}

AppPrimaryGlowTokens lightGlow()
{
    return {glow(0.035, 12, 0, 4), glow(0.045, 14, 0, 5), glow(0.055, 16, 0, 6)};
}

AppPrimaryGlowTokens darkGlow()
{
    return {glow(0.12, 18, 0.25, 8), glow(0.18, 22, 0.4, 10), glow(0.2, 30, 0.5, 14)};
}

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
    MaterialColorScheme scheme = tonalSpotScheme(p.primary, dark);
    scheme.primary = p.primary;
    scheme.surface = p.surface;
    scheme.outline = p.outline;
    scheme.outlineVariant = p.outlineVariant;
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
    theme.textTheme = buildAppTextTheme(p.onSurface);
    theme.tokens = tokens;
    theme.notesCard = notesCard;
    theme.background = background;
    return theme;
}

const VisualPalette& darkFoundationPalette()
{
    static const VisualPalette palette{
        AppBrightness::dark, 0xFF0D1016, 0xFF171C24, 0xFF202733, 0xFF1B212B, 0xFF2F3949,
        0xFF3A4657,          0,          0,          0,          0xFFD8DEE9, 0xFF98A3B4,
        0xFFF2E6EA,          0xFF211519, 0xFF000000, 0xAA000000, 0,          0,
    };
    return palette;
}

const AppThemeTokens& darkFoundationTokens()
{
    static const AppThemeTokens tokens{
        0xFF121720, 0xFF0E131B, 0xFF10141C, 0xFF181D27, 0x8A000000, 0xFF05070C, 0, 0, 0,
        0,          0,          0,          0,          0,          0,          0, 0, 0xFF222933,
        0xFF242C36, 0xFF364153, 0xFF2F3949, 0xFF364256, 0xFF3A475B, 0,          0, 0, 0xFF4B5666,
        0xFF7B879A, 0x334B5666, 0xFF243248, 0xFF3B2438, 0xFFD8DEE9, darkGlow(),
    };
    return tokens;
}

const ConversationNotesCardTheme& darkNotesCard()
{
    static const ConversationNotesCardTheme card{0xFF171C24, 0xFF2F3949, 0x33000000, 0xFF232C39,
                                                 0xFFC7D0DF, 0xFFD8DEE9, 0xFF11161E, 0xFF2E3948,
                                                 0xFF6C7789, 0xFFD7DEE9};
    return card;
}

VisualPalette resolveDarkPalette(const DarkThemeAccentPack& pack)
{
    VisualPalette palette = darkFoundationPalette();
    palette.primary = pack.primary;
    palette.primaryContainer = pack.strongSelection;
    palette.secondaryContainer = pack.subtleSelection;
    palette.notificationBarForeground = pack.highlightForeground;
    palette.notificationBarBackground = pack.highlightBackground;
    return palette;
}

AppThemeTokens resolveDarkTokens(const DarkThemeAccentPack& pack)
{
    AppThemeTokens tokens = darkFoundationTokens();
    tokens.strongSelectionSurface = pack.strongSelection;
    tokens.subtleSelectionSurface = pack.subtleSelection;
    tokens.activeFilterForeground = pack.highlightForeground;
    tokens.activeFilterBackground = pack.highlightBackground;
    tokens.activeFilterBorder = pack.highlightBorder;
    tokens.snippetButtonBackground = pack.snippetButtonBackground;
    tokens.snippetButtonHoverBackground = pack.snippetButtonHoverBackground;
    tokens.snippetButtonPressedBackground = pack.snippetButtonPressedBackground;
    tokens.snippetButtonForeground = pack.snippetButtonForeground;
    tokens.snippetButtonBorder = pack.snippetButtonBorder;
    tokens.snippetButtonActiveBorder = pack.snippetButtonActiveBorder;
    tokens.accentGradientStart = pack.gradientStart;
    tokens.accentGradientEnd = pack.gradientEnd;
    tokens.accentGlowColor = pack.glow;
    return tokens;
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

const AppThemeTokens& vibingTokens()
{
    static const AppThemeTokens tokens{
        0xFFF8FBFF, 0xFFFFFFFF, 0xFFF4F8FF, 0xFFFCFDFE, 0x70000000,   0xFF08111D, 0xFFEAF2FF,
        0xFFF5F9FF, 0xFFAC5A62, 0xFFFFF1F1, 0xFFD79AA3, 0xFFFFF1F1,   0xFFFFE5E7, 0xFFF8D8DC,
        0xFFAC5A62, 0xFFE4B9BE, 0xFFD79AA3, 0xFFF3F6FA, 0xFFF6F8FC,   0xFFE1E6EF, 0xFFD9DEE5,
        0xFFD6E3F6, 0xFFDCE4EF, 0xFF0B5FFF, 0xFF5B9DFF, 0x220B5FFF,   0xFF7C8798, 0xFFA4ACBA,
        0x227C8798, 0xFFEAF1FF, 0xFFF6EEFF, 0xFF3B4A6B, vibingGlow(),
    };
    return tokens;
}

const ConversationNotesCardTheme& vibingNotesCard()
{
    static const ConversationNotesCardTheme card{0xFFFFFFFF, 0x00000000, 0x100E1628, 0xFFE7ECF2,
                                                 0xFF556274, 0xFF273243, 0xFFFDFDFE, 0xFFE5EAF0,
                                                 0xFFB5BFCC, 0xFF334154};
    return card;
}

AppThemeData buildVibing()
{
    const VisualPalette palette{
        AppBrightness::light, 0xFFF0F2F5, 0xFFFFFFFF, 0xFFF4F6F8, 0xFFF7F9FC, 0xFFD9DEE5,
        0xFFE1E6EF,           0xFF0B5FFF, 0xFFEAF2FF, 0xFFF5F9FF, 0xFF12161C, 0xFF5D6774,
        0xF2111A2B,           0xFFFFFFFF, 0xFF0E1628, 0x70000000, 0xF2111A2B, 0xFFFFFFFF,
    };
    return buildTheme(backgroundTheme(0x1AFFFFFF, 0x0DF0F3F8, 0.88), vibingNotesCard(), palette,
                      vibingTokens());
}

AppThemeData buildPineaple()
{
    const VisualPalette palette{
        AppBrightness::light, 0xFFF2F2F7, 0xFFFFFFFF,    0xFFF2F2F7,         0xFFFFFFFF,
        0x493C3C43,           0xFFC6C6C8, kPineapleBlue, pineapleTint(0.10), pineapleTint(0.06),
        0xFF000000,           0x993C3C43, 0xF21C1C1E,    0xFFFFFFFF,         0xFF000000,
        0x52000000,           0xF21C1C1E, 0xFFFFFFFF,
    };
    const AppThemeTokens tokens{
        0xFFF2F2F7,         0xFFF2F2F7,         0xFFF2F2F7,         0xFFF2F2F7,
        0x52000000,         0xFF08111D,         pineapleTint(0.10), pineapleTint(0.06),
        kPineapleBlue,      pineapleTint(0.10), pineapleTint(0.18), pineapleTint(0.10),
        pineapleTint(0.14), pineapleTint(0.18), kPineapleBlue,      pineapleTint(0.16),
        pineapleTint(0.28), 0xFFFFFFFF,         0xFFF2F2F7,         0xFFC6C6C8,
        0xFFD8D8DD,         0x493C3C43,         0xFFC6C6C8,         kPineapleBlue,
        kPineapleBlue,      pineapleTint(0.06), 0xFFAEAEB2,         0xFFC7C7CC,
        0x493C3C43,         0xFFFFFFFF,         0xFFF2F2F7,         0x993C3C43,
        lightGlow(),
    };
    const ConversationNotesCardTheme card{0xFFFFFFFF, 0x493C3C43, 0x00000000, 0x28787880,
                                          0x993C3C43, 0xFF000000, 0xFFF2F2F7, 0x493C3C43,
                                          0xFFC6C6C8, 0xFF000000};
    return buildTheme(backgroundTheme(0x16FFFFFF, 0x10EDF2FF, 0.9), card, palette, tokens);
}

AppThemeData buildLumen()
{
    const VisualPalette palette{
        AppBrightness::light, 0xFFF6F6F6, 0xFFFFFFFF, 0xFFFAFAFA, 0xFFFDFDFD, 0xFFE0E0E0,
        0xFFEAEAEA,           0xFF0F6CBD, 0xFFEAF3FC, 0xFFF5F8FB, 0xFF1B1B1B, 0xFF616161,
        0xF2212121,           0xFFFFFFFF, 0xFF000000, 0x52000000, 0xF2212121, 0xFFFFFFFF,
    };
    const AppThemeTokens tokens{
        0xFFF9F9F9, 0xFFF5F5F5, 0xFFFAFAFA, 0xFFF5F5F5, 0x52000000,  0xFF08111D, 0xFFEAF3FC,
        0xFFF5F8FB, 0xFF0F6CBD, 0xFFEAF3FC, 0xFFBCD4EB, 0xFFEEF5FB,  0xFFE7F2FB, 0xFFDDEDF9,
        0xFF0F6CBD, 0xFFCBDEF0, 0xFF9FC3E4, 0xFFFFFFFF, 0xFFF7F8FA,  0xFFE3E6EA, 0xFFE0E0E0,
        0xFFE3E6EA, 0xFFE8EBEF, 0xFF0F6CBD, 0xFF0F6CBD, 0x120F6CBD,  0xFF7B8590, 0xFFADB5BF,
        0x167B8590, 0xFFFFFFFF, 0xFFF4F6F8, 0xFF425466, lightGlow(),
    };
    const ConversationNotesCardTheme card{0xFFFFFFFF, 0xFFE3E6EA, 0x0F000000, 0xFFF2F3F5,
                                          0xFF616161, 0xFF1B1B1B, 0xFFFCFCFD, 0xFFE8EBEF,
                                          0xFFC9CFD6, 0xFF1F2937};
    return buildTheme(backgroundTheme(0x14FFFFFF, 0x10F2F4F7, 0.9), card, palette, tokens);
}

AppThemeData buildPrism()
{
    const VisualPalette palette{
        AppBrightness::light, 0xFFF7F2FA, 0xFFFFFBFE, 0xFFF3EDF7, 0xFFF7F2FA, 0xFFCAC4D0,
        0xFFE7E0EC,           0xFF6750A4, 0xFFEADDFF, 0xFFE8DEF8, 0xFF1C1B1F, 0xFF49454F,
        0xFF313033,           0xFFF4EFF4, 0xFF000000, 0x52000000, 0xFF313033, 0xFFF4EFF4,
    };
    const AppThemeTokens tokens{
        0xFFFFFBFE, 0xFFF7F2FA, 0xFFFFFBFE, 0xFFF3EDF7, 0x52000000,  0xFF08111D, 0xFFEADDFF,
        0xFFE8DEF8, 0xFF21005D, 0xFFEADDFF, 0xFF6750A4, 0xFFFFD8E4,  0xFFF7CCD9, 0xFFEFC0CE,
        0xFF31111D, 0xFFD6B7C3, 0xFF7D5260, 0xFFFFFBFE, 0xFFF7F2FA,  0xFFCAC4D0, 0xFFD8D2DE,
        0xFFCAC4D0, 0xFFE7E0EC, 0xFF6750A4, 0xFF7F67BE, 0x146750A4,  0xFF7A7580, 0xFFA9A2AE,
        0x147A7580, 0xFFFFFBFE, 0xFFF7F2FA, 0xFF49454F, lightGlow(),
    };
    const ConversationNotesCardTheme card{0xFFFFFBFE, 0xFFCAC4D0, 0x12000000, 0xFFE8DEF8,
                                          0xFF1D192B, 0xFF1C1B1F, 0xFFF7F2FA, 0xFFE7E0EC,
                                          0xFF938F99, 0xFF1C1B1F};
    return buildTheme(backgroundTheme(0x18FFFFFF, 0x12F4EDF9, 0.89), card, palette, tokens);
}

AppThemeData buildPoenari()
{
    return buildDarkTheme({0xFFC75C79, 0xFF31151F, 0xFF241B22, 0xFFFFC0D0, 0xFF30141C, 0xFF6E3342,
                           0xFF30141C, 0xFF3B1823, 0xFF451C29, 0xFFFFC0D0, 0xFF5A2A37, 0xFF804152,
                           0xFFA63F5B, 0xFFD4738C, 0x33A63F5B});
}

AppThemeData buildNeon()
{
    return buildDarkTheme({0xFF8BAEFF, 0xFF1E2C40, 0xFF1B2430, 0xFFA8C3FF, 0xFF1C2B44, 0xFF32507A,
                           0xFF1C2B44, 0xFF22314A, 0xFF26375A, 0xFFA8C3FF, 0xFF32507A, 0xFF6288C8,
                           0xFF8BAEFF, 0xFF5E82D8, 0x208BAEFF});
}

AppThemeData buildAurelian()
{
    return buildDarkTheme({0xFFD1A24D, 0xFF332817, 0xFF2A2118, 0xFFF2D18F, 0xFF352815, 0xFF7B5D2D,
                           0xFF352815, 0xFF40301A, 0xFF4B391F, 0xFFF2D18F, 0xFF6A5026, 0xFFA67C33,
                           0xFFC68E31, 0xFFE0BD67, 0x28C68E31});
}

AppThemeData buildAmethyst()
{
    return buildDarkTheme({0xFF8D7BFF, 0xFF2A2145, 0xFF211D35, 0xFFD1C4FF, 0xFF2B2247, 0xFF5B47A1,
                           0xFF2B2247, 0xFF332858, 0xFF3A2E64, 0xFFD1C4FF, 0xFF4E3E88, 0xFF7868D8,
                           0xFF705FE6, 0xFFA092FF, 0x24705FE6});
}

AppThemeData buildAurora()
{
    return buildDarkTheme({0xFF56D6E3, 0xFF14353B, 0xFF162A30, 0xFFA9F5FF, 0xFF16363D, 0xFF2F7681,
                           0xFF16363D, 0xFF1B4148, 0xFF224C54, 0xFFA9F5FF, 0xFF2A6871, 0xFF46AABA,
                           0xFF34C3D4, 0xFF7AE6F1, 0x2434C3D4});
}

} // namespace vellora::AppTheme
