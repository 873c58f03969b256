#include "presentation/widgets/app_split_button_surface.h"
#include "presentation/widgets/vellora_header_icon.h"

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

QImage rendered(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

TEST(VelloraHeaderIconTest, ScalesWithItsSize)
{
    EXPECT_DOUBLE_EQ(VelloraHeaderIconPainter::chevronStrokeWidth(28), 2.8);
    EXPECT_NEAR(VelloraHeaderIcon::cornerRadius(28), 10, 0.1);

    QWidget window;
    window.resize(60, 60);
    auto* icon = new VelloraHeaderIcon(28, &window);
    icon->move(16, 8);
    window.show();
    const QImage image = rendered(window).copy(16, 8, 28, 28);
    EXPECT_LT(qAlpha(image.pixel(0, 0)), 64) << "the rounded corner shows at most the glow";
    // The chevron's tip is painted in the near-white glyph colour.
    const QColor tip = image.pixelColor(int(0.49 * 28), int(0.49 * 28));
    EXPECT_GT(tip.lightness(), 200);
}

TEST(VelloraHeaderIconTest, AThemeChangeTakesItsAccentColours)
{
    VelloraHeaderIcon icon(46);
    for (const VelloraThemeDefinition* definition : AppThemeCatalog::all()) {
        icon.setTheme(&definition->theme);
        const AppGradientGlowTokens accent = appAccentGradientGlow(definition->theme);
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
    EXPECT_EQ(surface.hoverProgress() == 0, surface.lineColor() == restingLine);

    QSignalSpy primaryClicks(primary, &QPushButton::clicked);
    QSignalSpy trailingClicks(trailing, &QPushButton::clicked);
    QTest::mouseClick(trailing, Qt::LeftButton);
    EXPECT_EQ(primaryClicks.count(), 0);
    EXPECT_EQ(trailingClicks.count(), 1);
    EXPECT_EQ(surface.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_GT(primary->width(), trailing->width()) << "the primary part takes the free width";
}

} // namespace
} // namespace vellora
