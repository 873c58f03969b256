/*
 * Checks the painted header icon, the split button surface and the soft shadows drawn beneath
 * surfaces. The icon tests read its scaled geometry and its rendered pixels, then follow each
 * catalog theme's accent colours. The split button test checks that hover belongs to the whole
 * surface while clicks reach only the part under the pointer. The shadow tests count shadow
 * renders through softShadowRenderCount to show that surfaces with the same shadows and size share
 * one render. They then compare what the backdrop shows with the same shadows painted directly
 * layer by layer.
 */
#include "presentation/widgets/app_split_button_surface.h"
#include "presentation/widgets/surface_shadow.h"
#include "presentation/widgets/vellora_header_icon.h"

#include "presentation/theme/app_soft_shadows.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/app_theme_token_access.h"

#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vellora {
namespace {

// Only DrawChildren is passed, not DrawWindowBackground, so areas the widgets leave unpainted stay
// transparent and alpha can be read from them.
QImage rendered(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

TEST(VelloraHeaderIconTest, ScalesWithItsSize)
{
    // The chevron's stroke is a tenth of the icon's size: 28 gives 2.8.
    EXPECT_DOUBLE_EQ(VelloraHeaderIconPainter::chevronStrokeWidth(28), 2.8);
    EXPECT_NEAR(VelloraHeaderIcon::cornerRadius(28), 10, 0.1);

    QWidget window;
    window.resize(60, 60);
    auto* icon = new VelloraHeaderIcon(28, &window);
    icon->move(16, 8);
    window.show();
    // Cuts the icon's own 28 x 28 area out of the window render, so pixel (0, 0) is the icon's
    // top-left corner.
    const QImage image = rendered(window).copy(16, 8, 28, 28);
    EXPECT_LT(qAlpha(image.pixel(0, 0)), 64) << "the rounded corner shows at most the glow";
    // The chevron's tip is painted in the near-white glyph colour.
    const QColor tip = image.pixelColor(int(0.49 * 28), int(0.49 * 28));
    EXPECT_GT(tip.lightness(), 200);
}

TEST(VelloraHeaderIconTest, AThemeChangeTakesItsAccentColours)
{
    VelloraHeaderIcon icon(46);
    // Every theme in the catalog is applied in turn to one icon, so each change must replace the
    // previous theme's colours.
    for (const VelloraThemeDefinition* definition : AppThemeCatalog::all()) {
        icon.setTheme(&definition->theme);
        const AppGradientGlowTokens accent = appAccentGradientGlow(definition->theme);
        // The accent tokens are QRgb values with alpha, so they are compared through
        // QColor::fromRgba.
        EXPECT_EQ(icon.gradientStart(), QColor::fromRgba(accent.start));
        EXPECT_EQ(icon.gradientEnd(), QColor::fromRgba(accent.end));
    }
}

TEST(AppSplitButtonSurfaceTest, TintsAsAWholeAndLeavesClicksToItsParts)
{
    auto* primary = new QPushButton(QStringLiteral("Project"));
    auto* trailing = new QPushButton(QStringLiteral("v"));
    AppSplitButtonSurface surface(primary, trailing, true);
    surface.resize(240, 36);
    surface.show();
    const QColor restingLine = surface.lineColor();

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&surface, &enter);
    EXPECT_TRUE(surface.isHovered());
    // The pointer moving onto the trailing part is still over the surface.
    QEnterEvent enterTrailing(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(trailing, &enterTrailing);
    EXPECT_TRUE(surface.isHovered());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&surface, &leave);
    EXPECT_FALSE(surface.isHovered());
    // After the leave, the hover animation may still be running. The line colour must be back to
    // its resting value exactly when the progress has reached zero.
    EXPECT_EQ(surface.hoverProgress() == 0, surface.lineColor() == restingLine);

    QSignalSpy primaryClicks(primary, &QPushButton::clicked);
    QSignalSpy trailingClicks(trailing, &QPushButton::clicked);
    // A click on the trailing part reaches only that button, not the primary part or the surface.
    QTest::mouseClick(trailing, Qt::LeftButton);
    EXPECT_EQ(primaryClicks.count(), 0);
    EXPECT_EQ(trailingClicks.count(), 1);
    EXPECT_EQ(surface.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_GT(primary->width(), trailing->width()) << "the primary part takes the free width";
}

// Surfaces in a coloured backdrop, each with its shadows painted beneath it.
class SurfaceShadowTest : public ::testing::Test
{
protected:
    // Corner radius and inset shared by every surface's shadows and by the direct drawing they are
    // compared with.
    static constexpr qreal radius = 16;
    const QMarginsF inset{2, 1.5, 2, 1.5};

    SurfaceShadowTest()
    {
        // An opaque filled backdrop gives the translucent shadows a real colour to blend with in
        // both images.
        backdrop.resize(420, 260);
        backdrop.setAutoFillBackground(true);
        QPalette palette = backdrop.palette();
        palette.setColor(QPalette::Window, QColor(0xe8, 0xec, 0xf2));
        backdrop.setPalette(palette);
    }

    // The surface is a child of the backdrop. Its SurfaceShadow is kept in shadowsOf, which is
    // declared after backdrop and so is destroyed first, while the surfaces still exist.
    QWidget& addSurface(const QRect& geometry, const std::vector<AppShadow>& shadows)
    {
        auto& surface = *new QWidget(&backdrop);
        surface.setGeometry(geometry);
        surface.show();
        shadowsOf.push_back(std::make_unique<SurfaceShadow>(&surface));
        shadowsOf.back()->setShadows(shadows, radius, inset);
        return surface;
    }

    // The backdrop with each surface's shadows drawn layer by layer straight onto it.
    QImage drawnDirectly(const std::vector<std::pair<QWidget*, std::vector<AppShadow>>>& surfaces)
    {
        QImage image(backdrop.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(backdrop.palette().color(QPalette::Window));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const auto& [surface, shadows] : surfaces) {
            // The box is the surface grown by the shadows' pixel margins. Inside the translated
            // box the surface starts at (left, top), and the shadow shape is that rectangle shrunk
            // by the inset.
            const QMargins margins = appSoftShadowPixelMargins(shadows);
            const QRect box = surface->geometry().marginsAdded(margins);
            painter.save();
            // The clip keeps each shadow within its box, as the drawing on the backdrop is limited
            // to that area.
            painter.setClipRect(box);
            painter.translate(box.topLeft());
            paintSoftShadows(
                painter, QRectF(QPointF(margins.left(), margins.top()), surface->size()) - inset,
                radius, shadows);
            painter.restore();
        }
        return image;
    }

    QImage shown()
    {
        QImage image(backdrop.size(), QImage::Format_ARGB32_Premultiplied);
        // No fill first: autoFillBackground paints the whole backdrop opaque.
        backdrop.render(&image);
        return image;
    }

    // Largest difference in any one channel over all pixels. Both images must be the same size.
    static int largestChannelDifference(const QImage& a, const QImage& b)
    {
        int largest = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                largest =
                    std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            }
        }
        return largest;
    }

    QWidget backdrop;
    std::vector<std::unique_ptr<SurfaceShadow>> shadowsOf;
};

// A one-layer look and a two-layer look, each given to surfaces of two sizes below.
const std::vector<AppShadow> dropShadow{{0x40102030, 14, 0, QPointF(0, 8)}};
const std::vector<AppShadow> twoShadows{{0x28000000, 22, 0, QPointF(0, 12)},
                                        {0x5a3c7cff, 18, 2, QPointF(3, -2)}};

TEST_F(SurfaceShadowTest, SurfacesOfOneLookAndSizeDrawTheirShadowsOnce)
{
    QWidget& first = addSurface({20, 20, 120, 60}, twoShadows);
    addSurface({160, 20, 120, 60}, twoShadows);
    QWidget& other = addSurface({300, 20, 90, 60}, dropShadow);
    // The counter is shared across tests, so only its growth from here on is checked.
    const quint64 before = softShadowRenderCount();
    shown();
    // Two surfaces share one look and size and need one render, and the third needs another. A
    // second show reuses both renders.
    EXPECT_EQ(softShadowRenderCount() - before, 2u);
    shown();
    EXPECT_EQ(softShadowRenderCount() - before, 2u);

    // A new size or a new look is drawn once more.
    first.resize(120, 64);
    other.resize(90, 64);
    shown();
    EXPECT_EQ(softShadowRenderCount() - before, 4u);
}

TEST_F(SurfaceShadowTest, KeptShadowsLookAsIfDrawnLayerByLayer)
{
    // Each look drawn once, kept, then drawn from what was kept at another place. Six translucent
    // layers blended one by one round differently from the same layers blended as one image:
    // by a few levels of 255, never visibly.
    QWidget& first = addSurface({24, 18, 130, 70}, dropShadow);
    QWidget& second = addSurface({220, 30, 130, 70}, dropShadow);
    QWidget& third = addSurface({24, 150, 150, 76}, twoShadows);
    QWidget& fourth = addSurface({220, 136, 150, 76}, twoShadows);
    // The direct drawing adds the surfaces in the same order as they were created, and no two
    // boxes here overlap.
    EXPECT_LE(largestChannelDifference(shown(), drawnDirectly({{&first, dropShadow},
                                                               {&second, dropShadow},
                                                               {&third, twoShadows},
                                                               {&fourth, twoShadows}})),
              3);
}

} // namespace
} // namespace vellora
