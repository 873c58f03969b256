#pragma once

#include "presentation/widgets/surface_shadow.h"

#include <QMargins>
#include <QWidget>

namespace vellora {

struct AppThemeData;

// The rounded surface that the workspace pane, the sidebar and the composer sit on: the child
// inside the padding, on the theme's surface colour (softened over a wallpaper as every panel
// is), with an outline and the panel shadows.
class Panel final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 18;

    Panel(QWidget* child, const QMargins& padding, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    void setTheme(const AppThemeData& theme);
    // 18 unless a surface asks for a rounder one; set before the theme, which shapes the shadow.
    void setCornerRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_child;
    qreal m_cornerRadius = cornerRadius;
    quint32 m_surface = 0;
    quint32 m_outline = 0;
    qreal m_outlineWidth = 1;
    SurfaceShadow m_shadow{this};
};

} // namespace vellora
