/*
 * Works out where the workspace's sidebar, pane and left-pane handle stand for a given screen
 * size. Below `wideMinWidth` the layout is narrow: the sidebar and the pane share the whole
 * rectangle and there is no handle. In the wide layout everything sits inside a 10-unit margin,
 * and a collapsed left pane gives the pane the whole inner area.
 */
#include "presentation/screens/workspace_screen/workspace_screen_layout.h"

#include "presentation/screens/workspace_drawer/workspace_display_settings.h"

#include <algorithm>

namespace vellora {

using namespace workspace_layout;

bool isWideWorkspaceWidth(double width)
{
    return width >= wideMinWidth;
}

WorkspaceScreenGeometry workspaceScreenGeometry(const QSizeF& available,
                                                DesktopLeftPaneWidth leftPaneWidth,
                                                bool leftPaneCollapsed)
{
    if (!isWideWorkspaceWidth(available.width())) {
        const QRectF whole(QPointF(0, 0), available);
        return {.wide = false, .sidebar = whole, .pane = whole, .handle = {}};
    }
    // Clamping at zero keeps the inner size from going negative when the screen is shorter than
    // twice the margin.
    const QRectF inner(QPointF(outerMargin, outerMargin),
                       QSizeF(std::max(0.0, available.width() - 2 * outerMargin),
                              std::max(0.0, available.height() - 2 * outerMargin)));
    // The handle is centred vertically. For example, a height of 600 gives an inner height of 580,
    // so the handle's top is 10 + (580 - 52) / 2 = 274.
    const double handleTop = inner.top() + std::max(0.0, (inner.height() - handleHeight) / 2);
    if (leftPaneCollapsed) {
        return {
            .wide = true,
            .sidebar = {},
            .pane = inner,
            .handle = QRectF(inner.left(), handleTop, handleWidth, handleHeight),
        };
    }
    // The pane starts after the sidebar and the gap, at 10 + w + 10 for a sidebar of width w. Its
    // width is clamped at zero so that a sidebar wider than the room left yields an empty pane.
    const double sidebarWidth = sidebarWidthFor(leftPaneWidth);
    const double paneLeft = inner.left() + sidebarWidth + gap;
    return {
        .wide = true,
        .sidebar = QRectF(inner.left(), inner.top(), sidebarWidth, inner.height()),
        .pane =
            QRectF(paneLeft, inner.top(), std::max(0.0, inner.right() - paneLeft), inner.height()),
        // Straddles the gap and the pane's edge.
        .handle =
            QRectF(inner.left() + sidebarWidth + gap - 9, handleTop, handleWidth, handleHeight),
    };
}

} // namespace vellora
