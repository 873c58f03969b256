#include "app/background/app_background_image.h"

#include <QFile>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

namespace vellora {
namespace {

TEST(WallpaperResources, EveryPictureIsEmbeddedDecodesAndIsItsOwn)
{
    QSet<QByteArray> digests;
    for (const AppBackgroundImageId id : AppBackgroundImageCatalog::allIds()) {
        const QString path = resourcePathOfAsset(AppBackgroundImageCatalog::of(id).assetPath);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        const QImage image = QImage::fromData(bytes, "JPEG");
        ASSERT_FALSE(image.isNull()) << path.toStdString();
        EXPECT_GE(image.width(), 1280);
        EXPECT_GE(image.height(), 800);
        EXPECT_LT(bytes.size(), 200 * 1024) << "wallpapers stay small: " << path.toStdString();
        // Distinct pictures, not merely distinct files: compare a small thumbnail of each.
        const QImage thumbnail = image.scaled(32, 20).convertToFormat(QImage::Format_RGB32);
        digests.insert(QByteArray(reinterpret_cast<const char*>(thumbnail.constBits()),
                                  thumbnail.sizeInBytes()));
    }
    EXPECT_EQ(digests.size(), appBackgroundImageCount);
}

} // namespace
} // namespace vellora
