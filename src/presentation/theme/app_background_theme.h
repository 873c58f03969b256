#pragma once

#include <QPointF>
#include <QString>

#include <optional>

namespace vellora {

// How a theme shows the wallpaper: where the picture is anchored when cropped (always covering
// the area), the vertical tint laid over it, and how much translucent panels over it lose of
// their alpha.
struct AppBackgroundTheme
{
    std::optional<QString> imageAssetPath;
    // -1 to 1 on both axes: (-1, -1) is the top left corner, (0, 0) the centre.
    QPointF imageAlignment;
    quint32 overlayTopColor = 0;
    quint32 overlayBottomColor = 0;
    double panelOpacity = 1.0;

    // No picture, centred, no tint, panels unchanged.
    static AppBackgroundTheme defaults() { return {}; }

    bool hasWallpaper() const;
    // The overlay's two colours, when there is a wallpaper and either colour shows.
    bool hasOverlay() const;
    // Over a wallpaper and with an opacity below 1, the colour's alpha multiplied by the panel
    // opacity (rounded halves away from zero); otherwise the colour unchanged.
    quint32 resolvePanelSurfaceColor(quint32 color) const;

    AppBackgroundTheme withImageAssetPath(const std::optional<QString>& path) const;

    // Picture of `b` from t = 0.5 on; alignment, overlays and opacity blend linearly.
    static AppBackgroundTheme lerp(const AppBackgroundTheme& a, const AppBackgroundTheme& b,
                                   double t);
    bool operator==(const AppBackgroundTheme&) const = default;
};

} // namespace vellora
