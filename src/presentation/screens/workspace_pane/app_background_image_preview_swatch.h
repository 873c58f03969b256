#pragma once

#include "presentation/theme/app_background_image.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace vellora {

// A small picture of a wallpaper: the picture scaled to cover the box, clipped to a rounded
// rectangle with a 1 px outline. The background menu shows one per picture; the drawer's tile
// shows the chosen one.
class AppBackgroundImagePreviewSwatch final : public QWidget
{

public:
    static constexpr qreal defaultBorderRadius = 8;

    AppBackgroundImagePreviewSwatch(const AppBackgroundImageDefinition& definition,
                                    const QSize& size, const QColor& outline,
                                    qreal borderRadius = defaultBorderRadius,
                                    QWidget* parent = nullptr);

    AppBackgroundImageId imageId() const { return m_imageId; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppBackgroundImageId m_imageId;
    QString m_assetPath;
    QColor m_outline;
    qreal m_borderRadius;
};

// The wallpaper at `assetPath` decoded at the size that covers `size` device pixels, cut to
// `size` around its centre; cached, so a menu opened again decodes nothing. Null when the
// picture cannot be read.
QPixmap backgroundImageCoverThumbnail(const QString& assetPath, const QSize& size);

} // namespace vellora
