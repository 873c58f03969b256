/*
 * Tests AppThemedBackground, which reparents the given child under itself, paints the theme's
 * scaffold colour and, when the theme names a picture that loads, draws it cropped to cover the
 * whole area at the theme's alignment, under a top-to-bottom overlay gradient. Each test renders
 * it with grab at chosen sizes and compares pixels with the magenta page colour or with a
 * reference crop of the picture. A theme whose picture fails to load falls back to the page
 * colour, and a later setTheme can bring the picture in.
 */
#include "app/background/app_themed_background.h"
#include "presentation/theme/app_background_image.h"
#include "presentation/theme/app_theme_catalog.h"

#include <QApplication>
#include <QLabel>

#include <cmath>

#include <gtest/gtest.h>

namespace vellora {
namespace {

constexpr quint32 kMagenta = 0xFFFF00FF; // a page colour no wallpaper contains

// The first argument is the picture path or none; the overlays default to 0, and the alignment
// starts at (-1, -1), the top-left as the crop cases below show.
AppThemeData backdropTheme(const std::optional<QString>& picture, quint32 overlayTop = 0,
                           quint32 overlayBottom = 0)
{
    AppThemeData theme = AppThemeCatalog::of(AppThemeId::neon).theme;
    theme.scaffoldBackground = kMagenta;
    theme.background =
        AppBackgroundTheme{picture, QPointF(-1, -1), overlayTop, overlayBottom, 0.84};
    return theme;
}

QImage renderBackdrop(AppThemedBackground& backdrop, QSize size)
{
    // Resizes before grabbing so the picture is cropped for the new size.
    backdrop.resize(size);
    return backdrop.grab().toImage();
}

const QString kBackdropPicture =
    QStringLiteral("assets/images/theme_backgrounds/coral_flow_wallpaper.jpg");

TEST(AppThemedBackground, WithoutAPictureShowsThePageColourUnderItsChild)
{
    auto* child = new QLabel(QStringLiteral("page"));
    // Overlay colours are given but there is no picture; the corner staying magenta shows the
    // overlay is drawn only over a picture.
    AppThemedBackground backdrop(child, backdropTheme(std::nullopt, 0xFF00FF00, 0xFF0000FF));
    EXPECT_EQ(child->parentWidget(), &backdrop);
    const QImage image = renderBackdrop(backdrop, {200, 100});
    EXPECT_EQ(image.pixel(199, 99), kMagenta) << "no overlay without a picture";
    EXPECT_FALSE(backdrop.showsWallpaper());
}

TEST(AppThemedBackground, PictureCoversTheAreaWhateverItsShape)
{
    AppThemedBackground backdrop(new QWidget, backdropTheme(kBackdropPicture));
    ASSERT_TRUE(backdrop.showsWallpaper());
    // A wide, a tall and a mid shape: corners and centre all non-magenta means the picture covers
    // the area rather than fitting inside it.
    for (const QSize size : {QSize(400, 60), QSize(60, 400), QSize(320, 200)}) {
        const QImage image = renderBackdrop(backdrop, size);
        for (const QPoint point :
             {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
              QPoint(size.width() - 1, size.height() - 1),
              QPoint(size.width() / 2, size.height() / 2)})
            EXPECT_NE(image.pixel(point), kMagenta)
                << size.width() << "x" << size.height() << " at " << point.x() << "," << point.y();
    }
}

// The mean difference per colour channel between two pictures of the same size.
double meanChannelDifference(const QImage& a, const QImage& b)
{
    // Both images go to one opaque format so alpha is ignored; the sum over three channels is
    // divided by 3 × width × height of the first image, so both must have the same size.
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    double total = 0;
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                     std::abs(qBlue(p) - qBlue(q));
        }
    return total / (3.0 * left.width() * left.height());
}

TEST(AppThemedBackground, ShowsThePartOfThePictureThatCoversTheAreaAtTheAlignment)
{
    const QImage full(resourcePathOfAsset(kBackdropPicture));
    // The expected source rectangles below rely on this 1280 × 800 size.
    ASSERT_EQ(full.size(), QSize(1280, 800));
    struct Case
    {
        QSize size;
        QPointF alignment;
        QRect expectedSource; // of the full picture
    };
    // 640 × 400 has the picture's ratio, so scale 0.5 shows all of it; for 300 × 400 the height
    // sets scale 0.5, so 600 source columns are used, from x 0 at -1 or 1280 - 600 = 680 at +1;
    // for 320 × 100 the width sets scale 0.25, so 400 rows are used, ending at the bottom for y
    // alignment 1.
    const Case cases[] = {
        {{640, 400}, {-1, -1}, {0, 0, 1280, 800}}, // the whole picture at half size
        {{300, 400}, {-1, -1}, {0, 0, 600, 800}},  // a tall area: the left edge
        {{300, 400}, {1, 1}, {680, 0, 600, 800}},  // ... or the right edge
        {{320, 100}, {0, 1}, {0, 400, 1280, 400}}, // a wide area: the bottom half
    };
    for (const Case& c : cases) {
        AppThemeData theme = backdropTheme(kBackdropPicture);
        theme.background->imageAlignment = c.alignment;
        AppThemedBackground backdrop(new QWidget, theme);
        const QImage shown = renderBackdrop(backdrop, c.size);
        const QImage expected =
            full.copy(c.expectedSource)
                .scaled(c.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // A mean of under 4 per channel allows for differences in smoothing while catching a crop
        // from the wrong place.
        EXPECT_LT(meanChannelDifference(shown, expected), 4.0)
            << c.size.width() << "x" << c.size.height() << " aligned " << c.alignment.x() << ","
            << c.alignment.y();
    }
}

TEST(AppThemedBackground, OverlayTintsThePictureFromTopToBottom)
{
    AppThemedBackground backdrop(new QWidget,
                                 backdropTheme(kBackdropPicture, 0xFF00FF00, 0xFF0000FF));
    const QImage image = renderBackdrop(backdrop, {200, 200});
    // The overlay colours are opaque, so the top row is almost pure green and the bottom row
    // almost pure blue.
    const QColor top = image.pixelColor(100, 0);
    const QColor bottom = image.pixelColor(100, 199);
    EXPECT_GT(top.green(), 240);
    EXPECT_LT(top.blue(), 15);
    EXPECT_GT(bottom.blue(), 240);
    EXPECT_LT(bottom.green(), 15);
}

TEST(AppThemedBackground, AMissingPictureLeavesThePageColour)
{
    // A path that does not load: no wallpaper, and the page colour shows even though overlays are
    // set.
    AppThemedBackground backdrop(
        new QWidget,
        backdropTheme(QStringLiteral("assets/images/theme_backgrounds/missing_wallpaper.jpg"),
                      0x8A0D1016, 0x991C2B44));
    EXPECT_FALSE(backdrop.showsWallpaper());
    EXPECT_EQ(renderBackdrop(backdrop, {50, 50}).pixel(25, 25), kMagenta);

    // A later theme with a real picture shows it.
    backdrop.setTheme(backdropTheme(kBackdropPicture));
    EXPECT_TRUE(backdrop.showsWallpaper());
}

} // namespace
} // namespace vellora
