/*
 * Tests app_icon: looking up names as code points, that the embedded font holds a glyph for each
 * icon the pane uses, how paint places and colours a glyph, and the QIcon it builds. painted draws
 * one icon into a transparent image, and inkOf sums the non-transparent pixels, their bounding box
 * and an opaque colour, which the paint and icon tests then check.
 */
#include "presentation/widgets/app_icon.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// The icon names the pane draws; each must resolve to a code point and have a glyph.
const QStringList paneIconNames = {
    u"forum"_s,         u"edit_note"_s,      u"add"_s,         u"arrow_back"_s,  u"edit"_s,
    u"history"_s,       u"delete_outline"_s, u"unfold_more"_s, u"unfold_less"_s, u"close"_s,
    u"sticky_note_2"_s, u"content_copy"_s,   u"expand_more"_s, u"push_pin"_s,    u"swap_vert"_s,
};

struct Ink
{
    int pixels = 0;
    QRect bounds;
    // The last fully opaque pixel in scan order, or 0 when none is opaque.
    QRgb opaqueColor = 0;
};

Ink inkOf(const QImage& image)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            ++ink.pixels;
            // Uniting with an empty rect gives the other rect, so the first inked pixel starts the
            // bounds.
            ink.bounds |= QRect(x, y, 1, 1);
            if (qAlpha(pixel) == 255)
                ink.opaqueColor = pixel;
        }
    }
    return ink;
}

QImage painted(QStringView name, const QRectF& box, const QSize& size = {48, 48})
{
    // Not premultiplied, so a fully opaque pixel reads back as the painted colour.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    app_icon::paint(painter, box, name, QColor(0xFF2060C0));
    return image;
}

TEST(AppIconTest, NamesMapToTheCodePointsOfThePackage)
{
    EXPECT_EQ(app_icon::codePoint(u"content_copy"), char32_t(0xe14d));
    EXPECT_EQ(app_icon::codePoint(u"add"), char32_t(0xe145));
    EXPECT_EQ(app_icon::codePoint(u"10k"), char32_t(0xe951)) << "the first name of the table";
    EXPECT_EQ(app_icon::codePoint(u"zoom_out_map"), char32_t(0xe56b)) << "the last name";
    // Lookup is exact: a different case, a trailing space, a prefix or the empty name all find
    // nothing.
    for (const QString& name : {u""_s, u"no_such_icon"_s, u"Add"_s, u"add "_s, u"ad"_s})
        EXPECT_FALSE(app_icon::codePoint(name).has_value()) << name.toStdString();
}

TEST(AppIconTest, EveryIconOfThePaneIsAGlyphOfTheEmbeddedFont)
{
    const QFont font = app_icon::font(24);
    EXPECT_FALSE(font.family().isEmpty());
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    // Matching the family names shows the raw font resolved to the embedded face and not to a
    // substitute.
    EXPECT_EQ(raw.familyName(), font.family()) << "no other font stands in";
    for (const QString& name : paneIconNames) {
        const std::optional<char32_t> code = app_icon::codePoint(name);
        ASSERT_TRUE(code.has_value()) << name.toStdString();
        EXPECT_TRUE(raw.supportsCharacter(uint(*code))) << name.toStdString();
    }
}

TEST(AppIconTest, PaintsTheGlyphCentredInItsBoxInTheColourGiven)
{
    for (const QString& name : paneIconNames) {
        // The 32 px box sits inside the 48 px image, so ink spilling outside the box would widen
        // the bounds past it.
        const Ink ink = inkOf(painted(name, QRectF(8, 8, 32, 32)));
        EXPECT_GT(ink.pixels, 20) << name.toStdString();
        EXPECT_TRUE(QRect(8, 8, 32, 32).contains(ink.bounds)) << name.toStdString();
        EXPECT_EQ(ink.opaqueColor, 0xFF2060C0u) << name.toStdString();
    }
    // An icon whose glyph fills the box both ways sits in its middle.
    const Ink add = inkOf(painted(u"add", QRectF(8, 8, 32, 32)));
    // The box centre is 8 + 32 / 2 = 24 on both axes; 1.5 px allows for the glyph's rounding.
    EXPECT_NEAR(add.bounds.center().x(), 24, 1.5);
    EXPECT_NEAR(add.bounds.center().y(), 24, 1.5);

    EXPECT_EQ(inkOf(painted(u"no_such_icon", QRectF(8, 8, 32, 32))).pixels, 0);
    // A box of zero width paints nothing.
    EXPECT_EQ(inkOf(painted(u"add", QRectF(8, 8, 0, 32))).pixels, 0) << "an empty box";
}

TEST(AppIconTest, IconsScaleAndDimWhenDisabled)
{
    EXPECT_TRUE(app_icon::icon(u"no_such_icon", Qt::black, 16).isNull());

    const QIcon icon = app_icon::icon(u"close", QColor(0xFF000000), 16);
    ASSERT_FALSE(icon.isNull());
    // Only 16 px is listed, yet the icon still yields a 32 px pixmap when asked.
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
    const QImage normal = icon.pixmap(QSize(32, 32)).toImage();
    EXPECT_EQ(normal.size(), QSize(32, 32));
    // Converted so pixel() reads non-premultiplied ARGB whatever format the pixmap uses.
    const Ink ink = inkOf(normal.convertToFormat(QImage::Format_ARGB32));
    EXPECT_GT(ink.pixels, 40);
    EXPECT_EQ(ink.opaqueColor, 0xFF000000u);

    const QImage disabled = icon.pixmap(QSize(32, 32), QIcon::Disabled)
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
    // The highest alpha over the whole disabled pixmap.
    int strongest = 0;
    for (int y = 0; y < disabled.height(); ++y)
        for (int x = 0; x < disabled.width(); ++x)
            strongest = std::max(strongest, qAlpha(disabled.pixel(x, y)));
    EXPECT_GT(strongest, 0);
    // 38 % of 255 is about 97, so the strongest pixel must stay at or under 100, well below the
    // 255 of the normal pixmap.
    EXPECT_LE(strongest, 100) << "dimmed to about 38 %";
}

} // namespace
} // namespace vellora
