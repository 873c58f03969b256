#pragma once

#include "presentation/theme/app_background_image.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

namespace vellora::test {

// One embedded wallpaper as the tests look at it: its file, how it decoded and the reduced copies
// they compare (the full pictures are too large to keep).
struct DecodedWallpaper
{
    AppBackgroundImageId id{};
    QString path;
    bool opened = false;
    QByteArray bytes;
    QSize decodedSize; // empty when the bytes did not decode as a JPEG
    QImage thumbnail;  // 32 × 20, fast scaling: tells the pictures apart
    QImage regions;    // 96 × 54, smooth scaling: areas about the size of a line of text
};

// Every wallpaper of the catalogue in its order, decoded once per test program: decoding them is
// most of the cost of the tests that read them, and they only read.
inline const std::vector<DecodedWallpaper>& decodedWallpapers()
{
    static const std::vector<DecodedWallpaper> pictures = [] {
        std::vector<DecodedWallpaper> decoded;
        for (const AppBackgroundImageId id : AppBackgroundImageCatalog::allIds()) {
            DecodedWallpaper& picture = decoded.emplace_back();
            picture.id = id;
            picture.path = resourcePathOfAsset(AppBackgroundImageCatalog::of(id).assetPath);
            QFile file(picture.path);
            picture.opened = file.open(QIODevice::ReadOnly);
            picture.bytes = file.readAll();
            const QImage image = QImage::fromData(picture.bytes, "JPEG");
            if (image.isNull())
                continue;
            picture.decodedSize = image.size();
            picture.thumbnail = image.scaled(32, 20).convertToFormat(QImage::Format_RGB32);
            picture.regions = image.scaled(96, 54, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_RGB32);
        }
        return decoded;
    }();
    return pictures;
}

} // namespace vellora::test
