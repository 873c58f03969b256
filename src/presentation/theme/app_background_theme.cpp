/*
 * Implements how a theme applies a wallpaper. It checks for a usable picture path and a visible
 * overlay, scales the alpha of panels shown over a wallpaper, and blends two settings for theme
 * transitions.
 */
#include "presentation/theme/app_background_theme.h"

#include "presentation/theme/argb_color.h"

#include <algorithm>

namespace vellora {

bool AppBackgroundTheme::hasWallpaper() const
{
    // A path that is empty or only whitespace counts as no wallpaper, and that also turns off the
    // overlay and any panel alpha scaling.
    return imageAssetPath && !imageAssetPath->trimmed().isEmpty();
}

bool AppBackgroundTheme::hasOverlay() const
{
    return hasWallpaper() &&
           (argb::alpha(overlayTopColor) != 0 || argb::alpha(overlayBottomColor) != 0);
}

quint32 AppBackgroundTheme::resolvePanelSurfaceColor(quint32 color) const
{
    if (!hasWallpaper() || panelOpacity >= 1.0)
        return color;
    // Alpha 255 at opacity 0.8 gives 204; a negative opacity would give a negative alpha, which
    // the clamp turns into 0.
    const int alpha = std::clamp(argb::roundHalfAway(argb::alpha(color) * panelOpacity), 0, 255);
    return argb::withAlpha(color, alpha);
}

AppBackgroundTheme AppBackgroundTheme::withImageAssetPath(const std::optional<QString>& path) const
{
    // The copy keeps the alignment, overlay colours and panel opacity, so only the picture
    // changes.
    AppBackgroundTheme copy = *this;
    copy.imageAssetPath = path;
    return copy;
}

AppBackgroundTheme AppBackgroundTheme::lerp(const AppBackgroundTheme& a,
                                            const AppBackgroundTheme& b, double t)
{
    AppBackgroundTheme result;
    // A path cannot be blended, so it switches at the midpoint: t = 0.4 keeps a's picture.
    result.imageAssetPath = t < 0.5 ? a.imageAssetPath : b.imageAssetPath;
    result.imageAlignment = QPointF(argb::lerp(a.imageAlignment.x(), b.imageAlignment.x(), t),
                                    argb::lerp(a.imageAlignment.y(), b.imageAlignment.y(), t));
    result.overlayTopColor = argb::lerp(a.overlayTopColor, b.overlayTopColor, t);
    result.overlayBottomColor = argb::lerp(a.overlayBottomColor, b.overlayBottomColor, t);
    result.panelOpacity = argb::lerp(a.panelOpacity, b.panelOpacity, t);
    return result;
}

} // namespace vellora
