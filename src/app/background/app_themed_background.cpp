#include "app/background/app_themed_background.h"

#include "core/logging/app_logger.h"
#include "presentation/theme/app_background_image.h"
#include "presentation/theme/app_theme_token_access.h"

#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace vellora {
namespace {

// The part of a picture of `pictureSize` that covers `area` when scaled to fill it, anchored at
// `alignment` (-1 to 1 on both axes, as the theme gives it).
QRectF coverSourceRect(const QSizeF& pictureSize, const QSizeF& area, const QPointF& alignment)
{
    const double scale =
        std::max(area.width() / pictureSize.width(), area.height() / pictureSize.height());
    const QSizeF shown(area.width() / scale, area.height() / scale);
    const double spareX = pictureSize.width() - shown.width();
    const double spareY = pictureSize.height() - shown.height();
    return {QPointF(spareX * (alignment.x() + 1) / 2, spareY * (alignment.y() + 1) / 2), shown};
}

void paintOverlay(QPainter& painter, const QRectF& rect, const AppBackgroundTheme& background)
{
    if (!background.hasOverlay())
        return;
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, QColor::fromRgba(background.overlayTopColor));
    gradient.setColorAt(1, QColor::fromRgba(background.overlayBottomColor));
    painter.fillRect(rect, gradient);
}

} // namespace

AppThemedBackground::AppThemedBackground(QWidget* child, const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("appThemedBackground"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    setTheme(theme);
}

void AppThemedBackground::setTheme(const AppThemeData& theme)
{
    const AppBackgroundTheme background = appBackgroundTheme(theme);
    if (theme.scaffoldBackground == m_pageColor && background == m_background)
        return;
    m_pageColor = theme.scaffoldBackground;
    m_background = background;
    choosePicture();
    update();
}

bool AppThemedBackground::showsWallpaper() const
{
    return m_background.hasWallpaper() && m_pictureSize.isValid();
}

void AppThemedBackground::choosePicture()
{
    const QString path = m_background.hasWallpaper() ? *m_background.imageAssetPath : QString();
    if (path == m_picturePath)
        return;
    m_picturePath = path;
    m_pictureSize = QSize();
    m_shown = QPixmap();
    if (path.isEmpty())
        return;
    // Only the header: the pixels are decoded once, at the size they are shown.
    QImageReader reader(resourcePathOfAsset(path));
    m_pictureSize = reader.canRead() ? reader.size() : QSize();
    if (m_pictureSize.isEmpty()) {
        m_pictureSize = QSize();
        AppLogger::instance().warning(QStringLiteral("background picture could not be loaded"),
                                      LogCategory::app, {{QStringLiteral("path"), path}});
    }
}

void AppThemedBackground::decodePictureForCurrentSize()
{
    const qreal ratio = devicePixelRatioF();
    const QRectF source =
        coverSourceRect(QSizeF(m_pictureSize), QSizeF(size()), m_background.imageAlignment);
    // The decoder crops and scales while it reads (a JPEG scales down in its own transform), so
    // no full-size copy is made.
    QImageReader reader(resourcePathOfAsset(m_picturePath));
    reader.setClipRect(source.toAlignedRect().intersected(QRect(QPoint(0, 0), m_pictureSize)));
    reader.setScaledSize((QSizeF(size()) * ratio).toSize());
    QImage picture = reader.read();
    if (picture.isNull()) {
        AppLogger::instance().warning(QStringLiteral("background picture could not be loaded"),
                                      LogCategory::app, {{QStringLiteral("path"), m_picturePath}});
        m_pictureSize = QSize();
        m_shown = QPixmap();
        return;
    }
    m_shown = QPixmap::fromImage(std::move(picture));
    m_shown.setDevicePixelRatio(ratio);
    m_shownFor = size();
    m_shownRatio = ratio;
    m_shownAlignment = m_background.imageAlignment;
}

void AppThemedBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF area = rect();
    painter.fillRect(area, QColor::fromRgba(m_pageColor));
    if (!showsWallpaper() || area.isEmpty())
        return;
    // Decoding on every frame of a transition would stall it; the shown picture is made once per
    // picture, size and alignment.
    if (m_shown.isNull() || m_shownFor != size() || m_shownRatio != devicePixelRatioF() ||
        m_shownAlignment != m_background.imageAlignment)
        decodePictureForCurrentSize();
    if (m_shown.isNull())
        return;
    painter.drawPixmap(QPointF(0, 0), m_shown);
    paintOverlay(painter, area, m_background);
}

} // namespace vellora

#include "moc_app_themed_background.cpp"
