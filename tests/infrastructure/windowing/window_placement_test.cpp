/*
 * Tests the pure placement helpers and the preference-backed placement store.
 * clampWindowBoundsToVisibleWorkArea picks one work area and moves, or shrinks, bounds into it.
 * The validity and sameness checks decide what may be stored and when two bounds count as equal.
 * The store keeps one JSON object per presentation mode and reads back only a complete, valid
 * placement.
 */
#include "fake_desktop_window_host.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/windowing/window_placement.h"
#include "infrastructure/windowing/window_placement_store.h"

#include <gtest/gtest.h>

#include <limits>

namespace vellora {
namespace {

using test::rect;

// Non-finite values used to build invalid bounds and invalid work areas.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

WindowWorkArea area(const char* id, WindowBounds bounds, bool primary = false)
{
    return {QString::fromUtf8(id), bounds, primary};
}

struct ClampCase
{
    const char* name;
    WindowBounds bounds;
    std::vector<WindowWorkArea> areas;
    WindowBounds expected;
};

class ClampWindowBoundsTest : public testing::TestWithParam<ClampCase>
{};

// Width and height are compared through their accessors, because bounds hold left and top plus a
// size.
TEST_P(ClampWindowBoundsTest, MovesBoundsIntoTheRightWorkArea)
{
    const ClampCase& c = GetParam();
    const WindowBounds result = clampWindowBoundsToVisibleWorkArea(c.bounds, c.areas);
    EXPECT_EQ(result.left, c.expected.left);
    EXPECT_EQ(result.top, c.expected.top);
    EXPECT_EQ(result.width(), c.expected.width());
    EXPECT_EQ(result.height(), c.expected.height());
}

const WindowWorkArea leftScreen = area("left", rect(0, 0, 1920, 1040), true);
const WindowWorkArea rightScreen = area("right", rect(1920, 0, 1280, 1000));

// With a left screen of 1920×1040 at 0 and a right screen of 1280×1000 at 1920: a window at 1800
// overlaps left by 120 and right by 680, so it goes right and starts at 1920. A window on a
// missing display goes to the primary and is pushed to 1920 − 800 = 1120 and 1040 − 600 = 440.
// Equal overlaps of 100 pick the earlier area, giving 1000 − 200 = 800. A zero-width primary is
// skipped, so the right screen gives 3200 − 800 = 2400 and 1000 − 600 = 400.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClampWindowBoundsTest,
    testing::Values(
        ClampCase{"insideStaysPut",
                  rect(100, 50, 800, 600),
                  {leftScreen, rightScreen},
                  rect(100, 50, 800, 600)},
        ClampCase{"mostOverlapWins",
                  rect(1800, 100, 800, 600),
                  {leftScreen, rightScreen},
                  rect(1920, 100, 800, 600)},
        ClampCase{"detachedDisplayGoesToPrimary",
                  rect(5000, 3000, 800, 600),
                  {rightScreen, leftScreen},
                  rect(1120, 440, 800, 600)},
        ClampCase{"noPrimaryTakesFirst",
                  rect(-5000, -5000, 800, 600),
                  {area("a", rect(0, 0, 1000, 900)), area("b", rect(1000, 0, 1000, 900))},
                  rect(0, 0, 800, 600)},
        ClampCase{"largerThanAreaIsShrunk",
                  rect(-100, -100, 4000, 3000),
                  {leftScreen},
                  rect(0, 0, 1920, 1040)},
        ClampCase{"equalOverlapTakesEarlier",
                  rect(900, 0, 200, 100),
                  {area("a", rect(0, 0, 1000, 900)), area("b", rect(1000, 0, 1000, 900))},
                  rect(800, 0, 200, 100)},
        ClampCase{
            "noAreasLeavesBounds", rect(5000, 5000, 800, 600), {}, rect(5000, 5000, 800, 600)},
        ClampCase{"onlyInvalidAreasLeaveBounds",
                  rect(5000, 5000, 800, 600),
                  {area("zero", rect(0, 0, 0, 900)), area("nan", rect(nan, 0, 100, 100))},
                  rect(5000, 5000, 800, 600)},
        ClampCase{"invalidAreasAreSkipped",
                  rect(5000, 5000, 800, 600),
                  {area("zero", rect(0, 0, 0, 900), true), rightScreen},
                  rect(2400, 400, 800, 600)}),
    [](const testing::TestParamInfo<ClampCase>& param) { return std::string(param.param.name); });

TEST(WindowBoundsTest, ValidityAndSameness)
{
    // Valid means finite coordinates and a positive width and height; negative positions are
    // allowed.
    EXPECT_TRUE(isValidWindowBounds(rect(-10, -10, 1, 1)));
    EXPECT_FALSE(isValidWindowBounds(rect(0, 0, 0, 10)));
    EXPECT_FALSE(isValidWindowBounds(rect(0, 0, 10, -1)));
    EXPECT_FALSE(isValidWindowBounds(rect(inf, 0, 10, 10)));
    EXPECT_FALSE(isValidWindowBounds(rect(0, nan, 10, 10)));
    // Invalid bounds come back unchanged, not clamped.
    EXPECT_EQ(clampWindowBoundsToVisibleWorkArea(rect(0, 0, 0, 10), {leftScreen}),
              rect(0, 0, 0, 10));

    // Each value may differ by less than half a unit: 0.4 and 0.49 pass, while exactly 0.5 does
    // not.
    EXPECT_TRUE(isSameWindowBounds(rect(10, 10, 100, 100), rect(10.4, 9.6, 100.49, 99.51)));
    EXPECT_FALSE(isSameWindowBounds(rect(10, 10, 100, 100), rect(10.5, 10, 100, 100)));
    // NaN is never the same as anything, not even NaN.
    EXPECT_FALSE(isSameWindowBounds(rect(nan, 10, 100, 100), rect(nan, 10, 100, 100)));
}

class WindowPlacementStoreTest : public testing::Test
{
protected:
    InMemoryPreferenceStore preferences;
    SharedPreferencesWindowPlacementStore store{preferences};
    // Keys follow the pattern "app.windowPlacement.v1." plus the mode name.
    const QString defaultKey = QStringLiteral("app.windowPlacement.v1.defaultWorkspace");
};

TEST_F(WindowPlacementStoreTest, WritesOneObjectPerModeWithMembersInOrder)
{
    store.write(AppPresentationMode::defaultWorkspace, {rect(10, 20.5, 800, 600), true});
    store.write(AppPresentationMode::notepad, {rect(-5, 0, 640, 480), false});
    // Members are written in a fixed order, and every number is written as a real, so 10 becomes
    // 10.0.
    EXPECT_EQ(preferences.string(defaultKey),
              QStringLiteral(
                  R"({"left":10.0,"top":20.5,"width":800.0,"height":600.0,"maximized":true})"));
    EXPECT_EQ(preferences.string(QStringLiteral("app.windowPlacement.v1.notepad")),
              QStringLiteral(
                  R"({"left":-5.0,"top":0.0,"width":640.0,"height":480.0,"maximized":false})"));
    EXPECT_EQ(store.read(AppPresentationMode::defaultWorkspace),
              (WindowPlacement{rect(10, 20.5, 800, 600), true}));
}

TEST_F(WindowPlacementStoreTest, InvalidBoundsAreNotWritten)
{
    // A zero width makes the bounds invalid, so the key is never created.
    store.write(AppPresentationMode::notepad, {rect(0, 0, 0, 480), false});
    EXPECT_FALSE(preferences.contains(QStringLiteral("app.windowPlacement.v1.notepad")));
}

TEST_F(WindowPlacementStoreTest, ReadsIntegersAsWellAsReals)
{
    // Members may come in any order, and whole numbers are accepted as well as reals.
    preferences.setString(
        defaultKey, QStringLiteral(R"({"maximized":false,"height":5,"width":7,"top":2,"left":1})"));
    EXPECT_EQ(store.read(AppPresentationMode::defaultWorkspace),
              (WindowPlacement{rect(1, 2, 7, 5), false}));
}

TEST_F(WindowPlacementStoreTest, AnythingButAValidPlacementReadsAsNothing)
{
    // Each of these entries is rejected: not an object, a missing or mistyped member, 1e400
    // overflowing to a non-finite value, a non-positive size, or a maximized flag that is missing
    // or not a boolean.
    const char* stored[] = {
        "",
        "not json",
        "[1,2,3]",
        R"({"top":0,"width":10,"height":10,"maximized":false})",
        R"({"left":"0","top":0,"width":10,"height":10,"maximized":false})",
        R"({"left":1e400,"top":0,"width":10,"height":10,"maximized":false})",
        R"({"left":0,"top":0,"width":0,"height":10,"maximized":false})",
        R"({"left":0,"top":0,"width":10,"height":-3,"maximized":false})",
        R"({"left":0,"top":0,"width":10,"height":10,"maximized":"true"})",
        R"({"left":0,"top":0,"width":10,"height":10})",
        R"({"left":0,"top":0,"width":10,"height":10,"maximized":null})",
    };
    for (const char* value : stored) {
        preferences.setString(defaultKey, QString::fromUtf8(value));
        EXPECT_EQ(store.read(AppPresentationMode::defaultWorkspace), std::nullopt) << value;
    }
    preferences.remove(defaultKey);
    EXPECT_EQ(store.read(AppPresentationMode::defaultWorkspace), std::nullopt);
}

} // namespace
} // namespace vellora
