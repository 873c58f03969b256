/*
 * Blends two complete themes field by field, and derives a copy of a theme that shows a chosen
 * background picture. Plain colours go through `argb::lerp`, and the colour scheme and text theme
 * go through their own `lerp`. The three optional extensions go through `lerpExtension`, which
 * blends them only when both sides have one.
 */
#include "presentation/theme/app_theme_data.h"

#include "presentation/theme/argb_color.h"

namespace vellora {
namespace {

// If only one side has the extension, that side is returned unchanged for every `t`. If neither
// has one, the result stays empty.
template<typename T>
std::optional<T> lerpExtension(const std::optional<T>& a, const std::optional<T>& b, double t)
{
    if (a && b)
        return T::lerp(*a, *b, t);
    return a ? a : b;
}

} // namespace

AppThemeData AppThemeData::lerp(const AppThemeData& a, const AppThemeData& b, double t)
{
    AppThemeData result;
    // Brightness cannot be blended, so it flips at the half-way point: t = 0.49 keeps `a`'s
    // brightness and t = 0.5 takes `b`'s.
    result.brightness = t < 0.5 ? a.brightness : b.brightness;
    result.colorScheme = MaterialColorScheme::lerp(a.colorScheme, b.colorScheme, t);
    result.scaffoldBackground = argb::lerp(a.scaffoldBackground, b.scaffoldBackground, t);
    result.canvasColor = argb::lerp(a.canvasColor, b.canvasColor, t);
    result.dividerColor = argb::lerp(a.dividerColor, b.dividerColor, t);
    result.hintColor = argb::lerp(a.hintColor, b.hintColor, t);
    result.notificationBarBackground =
        argb::lerp(a.notificationBarBackground, b.notificationBarBackground, t);
    result.notificationBarForeground =
        argb::lerp(a.notificationBarForeground, b.notificationBarForeground, t);
    result.textTheme = AppTextTheme::lerp(a.textTheme, b.textTheme, t);
    result.tokens = lerpExtension(a.tokens, b.tokens, t);
    result.notesCard = lerpExtension(a.notesCard, b.notesCard, t);
    result.background = lerpExtension(a.background, b.background, t);
    return result;
}

AppThemeData withAppBackgroundImageSelection(const AppThemeData& theme,
                                             const std::optional<QString>& assetPath)
{
    // Works on a copy, so the caller's theme is left unchanged.
    AppThemeData copy = theme;
    // A theme without a background extension first gets the default one, so the picture is always
    // set on a present extension.
    copy.background =
        theme.background.value_or(AppBackgroundTheme::defaults()).withImageAssetPath(assetPath);
    return copy;
}

} // namespace vellora
