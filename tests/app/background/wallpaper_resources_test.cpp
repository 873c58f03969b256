#include "decoded_wallpapers.h"

#include "presentation/theme/app_background_image.h"

#include <QSet>

#include <gtest/gtest.h>

namespace vellora {
namespace {

// Whether a JPEG file's frame is progressive (a start-of-frame marker SOF2, SOF6, SOF10 or
// SOF14 before the first scan).
bool isProgressiveJpeg(const QByteArray& bytes)
{
    qsizetype at = 2; // after the start-of-image marker
    while (at + 4 <= bytes.size() && static_cast<quint8>(bytes[at]) == 0xFF) {
        const quint8 marker = static_cast<quint8>(bytes[at + 1]);
        if (marker == 0xDA) // start of scan: no frame header after this
            return false;
        if (marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE)
            return true;
        const int length =
            (static_cast<quint8>(bytes[at + 2]) << 8) | static_cast<quint8>(bytes[at + 3]);
        at += 2 + length;
    }
    return false;
}

TEST(WallpaperResources, EveryPictureIsEmbeddedDecodesAndIsItsOwn)
{
    QSet<QByteArray> digests;
    for (const test::DecodedWallpaper& picture : test::decodedWallpapers()) {
        const std::string path = picture.path.toStdString();
        ASSERT_TRUE(picture.opened) << path;
        ASSERT_TRUE(picture.decodedSize.isValid()) << path;
        EXPECT_GE(picture.decodedSize.width(), 1280);
        EXPECT_GE(picture.decodedSize.height(), 800);
        EXPECT_LT(picture.bytes.size(), 200 * 1024) << "wallpapers stay small: " << path;
        // A progressive file decodes in about twice the time, and one is decoded before the
        // program's first frame.
        EXPECT_FALSE(isProgressiveJpeg(picture.bytes)) << path;
        // Distinct pictures, not merely distinct files: compare a small thumbnail of each.
        digests.insert(QByteArray(reinterpret_cast<const char*>(picture.thumbnail.constBits()),
                                  picture.thumbnail.sizeInBytes()));
    }
    EXPECT_EQ(digests.size(), appBackgroundImageCount);
}

} // namespace
} // namespace vellora
