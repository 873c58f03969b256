/*
 * Tests the theme transition's eased cross-fade on a manual clock. The new theme becomes the
 * target at once, and the previous look's opacity falls from 1 to 0 along easeOutCubic over
 * durationMs, with a frame emitted each frame interval. The fixture starts on Neon with a picture,
 * counts target changes, and records the opacity at each frame. Only a different theme or picture
 * starts a fade, and a change midway restarts the full duration.
 */
#include "app/theme/app_theme_transition.h"
#include "presentation/theme/app_theme_catalog.h"

#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vellora {
namespace {

const QString kCoralFlowPath =
    QStringLiteral("assets/images/theme_backgrounds/coral_flow_wallpaper.jpg");
const QString kGoldenDunesPath =
    QStringLiteral("assets/images/theme_backgrounds/golden_dunes_wallpaper.jpg");

// Takes a catalog theme with the given background picture selected; nullopt selects no picture.
AppThemeData themeWith(AppThemeId id, const std::optional<QString>& picture)
{
    return withAppBackgroundImageSelection(AppThemeCatalog::of(id).theme, picture);
}

TEST(EaseOutCubic, StartsFastAndSettles)
{
    const struct
    {
        double x;
        double eased;
    } cases[] = {{-0.5, 0.0}, {0.0, 0.0}, {0.5, 0.875}, {1.0, 1.0}, {1.5, 1.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(easeOutCubic(c.x), c.eased) << c.x;
    // Ahead of the straight line early on, so the fade starts fast.
    EXPECT_GT(easeOutCubic(0.25), 0.25);
}

class AppThemeTransitionTest : public testing::Test
{
protected:
    AppThemeTransitionTest()
    {
        // Both counters are fed from the transition's own signals, so the tests see exactly what
        // it emits.
        QObject::connect(&transition, &AppThemeTransition::targetChanged, &transition,
                         [this] { ++targetChanges; });
        QObject::connect(&transition, &AppThemeTransition::frame, &transition,
                         [this] { opacities.push_back(transition.previousLookOpacity()); });
    }

    test::ManualClock clock;
    const AppThemeData neon = themeWith(AppThemeId::neon, kCoralFlowPath);
    const AppThemeData vibing = themeWith(AppThemeId::vibing, kCoralFlowPath);
    AppThemeTransition transition{clock, neon};
    int targetChanges = 0;
    std::vector<double> opacities;
};

TEST_F(AppThemeTransitionTest, TakesTheTargetAtOnceAndFadesThePreviousLookOutEasedOut)
{
    EXPECT_EQ(transition.previousLookOpacity(), 0.0) << "nothing to fade at start-up";
    transition.animateTo(vibing);
    EXPECT_EQ(transition.target(), vibing);
    EXPECT_EQ(targetChanges, 1);
    EXPECT_EQ(transition.previousLookOpacity(), 1.0) << "nothing moves before time passes";
    EXPECT_TRUE(transition.isRunning());

    clock.advance(AppThemeTransition::durationMs / 2);
    // The last frame before the half-way point: 80 ms.
    EXPECT_DOUBLE_EQ(transition.previousLookOpacity(),
                     1.0 - easeOutCubic(double(AppThemeTransition::frameIntervalMs * 5) /
                                        AppThemeTransition::durationMs));

    clock.advance(AppThemeTransition::durationMs / 2);
    // At the full duration the old look is gone and the fade has stopped its timer.
    EXPECT_EQ(transition.previousLookOpacity(), 0.0);
    EXPECT_FALSE(transition.isRunning());
    EXPECT_EQ(clock.activeTimerCount(), 0);
    // At least one frame per interval over the duration.
    EXPECT_GE(int(opacities.size()),
              AppThemeTransition::durationMs / AppThemeTransition::frameIntervalMs);
    // Read in reverse, the recorded opacities rise, so forwards they never go up.
    EXPECT_TRUE(std::is_sorted(opacities.rbegin(), opacities.rend())) << "never fades back in";
    const size_t framesShown = opacities.size();
    clock.advance(1000);
    EXPECT_EQ(opacities.size(), framesShown) << "no frame after the end";
    EXPECT_EQ(targetChanges, 1) << "the target is put in place once, not per frame";
}

TEST_F(AppThemeTransitionTest, AChangeMidWayFadesAgainFromWhatIsShown)
{
    transition.animateTo(vibing);
    clock.advance(64);
    const AppThemeData prism = themeWith(AppThemeId::prism, kCoralFlowPath);
    transition.animateTo(prism);
    EXPECT_EQ(transition.target(), prism);
    EXPECT_EQ(targetChanges, 2);
    // The new fade starts again at full opacity from the look on screen, not from where the old
    // fade had reached.
    EXPECT_EQ(transition.previousLookOpacity(), 1.0);
    // Measured from the second animateTo, the fade is still running one millisecond short of the
    // full duration.
    clock.advance(AppThemeTransition::durationMs - 1);
    EXPECT_TRUE(transition.isRunning()) << "the new fade lasts its whole duration";
    clock.advance(1);
    EXPECT_EQ(transition.previousLookOpacity(), 0.0);
}

TEST_F(AppThemeTransitionTest, OnlyAnotherThemeOrPictureIsAChange)
{
    // The starting theme with the same picture is no change: no run, no target change, no frames.
    transition.animateTo(neon);
    EXPECT_FALSE(transition.isRunning());
    clock.advance(AppThemeTransition::durationMs);
    EXPECT_EQ(targetChanges, 0);
    EXPECT_TRUE(opacities.empty());

    transition.animateTo(vibing);
    clock.advance(100);
    // A repeat of the running target is ignored and does not restart the fade, so it ends by 180
    // ms after the first start.
    transition.animateTo(vibing);
    EXPECT_EQ(targetChanges, 1);
    clock.advance(80);
    EXPECT_FALSE(transition.isRunning()) << "the first start still ends on time";

    // Same theme, another picture, then none.
    for (const std::optional<QString>& picture :
         {std::optional(kGoldenDunesPath), std::optional<QString>()}) {
        // Another picture, and then no picture, each count as a change of the same theme.
        transition.animateTo(themeWith(AppThemeId::vibing, picture));
        EXPECT_EQ(transition.target().background->imageAssetPath, picture);
    }
    // One change for Vibing and one for each picture change.
    EXPECT_EQ(targetChanges, 3);
}

} // namespace
} // namespace vellora
