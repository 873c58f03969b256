/*
 * Makes cover-cropped thumbnails of wallpaper assets and paints them as rounded swatches.
 * `backgroundImageCoverThumbnail` decodes each picture at just the size that covers the box, cuts
 * the centre out and keeps it in QPixmapCache under its path and pixel size. Each `paintEvent`
 * asks it again, so only the first paint at a given size and device ratio decodes anything.
 */
#include "presentation/screens/workspace_pane/app_background_image_preview_swatch.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <cmath>

namespace vellora {

QPixmap backgroundImageCoverThumbnail(const QString& assetPath, const QSize& size)
{
    // An empty box would give a zero scale and an empty crop, so it returns null without caching.
    if (size.isEmpty())
        return {};
    const QString cacheKey = QStringLiteral("backgroundCover:%1:%2x%3")
                                 .arg(assetPath)
                                 .arg(size.width())
                                 .arg(size.height());
    QPixmap cached;
    if (QPixmapCache::find(cacheKey, &cached))
        return cached;

    QImageReader reader(resourcePathOfAsset(assetPath));
    const QSize full = reader.size();
    // Unreadable or unsized files are not cached either, so each paint tries again.
    if (full.isEmpty())
        return {};
    // Decoding straight at the covering size keeps a menu of ninety pictures quick: the JPEG
    // decoder scales while it reads instead of building the full picture first.
    const qreal scale =
        std::max(qreal(size.width()) / full.width(), qreal(size.height()) / full.height());
    // Example: a 4000x3000 picture for a 120x80 box gives scale max(0.03, 0.0267) = 0.03, so
    // covering 120x90 and offset (0, 5). The max keeps each side at least the box's if rounding
    // falls short.
    const QSize covering(std::max(size.width(), int(std::ceil(full.width() * scale))),
                         std::max(size.height(), int(std::ceil(full.height() * scale))));
    reader.setScaledSize(covering);
    const QImage picture = reader.read();
    if (picture.isNull())
        return {};
    const QPoint offset((picture.width() - size.width()) / 2,
                        (picture.height() - size.height()) / 2);
    const QPixmap thumbnail = QPixmap::fromImage(picture.copy(QRect(offset, size)));
    QPixmapCache::insert(cacheKey, thumbnail);
    return thumbnail;
}

AppBackgroundImagePreviewSwatch::AppBackgroundImagePreviewSwatch(
    const AppBackgroundImageDefinition& definition, const QSize& size, const QColor& outline,
    qreal borderRadius, QWidget* parent)
    : QWidget(parent)
    , m_imageId(definition.id)
    , m_assetPath(definition.assetPath)
    , m_outline(outline)
    , m_borderRadius(borderRadius)
{
    setFixedSize(size);
    // Presses pass through to the widget beneath, which handles the choice.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(definition.title);
}

void AppBackgroundImagePreviewSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1 px outline falls on pixel centres inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, m_borderRadius, m_borderRadius);

    const qreal ratio = devicePixelRatioF();
    QPixmap picture = backgroundImageCoverThumbnail(
        m_assetPath, QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))));
    if (!picture.isNull()) {
        // With the ratio set, the pixmap draws back at the widget's logical size.
        picture.setDevicePixelRatio(ratio);
        painter.save();
        painter.setClipPath(clip);
        painter.drawPixmap(rect().topLeft(), picture);
        painter.restore();
    }
    painter.setPen(QPen(m_outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(clip);
}

} // namespace vellora
