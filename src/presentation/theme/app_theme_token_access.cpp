/*
 * Reads a built theme's derived colours, shadows and gradients for widgets that paint themselves.
 * Missing extensions fall back to Vibing's tokens and notes card, or to the default background.
 * Scheme and notification colours equal to zero fall back to a related role. Most accessors go
 * through `appThemeTokens`, so a theme without tokens still yields values. The search-attention
 * gradient is picked by the accent's hue, and `paintAppPageGradient` fills a rectangle with the
 * token page gradient.
 */
#include "presentation/theme/app_theme_token_access.h"

#include "presentation/theme/app_theme.h"
#include "presentation/theme/argb_color.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vellora {
namespace {

// Distance around the 360° hue circle: 350 and 10 give d = 340, so the result is min(340, 20) =
// 20.
double hueDistance(double a, double b)
{
    const double d = std::abs(a - b);
    return std::min(d, 360.0 - d);
}

} // namespace

const AppThemeTokens& appThemeTokens(const AppThemeData& theme)
{
    // When the theme has tokens, the reference points into `theme`, so it must not outlive the
    // theme.
    return theme.tokens ? *theme.tokens : AppTheme::vibingTokens();
}

const ConversationNotesCardTheme& conversationNotesCardTheme(const AppThemeData& theme)
{
    return theme.notesCard ? *theme.notesCard : AppTheme::vibingNotesCard();
}

AppBackgroundTheme appBackgroundTheme(const AppThemeData& theme)
{
    // Returned by value, with the defaults when the theme has none.
    return theme.background.value_or(AppBackgroundTheme::defaults());
}

quint32 appOnSurfaceVariantColor(const AppThemeData& theme)
{
    const MaterialColorScheme& scheme = theme.colorScheme;
    // A zero value counts as unset and falls back to `onSurface`.
    return scheme.onSurfaceVariant != 0 ? scheme.onSurfaceVariant : scheme.onSurface;
}

quint32 appBaseSurfaceColor(const AppThemeData& theme)
{
    return theme.colorScheme.surface;
}

quint32 appSnackBarBackground(const AppThemeData& theme)
{
    // Zero means no notification colour was set, so the inverse surface is used instead.
    return theme.notificationBarBackground ? theme.notificationBarBackground
                                           : theme.colorScheme.inverseSurface;
}

quint32 appSnackBarForeground(const AppThemeData& theme)
{
    // Likewise, a zero foreground falls back to the on-inverse-surface colour.
    return theme.notificationBarForeground ? theme.notificationBarForeground
                                           : theme.colorScheme.onInverseSurface;
}

quint32 appStrongSelectionSurface(const AppThemeData& theme)
{
    return appThemeTokens(theme).strongSelectionSurface;
}

quint32 appSubtleSelectionSurface(const AppThemeData& theme)
{
    return appThemeTokens(theme).subtleSelectionSurface;
}

quint32 appSurfaceCardOutlineColor(const AppThemeData& theme)
{
    return appThemeTokens(theme).surfaceCardOutlineColor;
}

AppGradientGlowTokens appAccentGradientGlow(const AppThemeData& theme)
{
    const AppThemeTokens& tokens = appThemeTokens(theme);
    return {tokens.accentGradientStart, tokens.accentGradientEnd, tokens.accentGlowColor};
}

AppGradientGlowTokens appNeutralGradientGlow(const AppThemeData& theme)
{
    const AppThemeTokens& tokens = appThemeTokens(theme);
    return {tokens.neutralGradientStart, tokens.neutralGradientEnd, tokens.neutralGlowColor};
}

AppGradientGlowTokens appSearchAttentionGradientGlow(const AppThemeData& theme)
{
    // Picks between two fixed sets by which reference hue the accent is nearer, with ties going to
    // the first set. A hue of 200 is 172° from 28 and 16° from 184, so it gets the first set; a
    // hue of 30 gets the second.
    const double hue = argb::toHsl(theme.colorScheme.primary).hue;
    if (hueDistance(hue, 28.0) >= hueDistance(hue, 184.0))
        return {0xFFF6B23A, 0xFFEA6846, 0x40EA6846};
    return {0xFF33C6BC, 0xFF1687A7, 0x3A1687A7};
}

std::vector<AppShadow> appPanelShadows(const AppThemeData& theme)
{
    // A single shadow built from the scheme's shadow colour at an alpha fraction of 18/255, with
    // the fixed values 22, 0 and offset (0, 12).
    return {AppShadow{argb::withAlphaFraction(theme.colorScheme.shadow, 18.0 / 255.0), 22, 0,
                      QPointF(0, 12)}};
}

std::vector<AppShadow> appNeutralSurfaceShadows(const AppThemeData&)
{
    // Neutral surfaces get no shadows for any theme.
    return {};
}

std::vector<AppShadow> appPrimaryHoverShadows(const AppThemeData& theme)
{
    // Hover, selected and drop each resolve one token shadow against the theme's primary colour.
    return {appThemeTokens(theme).primaryGlow.hover.resolve(theme.colorScheme.primary)};
}

std::vector<AppShadow> appPrimarySelectedShadows(const AppThemeData& theme)
{
    return {appThemeTokens(theme).primaryGlow.selected.resolve(theme.colorScheme.primary)};
}

std::vector<AppShadow> appPrimaryDropShadows(const AppThemeData& theme)
{
    return {appThemeTokens(theme).primaryGlow.drop.resolve(theme.colorScheme.primary)};
}

quint32 appInteractiveSurfaceOutlineColor(const AppThemeData& theme, double t,
                                          std::optional<quint32> accent)
{
    // t = 0 gives the card outline and t = 1 gives the accent, or the primary colour when no
    // accent is passed; values in between blend the two.
    return argb::lerp(appSurfaceCardOutlineColor(theme), accent.value_or(theme.colorScheme.primary),
                      t);
}

void paintAppPageGradient(QPainter& painter, const QRect& rect, const AppThemeData& theme)
{
    const AppThemeTokens& tokens = appThemeTokens(theme);
    // `QRect::bottom()` is one pixel above the rect's lower edge, so the +1 puts the end stop on
    // the edge itself.
    QLinearGradient gradient(0, rect.top(), 0, rect.bottom() + 1);
    gradient.setColorAt(0, QColor::fromRgba(tokens.pageGradientTop));
    gradient.setColorAt(1, QColor::fromRgba(tokens.pageGradientBottom));
    painter.fillRect(rect, gradient);
}

} // namespace vellora
