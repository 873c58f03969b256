/*
 * Checks that text on the app's panels stays readable over every embedded wallpaper in every
 * theme. Each picture's 96 × 54 copy from the shared decoded set is scanned for its darkest and
 * lightest region. For each theme with that picture selected, each overlay end colour is layered
 * over both regions, then each softened panel surface, then the text colour, and the contrast
 * ratio is measured. Failures are gathered into one list, so a single run reports every unreadable
 * combination instead of stopping at the first.
 */
#include "decoded_wallpapers.h"

#include "presentation/theme/app_background_image.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/theme/argb_color.h"

#include <QImage>

#include <array>

#include <gtest/gtest.h>

namespace vellora {
namespace {

// The darkest and the lightest region of the picture, given reduced to regions about the size of
// a line of text (each the average of what lies under it): whatever the window's size and crop, a
// panel covers nothing darker or lighter.
std::array<quint32, 2> extremeRegionsOf(const QImage& small)
{
    // Both slots start at the first pixel, so a 1 × 1 picture yields that pixel as darkest and
    // lightest.
    std::array<quint32, 2> extremes{small.pixel(0, 0), small.pixel(0, 0)};
    // Relative luminance lies between 0 and 1, so the first region always beats both sentinels.
    // The strict comparisons keep the first region met when two regions tie.
    double darkest = 2;
    double lightest = -1;
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            const quint32 region = small.pixel(x, y);
            const double luminance = argb::relativeLuminance(region);
            if (luminance < darkest) {
                darkest = luminance;
                extremes[0] = region;
            }
            if (luminance > lightest) {
                lightest = luminance;
                extremes[1] = region;
            }
        }
    }
    // Slot 0 holds the darkest region and slot 1 the lightest. The test takes the worst ratio over
    // both, so their order does not matter there.
    return extremes;
}

TEST(WallpaperReadability, PanelTextAndSecondaryTextKeepTheirContrastOnEveryPictureInEveryTheme)
{
    // Failures are collected and not asserted one by one, so one message lists every theme,
    // picture, text and panel that fell short.
    QStringList failures;
    for (const test::DecodedWallpaper& decoded : test::decodedWallpapers()) {
        const AppBackgroundImageDefinition& picture = AppBackgroundImageCatalog::of(decoded.id);
        // A null copy means the bytes did not decode, and extremeRegionsOf would then read pixel
        // (0, 0) of an empty image.
        ASSERT_FALSE(decoded.regions.isNull()) << picture.assetPath.toStdString();
        const std::array<quint32, 2> regions = extremeRegionsOf(decoded.regions);
        for (const VelloraThemeDefinition* definition : AppThemeCatalog::all()) {
            const AppThemeData theme =
                withAppBackgroundImageSelection(definition->theme, picture.assetPath);
            const AppBackgroundTheme background = appBackgroundTheme(theme);
            const MaterialColorScheme& scheme = theme.colorScheme;
            // The overlay runs from its top to its bottom colour down the window; a region can
            // lie under either end.
            for (const quint32 overlay :
                 {background.overlayTopColor, background.overlayBottomColor}) {
                for (const quint32 panel :
                     {scheme.surface, scheme.surfaceContainerLow, scheme.surfaceContainer}) {
                    // The colour a panel is painted with over a picture. It is layered over the
                    // backdrop below, so its alpha decides how much of the picture shows through.
                    const quint32 softened = background.resolvePanelSurfaceColor(panel);
                    // Body text keeps 4.5:1, secondary text (hints, captions) 3:1.
                    const std::pair<quint32, double> texts[] = {{scheme.onSurface, 4.5},
                                                                {scheme.onSurfaceVariant, 3.0}};
                    for (const auto& [text, minimum] : texts) {
                        // 21 is the highest ratio there is (black on white), so any measured ratio
                        // lowers it.
                        double worst = 21;
                        for (const quint32 region : regions) {
                            // Layers from the bottom up: the picture region, the overlay, the
                            // panel, and then the text.
                            const quint32 backdrop = argb::compositeOver(overlay, region);
                            const quint32 shown = argb::compositeOver(softened, backdrop);
                            // The text colour is also layered over the panel, so a translucent
                            // text colour is measured as it appears on screen.
                            worst = std::min(worst, argb::contrastRatio(
                                                        argb::compositeOver(text, shown), shown));
                        }
                        // A line reads like "title in theme, text ff1a1a1a on panel ccf0f0f0:
                        // 3.87:1". Colours are 8-digit ARGB hex and the ratio has two decimals.
                        if (worst < minimum)
                            failures.append(QStringLiteral("%1 in %2, text %3 on panel %4: %5:1")
                                                .arg(picture.title, definition->name)
                                                .arg(text, 8, 16, QLatin1Char('0'))
                                                .arg(panel, 8, 16, QLatin1Char('0'))
                                                .arg(worst, 0, 'f', 2));
                    }
                }
            }
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " unreadable panels:\n"
                                    << failures.join(u'\n').toStdString();
}

} // namespace
} // namespace vellora
