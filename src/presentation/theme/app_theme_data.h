#pragma once

#include "presentation/theme/app_background_theme.h"
#include "presentation/theme/app_theme_tokens.h"
#include "presentation/theme/app_typography.h"
#include "presentation/theme/material_color.h"

#include <optional>

namespace vellora {

enum class AppBrightness
{
    light,
    dark,
};

// A complete built theme: the colour scheme, the page colours, the type scale and the three
// theme extensions (tokens, task-notes card, background). Widgets take their look from this,
// never from a theme's name. An extension may be missing on a theme that was not built by the
// catalogue; the accessors then fall back to Vibing's values.
struct AppThemeData
{
    AppBrightness brightness = AppBrightness::light;
    MaterialColorScheme colorScheme;
    quint32 scaffoldBackground = 0;
    quint32 canvasColor = 0;
    quint32 dividerColor = 0;
    quint32 hintColor = 0;
    quint32 notificationBarBackground = 0;
    quint32 notificationBarForeground = 0;
    AppTextTheme textTheme;
    std::optional<AppThemeTokens> tokens;
    std::optional<ConversationNotesCardTheme> notesCard;
    std::optional<AppBackgroundTheme> background;

    bool isDark() const { return brightness == AppBrightness::dark; }

    // Every colour, size and extension `t` of the way from `a` to `b`; brightness and the
    // wallpaper switch at the half-way point.
    static AppThemeData lerp(const AppThemeData& a, const AppThemeData& b, double t);
    bool operator==(const AppThemeData&) const = default;
};

// A copy of the theme whose background extension (or the default one) shows the given picture.
AppThemeData withAppBackgroundImageSelection(const AppThemeData& theme,
                                             const std::optional<QString>& assetPath);

} // namespace vellora
