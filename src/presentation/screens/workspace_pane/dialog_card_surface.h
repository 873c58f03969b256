#pragma once

#include "presentation/theme/app_theme_token_access.h"

#include <QRectF>

#include <vector>

class QPainter;

namespace vellora {

// How strongly a card shows as selected: 1 while its prompt is open in the composer, 0.5 while
// the pointer is over it, else 0.
double dialogCardSelectionWeight(bool isActive, bool isHovered);

// The surface of a prompt card: fill, outline and glow. Cards move between looks over 180 ms,
// so a look blends with another.
struct DialogCardSurfaceLook
{
    quint32 fill = 0;
    quint32 outline = 0;
    double outlineWidth = appOutlineWidth;
    std::vector<AppShadow> shadows;

    // The base surface tinted towards the subtle selection surface by the selection weight, the
    // outline moving towards the primary with it, and the primary's selected or hover glow. As
    // the target of files dragged over the window the card turns further to the primary, with a
    // 1.5 px primary outline and the drop glow, whatever else holds.
    static DialogCardSurfaceLook of(const AppThemeData& theme, bool isActive, bool isHovered,
                                    bool isAttachmentDropTarget);
    static DialogCardSurfaceLook lerp(const DialogCardSurfaceLook& a,
                                      const DialogCardSurfaceLook& b, double t);

    // The fill and outline in `box` (the outline inside it). The glow is painted apart, below
    // the cards (`paintShadows`).
    void paintSurface(QPainter& painter, const QRectF& box) const;
    // The glow around a card standing in `box`, not under it (a translucent fill shows what
    // lies below the card, not its own glow).
    void paintShadows(QPainter& painter, const QRectF& box) const;

    bool operator==(const DialogCardSurfaceLook&) const = default;
};

} // namespace vellora
