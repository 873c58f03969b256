/*
 * Checks how workspaceScreenGeometry splits the screen. Below a width of 980 the sidebar and the
 * pane each fill the whole screen and there is no handle. From 980 up, the sidebar, the pane and
 * an 18 by 52 handle sit inside a margin of 10.
 */
#include "presentation/screens/workspace_screen/workspace_screen_layout.h"

#include "presentation/screens/workspace_drawer/workspace_display_settings.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

TEST(WorkspaceScreenLayoutTest, TheWideLayoutStartsAt980)
{
    // The threshold is inclusive: 980 itself is wide, and any width under it, even 979.9, is
    // narrow.
    EXPECT_TRUE(isWideWorkspaceWidth(980));
    EXPECT_FALSE(isWideWorkspaceWidth(979.9));
    const auto narrow =
        workspaceScreenGeometry(QSizeF(979.9, 700), DesktopLeftPaneWidth::normal, false);
    EXPECT_FALSE(narrow.wide);
    EXPECT_EQ(narrow.sidebar, QRectF(0, 0, 979.9, 700)) << "one view at a time, the whole screen";
    EXPECT_EQ(narrow.pane, narrow.sidebar);
    EXPECT_TRUE(narrow.handle.isEmpty());
}

struct WideCase
{
    const char* name;
    DesktopLeftPaneWidth width;
    bool collapsed;
    // Inside the outer margin of 10.
    double sidebarWidth;
    double paneLeft;
    double handleLeft;
};

class WorkspaceScreenWideLayoutTest : public testing::TestWithParam<WideCase>
{};

TEST_P(WorkspaceScreenWideLayoutTest, PlacesSidebarPaneAndHandle)
{
    const WideCase& c = GetParam();
    const auto geometry = workspaceScreenGeometry(QSizeF(1200, 800), c.width, c.collapsed);
    ASSERT_TRUE(geometry.wide);
    constexpr double margin = 10;
    EXPECT_DOUBLE_EQ(geometry.sidebar.width(), c.sidebarWidth);
    // For Normal the sidebar runs from 10 to 296 and the pane starts at 306, a gap of 10. The
    // handle starts at 297 and is 18 wide, so it is centred on 306, the pane's left edge. In
    // Collapsed the pane and the handle both start at the margin.
    EXPECT_DOUBLE_EQ(geometry.pane.left() - margin, c.paneLeft);
    EXPECT_DOUBLE_EQ(geometry.pane.right(), 1200 - margin);
    EXPECT_DOUBLE_EQ(geometry.handle.left() - margin, c.handleLeft);
    EXPECT_EQ(geometry.handle.size(), QSizeF(18, 52));
    // Centred in the height inside the margin.
    EXPECT_DOUBLE_EQ(geometry.handle.top(), margin + (780 - 52) / 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkspaceScreenWideLayoutTest,
    testing::Values(WideCase{"Normal", DesktopLeftPaneWidth::normal, false, 286, 296, 287},
                    WideCase{"Wide", DesktopLeftPaneWidth::wide, false, 336, 346, 337},
                    WideCase{"Wider", DesktopLeftPaneWidth::wider, false, 384, 394, 385},
                    WideCase{"Collapsed", DesktopLeftPaneWidth::wider, true, 0, 0, 0}),
    [](const testing::TestParamInfo<WideCase>& param) { return param.param.name; });

TEST(WorkspaceScreenLayoutTest, AShortScreenPutsTheHandleAtTheTop)
{
    const auto geometry =
        workspaceScreenGeometry(QSizeF(1000, 40), DesktopLeftPaneWidth::normal, false);
    // The inner height of 20 is less than the handle's 52, so centring would give a negative
    // offset; the top stays at the margin instead.
    EXPECT_DOUBLE_EQ(geometry.handle.top(), 10);
}

} // namespace
} // namespace vellora
