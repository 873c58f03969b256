#pragma once

#include "presentation/theme/app_theme_token_access.h"

#include <QMarginsF>
#include <QPointer>

#include <vector>

class QWidget;

namespace vellora {

class SurfaceShadowPainter;

// The soft shadows of a rounded surface, painted beneath it in the room around it, so that the
// shadows never add to the surface's own size and a list can lay the surface out by its
// measured height. The painting lives beside the surface in the surface's parent, follows the
// surface's geometry, visibility and stacking, and goes when this object goes. A surface
// without a parent shows no shadow.
class SurfaceShadow
{
public:
    explicit SurfaceShadow(QWidget* surface);
    ~SurfaceShadow();
    SurfaceShadow(const SurfaceShadow&) = delete;
    SurfaceShadow& operator=(const SurfaceShadow&) = delete;

    // `inset`: where the surface lies inside the widget, when the widget keeps room of its own
    // around it.
    void setShadows(const std::vector<AppShadow>& shadows, qreal cornerRadius,
                    const QMarginsF& inset = {});

private:
    QPointer<SurfaceShadowPainter> m_painter;
};

} // namespace vellora
