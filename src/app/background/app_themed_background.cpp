#include "app/background/app_themed_background.h"

#include "app/background/app_background_image.h"
#include "core/logging/app_logger.h"
#include "presentation/theme/app_theme_token_access.h"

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
    loadPicture();
    update();
}

bool AppThemedBackground::showsWallpaper() const
{
    return m_background.hasWallpaper() && !m_picture.isNull();
}

void AppThemedBackground::loadPicture()
{
    const QString path = m_background.hasWallpaper() ? *m_background.imageAssetPath : QString();
    if (path == m_loadedPath)
        return;
    m_loadedPath = path;
    m_picture = QImage();
    m_scaled = QPixmap();
    if (path.isEmpty())
        return;
    m_picture = QImage(resourcePathOfAsset(path));
    if (m_picture.isNull())
        AppLogger::instance().warning(QStringLiteral("background picture could not be loaded"),
                                      LogCategory::app, {{QStringLiteral("path"), path}});
}

void AppThemedBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF area = rect();
    painter.fillRect(area, QColor::fromRgba(m_pageColor));
    if (!showsWallpaper())
        return;
    // Scaling the full picture on every frame of a transition would stall it; the cropped copy
    // is made once per size and alignment.
    const qreal ratio = devicePixelRatioF();
    if (m_scaled.isNull() || m_scaledFor != size() ||
        m_scaledAlignment != m_background.imageAlignment) {
        const QRectF source =
            coverSourceRect(m_picture.size(), area.size(), m_background.imageAlignment);
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        m_scaled = QPixmap::fromImage(
            m_picture.copy(source.toAlignedRect())
                .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(ratio);
        m_scaledFor = size();
        m_scaledAlignment = m_background.imageAlignment;
    }
    painter.drawPixmap(QPointF(0, 0), m_scaled);
    paintOverlay(painter, area, m_background);
}

} // namespace vellora

#include "moc_app_themed_background.cpp"
