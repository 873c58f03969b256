#pragma once

#include "presentation/theme/app_shapes.h"
#include "presentation/theme/app_theme_data.h"

#include <optional>
#include <vector>

class QPainter;
class QRect;

namespace vellora {

// What views read of the current theme. A theme without the extensions yields Vibing's values.
const AppThemeTokens& appThemeTokens(const AppThemeData& theme);
const ConversationNotesCardTheme& conversationNotesCardTheme(const AppThemeData& theme);
// The theme's background extension, or the default one (no picture, no tint).
AppBackgroundTheme appBackgroundTheme(const AppThemeData& theme);

quint32 appBaseSurfaceColor(const AppThemeData& theme);
// Secondary text and icons: the scheme's on-surface-variant colour, on-surface where it has none.
quint32 appOnSurfaceVariantColor(const AppThemeData& theme);
// Snack bars and toasts: the theme's notification-bar colours, or the colour scheme's inverse
// surface and the text on it where the theme sets none.
quint32 appSnackBarBackground(const AppThemeData& theme);
quint32 appSnackBarForeground(const AppThemeData& theme);
quint32 appStrongSelectionSurface(const AppThemeData& theme);
quint32 appSubtleSelectionSurface(const AppThemeData& theme);
quint32 appSurfaceCardOutlineColor(const AppThemeData& theme);
AppGradientGlowTokens appAccentGradientGlow(const AppThemeData& theme);
AppGradientGlowTokens appNeutralGradientGlow(const AppThemeData& theme);
// Warm (amber to coral) when the primary's hue lies at least as far from orange (28°) as from
// cyan (184°), cool (teal) otherwise, so search hits stand out against the accent.
AppGradientGlowTokens appSearchAttentionGradientGlow(const AppThemeData& theme);

using AppShadow = AppGlowShadow::Shadow;
std::vector<AppShadow> appPanelShadows(const AppThemeData& theme);
std::vector<AppShadow> appNeutralSurfaceShadows(const AppThemeData& theme);
std::vector<AppShadow> appPrimaryHoverShadows(const AppThemeData& theme);
std::vector<AppShadow> appPrimarySelectedShadows(const AppThemeData& theme);
std::vector<AppShadow> appPrimaryDropShadows(const AppThemeData& theme);
// The full-page screens' background: the theme's page gradient from the top of `rect` down.
void paintAppPageGradient(QPainter& painter, const QRect& rect, const AppThemeData& theme);
// `t` of the way from the card outline to `accent` (the primary when none is given).
quint32 appInteractiveSurfaceOutlineColor(const AppThemeData& theme, double t,
                                          std::optional<quint32> accent = std::nullopt);

} // namespace vellora
