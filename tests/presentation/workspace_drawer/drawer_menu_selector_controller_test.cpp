/*
 * Tests for DrawerMenuSelectorController, which holds a request to open a drawer menu until a row
 * is attached to serve it. RecordingRow logs every showMenu argument, so the tests can count
 * openings and see whether the first option was focused.
 */
#include "presentation/screens/workspace_drawer/drawer_menu_selector_controller.h"

#include <gtest/gtest.h>

#include <vector>

namespace vellora {
namespace {

// Each showMenu call appends its focus flag, so {true} means exactly one opening with the first
// option focused.
struct RecordingRow final : DrawerMenuRow
{
    void showMenu(bool focusFirstOption) override { shown.push_back(focusFirstOption); }
    std::vector<bool> shown;
};

TEST(DrawerMenuSelectorControllerTest, aRequestWithoutARowWaitsAndIsServedOnce)
{
    DrawerMenuSelectorController controller;
    controller.openMenu();
    // Two requests before any row is attached still give one opening below, not two.
    controller.openMenu();
    EXPECT_TRUE(controller.hasPendingOpen());

    RecordingRow first;
    controller.attach(first);
    EXPECT_EQ(first.shown, std::vector<bool>{true});
    EXPECT_FALSE(controller.hasPendingOpen());

    // The drawer closes and opens again: the request was served already.
    controller.detach(first);
    RecordingRow second;
    controller.attach(second);
    // The second row gets nothing because serving the request to the first row cleared it.
    EXPECT_TRUE(second.shown.empty());
}

TEST(DrawerMenuSelectorControllerTest, anAttachedRowOpensAtOnceWithTheFirstChoiceFocused)
{
    DrawerMenuSelectorController controller;
    RecordingRow row;
    controller.attach(row);
    controller.openMenu();
    EXPECT_EQ(row.shown, std::vector<bool>{true});
    EXPECT_FALSE(controller.hasPendingOpen());
}

TEST(DrawerMenuSelectorControllerTest, anOldRowDetachingLeavesTheNewerOneAttached)
{
    DrawerMenuSelectorController controller;
    RecordingRow old;
    RecordingRow newer;
    controller.attach(old);
    controller.attach(newer);
    // Detaching a row that is no longer the attached one must leave the newer attachment in place.
    controller.detach(old);
    EXPECT_EQ(controller.attachedRow(), &newer);
    controller.detach(newer);
    // With no row attached, the request stays pending and is not delivered to the row that was
    // detached.
    controller.openMenu();
    EXPECT_TRUE(newer.shown.empty());
    EXPECT_TRUE(controller.hasPendingOpen());
}

} // namespace
} // namespace vellora
