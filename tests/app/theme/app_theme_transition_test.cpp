#include "app/theme/app_theme_transition.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/argb_color.h"

#include "support/manual_clock.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

const QString kCoralFlowPath =
    QStringLiteral("assets/images/theme_backgrounds/coral_flow_wallpaper.jpg");
const QString kGoldenDunesPath =
    QStringLiteral("assets/images/theme_backgrounds/golden_dunes_wallpaper.jpg");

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
    EXPECT_GT(easeOutCubic(0.25), 0.25);
}

class AppThemeTransitionTest : public testing::Test
{
protected:
    AppThemeTransitionTest()
    {
        QObject::connect(&transition, &AppThemeTransition::changed, &transition,
                         [this] { ++frames; });
    }

    test::ManualClock clock;
    const AppThemeData neon = themeWith(AppThemeId::neon, kCoralFlowPath);
    const AppThemeData vibing = themeWith(AppThemeId::vibing, kCoralFlowPath);
    AppThemeTransition transition{clock, neon};
    int frames = 0;
};

TEST_F(AppThemeTransitionTest, BlendsEveryTokenOverTheDurationAndLandsOnTheTarget)
{
    transition.animateTo(vibing);
    EXPECT_EQ(transition.current(), neon) << "nothing moves before time passes";
    EXPECT_EQ(transition.target(), vibing);

    clock.advance(AppThemeTransition::durationMs / 2);
    const double eased = easeOutCubic(double(AppThemeTransition::frameIntervalMs * 5) /
                                      AppThemeTransition::durationMs);
    // The last frame before the half-way point: 80 ms.
    EXPECT_EQ(transition.current(), AppThemeData::lerp(neon, vibing, eased));
    EXPECT_EQ(transition.current().scaffoldBackground,
              argb::lerp(neon.scaffoldBackground, vibing.scaffoldBackground, eased));
    EXPECT_TRUE(transition.isRunning());

    clock.advance(AppThemeTransition::durationMs / 2);
    EXPECT_EQ(transition.current(), vibing);
    EXPECT_FALSE(transition.isRunning());
    EXPECT_EQ(clock.activeTimerCount(), 0);
    const int framesShown = frames;
    EXPECT_GE(framesShown, AppThemeTransition::durationMs / AppThemeTransition::frameIntervalMs);
    clock.advance(1000);
    EXPECT_EQ(frames, framesShown) << "no frame after the end";
}

TEST_F(AppThemeTransitionTest, AChangeMidWayStartsFromWhatIsShown)
{
    transition.animateTo(vibing);
    clock.advance(64);
    const AppThemeData shown = transition.current();
    const AppThemeData prism = themeWith(AppThemeId::prism, kCoralFlowPath);
    transition.animateTo(prism);
    clock.advance(AppThemeTransition::frameIntervalMs);
    EXPECT_EQ(transition.current(),
              AppThemeData::lerp(shown, prism,
                                 easeOutCubic(double(AppThemeTransition::frameIntervalMs) /
                                              AppThemeTransition::durationMs)));
    clock.advance(AppThemeTransition::durationMs);
    EXPECT_EQ(transition.current(), prism);
}

TEST_F(AppThemeTransitionTest, TheSameTargetAgainNeitherRestartsNorNotifies)
{
    transition.animateTo(neon);
    EXPECT_FALSE(transition.isRunning());
    clock.advance(AppThemeTransition::durationMs);
    EXPECT_EQ(frames, 0);

    transition.animateTo(vibing);
    clock.advance(100);
    transition.animateTo(vibing);
    clock.advance(80);
    EXPECT_EQ(transition.current(), vibing) << "the first start still ends on time";
}

TEST_F(AppThemeTransitionTest, PictureSwapsWhenTheEasedFractionReachesHalf)
{
    // Same theme, another picture: only the background moves. The eased fraction passes 0.5 at
    // about 37 ms, between the second and the third frame.
    transition.animateTo(themeWith(AppThemeId::neon, kGoldenDunesPath));
    clock.advance(2 * AppThemeTransition::frameIntervalMs);
    EXPECT_EQ(transition.current().background->imageAssetPath, kCoralFlowPath);
    clock.advance(AppThemeTransition::frameIntervalMs);
    EXPECT_EQ(transition.current().background->imageAssetPath, kGoldenDunesPath);

    // Choosing no picture ends with none.
    transition.animateTo(themeWith(AppThemeId::neon, std::nullopt));
    clock.advance(AppThemeTransition::durationMs);
    EXPECT_FALSE(transition.current().background->hasWallpaper());
}

} // namespace
} // namespace vellora
