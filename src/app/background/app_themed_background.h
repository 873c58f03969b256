#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QImage>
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
    void loadPicture();

    quint32 m_pageColor = 0;
    AppBackgroundTheme m_background;
    QString m_loadedPath;
    QImage m_picture;
    // The picture scaled and cropped for the current size, made when first painted at it.
    QPixmap m_scaled;
    QSize m_scaledFor;
    QPointF m_scaledAlignment;
};

} // namespace vellora
