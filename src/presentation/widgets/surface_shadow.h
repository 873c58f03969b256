#pragma once

#include "presentation/theme/app_theme_token_access.h"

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

    void setShadows(const std::vector<AppShadow>& shadows, qreal cornerRadius);

private:
    QPointer<SurfaceShadowPainter> m_painter;
};

} // namespace vellora
