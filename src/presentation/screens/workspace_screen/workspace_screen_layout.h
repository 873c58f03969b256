#pragma once

#include <QRectF>
#include <QSizeF>

namespace vellora {

enum class DesktopLeftPaneWidth;

// Where the workspace's views stand, from the room the screen has and the left pane's choice.
struct WorkspaceScreenGeometry
{
    // The sidebar stands beside the pane; otherwise one of them fills the screen.
    bool wide = false;
    // Empty while the left pane is collapsed.
    QRectF sidebar;
    QRectF pane;
    // The left pane's toggle handle; empty in the narrow layout.
    QRectF handle;

    bool operator==(const WorkspaceScreenGeometry& other) const = default;
};

namespace workspace_layout {
inline constexpr double wideMinWidth = 980;
inline constexpr double outerMargin = 10;
inline constexpr double gap = 10;
inline constexpr double handleWidth = 18;
inline constexpr double handleHeight = 52;
} // namespace workspace_layout

bool isWideWorkspaceWidth(double width);

// In the narrow layout the sidebar and the pane each get the whole screen.
WorkspaceScreenGeometry workspaceScreenGeometry(const QSizeF& available,
                                                DesktopLeftPaneWidth leftPaneWidth,
                                                bool leftPaneCollapsed);

} // namespace vellora
