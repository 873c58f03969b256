#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QPixmap>
#include <QWidget>

namespace vellora {

// The backdrop of the full-window pages: from back to front the theme's page colour, the
// wallpaper (covering the area, cropped at the theme's alignment) and the overlay tint, with
// the page on top. The page paints no background of its own, so the backdrop shows through
// wherever it has no panel.
class AppThemedBackground final : public QWidget
{
    Q_OBJECT

public:
    explicit AppThemedBackground(QWidget* child, const AppThemeData& theme,
                                 QWidget* parent = nullptr);

    void setTheme(const AppThemeData& theme);
    const AppBackgroundTheme& backgroundTheme() const { return m_background; }
    // Whether the picture of the current theme could be loaded and is drawn.
    bool showsWallpaper() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choosePicture();
    void decodePictureForCurrentSize();

    quint32 m_pageColor = 0;
    AppBackgroundTheme m_background;
    QString m_picturePath;
    // The full size of the chosen picture, read from its header; empty when it cannot be read.
    QSize m_pictureSize;
    // The picture decoded straight at the shown size and crop, made when first painted at a size
    // (the full-size picture is never kept).
    QPixmap m_shown;
    QSize m_shownFor;
    qreal m_shownRatio = 0;
    QPointF m_shownAlignment;
};

} // namespace vellora
