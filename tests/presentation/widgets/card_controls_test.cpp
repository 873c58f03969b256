/*
 * Checks small presentation helpers one at a time. Each test compares a helper with plain numbers
 * or with the code that measures it elsewhere: wrap placement, the meta badge's look and size, the
 * status dot, priority colours, the clock-driven animation and the soft-shadow blend. Every test
 * builds its own objects, and the ones that need a theme take the neon catalog entry through
 * neon(). The animation test moves time with a manual clock, so no test waits on real time.
 */
#include "presentation/screens/workspace_pane/dialog_timeline_layout_metrics.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/theme/app_soft_shadows.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/clock_animation.h"
#include "presentation/widgets/conversation_status_dot.h"
#include "presentation/widgets/meta_badge.h"
#include "presentation/widgets/wrap_measurement.h"

#include "core/dialog_status.h"
#include "support/manual_clock.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

const AppThemeData& neon()
{
    return AppThemeCatalog::of(AppThemeId::neon).theme;
}

TEST(WrapPlacementTest, ChildrenStandWhereTheMeasuredRunsPutThem)
{
    // The expected points imply a 6 px gap at width 306. The first row is 100 + 6 + 100 = 206; a
    // third chip at 212 would end at 312, so it wraps to y = 30 + 6 = 36. The 400-wide child is
    // wider than the run but still gets its own row at 36 + 20 + 6 = 62. The last chip lands at 62
    // + 10 + 6 = 78, and the height is 78 + 20 = 98.
    const QSizeF chip(100, 20);
    const std::vector<QSizeF> children{chip, QSizeF(100, 30), chip, QSizeF(400, 10), chip};
    const WrapPlacement placement = wrapPlacement(children, 306);
    const QList<QPointF> expected{{0, 0}, {106, 0}, {0, 36}, {0, 62}, {0, 78}};
    EXPECT_EQ(placement.positions, expected);
    // Placing and merely measuring must agree, or the space given to the wrapped children would
    // differ from the space they fill.
    EXPECT_DOUBLE_EQ(placement.height, wrapMeasurementHeight(children, 306));
    EXPECT_DOUBLE_EQ(placement.height, 98);
    // No children give no positions.
    EXPECT_TRUE(wrapPlacement({}, 306).positions.isEmpty());
}

TEST(MetaBadgeTest, IsAsLargeAsTheTimelineMeasuresIt)
{
    const DialogTimelineLayoutMetrics metrics = DialogTimelineLayoutMetrics::fromTheme(neon());
    MetaBadge badge;
    // The empty label checks that a badge with no text still matches the timeline's measure.
    for (const QString& label : {u"v12"_s, u"3 attachments"_s, u"just now"_s, QString()}) {
        badge.setLook(MetaBadge::Look::of(neon(), label));
        EXPECT_EQ(badge.badgeSize(), metrics.metaBadgeSize(label)) << label.toStdString();
        // The hint may round the badge width up, but by less than one pixel.
        EXPECT_GE(badge.sizeHint().width(), badge.badgeSize().width());
        EXPECT_LT(badge.sizeHint().width(), badge.badgeSize().width() + 1);
    }
}

TEST(MetaBadgeTest, DefaultsToTheHighestContainerAndTheOnSurfaceColour)
{
    const MetaBadge::Look plain = MetaBadge::Look::of(neon(), u"tag"_s);
    EXPECT_EQ(plain.background, neon().colorScheme.surfaceContainerHighest);
    EXPECT_EQ(plain.foreground, neon().colorScheme.onSurface);
    EXPECT_EQ(plain.textStyle, neon().textTheme.labelSmall);
    AppThemeData bare = neon();
    // With the highest container colour zeroed, the look falls back to the plain surface colour.
    bare.colorScheme.surfaceContainerHighest = 0;
    EXPECT_EQ(MetaBadge::Look::of(bare, u"tag"_s).background, bare.colorScheme.surface);
    const MetaBadge::Look given =
        MetaBadge::Look::of(neon(), u"tag"_s, 1.0, true, 0xFF112233u, 0xFF445566u);
    EXPECT_EQ(given.background, 0xFF112233u);
    EXPECT_EQ(given.foreground, 0xFF445566u);

    MetaBadge badge;
    badge.setLook(MetaBadge::Look::of(neon(), u"tag"_s, 1.0, true, 0xFF112233u));
    badge.resize(badge.sizeHint());
    const QImage filled = badge.grab().toImage();
    // Sampled at the top centre, one pixel in and away from the label's glyphs, so only the fill
    // can give this colour.
    EXPECT_EQ(filled.pixel(badge.width() / 2, 1), 0xFF112233u) << "filled on its surface";
    // Same colours with the fourth argument false: the background must stay unpainted.
    badge.setLook(MetaBadge::Look::of(neon(), u"tag"_s, 1.0, false, 0xFF112233u));
    const QImage textOnly = badge.grab().toImage();
    EXPECT_NE(textOnly.pixel(badge.width() / 2, 1), 0xFF112233u) << "unfilled: text only";
}

TEST(ConversationStatusDotTest, TakesTheStatusAccentAndItsKey)
{
    // A resolver built from nullptr must still give executing an accent, and the dot takes it.
    const StatusColorResolver colors = StatusColorResolver::of(nullptr);
    ConversationStatusDot dot(10);
    dot.setDotKey(u"conversation-tile-status-dot-t1"_s);
    dot.setStatus(DialogStatus::executing, colors);
    EXPECT_EQ(dot.objectName(), u"conversation-tile-status-dot-t1"_s);
    EXPECT_EQ(dot.size(), QSize(10, 10));
    EXPECT_EQ(dot.color(), QColor::fromRgba(colors.resolve(DialogStatus::executing).accent));
    const QImage image = dot.grab().toImage();
    // The centre pixel has the dot colour, while the corner stays fully transparent.
    EXPECT_EQ(image.pixelColor(5, 5), dot.color());
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "a circle, not a square";
}

TEST(ConversationPriorityColorTest, OutOfRangePrioritiesTakeTheMiddleOne)
{
    // Priorities 1 and 5 have fixed colours; an absent priority and the values 0 and 6 all take
    // the colour of 3.
    EXPECT_EQ(conversationPriorityColor(1), QColor::fromRgba(0xFF169B62));
    EXPECT_EQ(conversationPriorityColor(5), QColor::fromRgba(0xFFDC2626));
    for (const std::optional<int> odd : {std::optional<int>(), std::optional(0), std::optional(6)})
        EXPECT_EQ(conversationPriorityColor(odd), conversationPriorityColor(3));
}

TEST(ClockAnimationTest, EasesOutFrameByFrameAndEndsOnOne)
{
    test::ManualClock clock;
    // A 140 ms animation on a manual clock, so time moves only through advance().
    ClockAnimation animation(clock, 140);
    std::vector<double> frames;
    QObject::connect(&animation, &ClockAnimation::frame, &animation,
                     [&] { frames.push_back(animation.progress()); });
    EXPECT_EQ(animation.progress(), 1.0) << "at rest before it ever ran";
    animation.start();
    EXPECT_EQ(animation.progress(), 0.0);
    clock.advance(64);
    EXPECT_DOUBLE_EQ(animation.progress(), easeOutCubic(64.0 / 140));
    // Another 200 ms runs well past 140 ms: the last frame must be exactly 1 and the animation
    // stopped.
    clock.advance(200);
    EXPECT_EQ(frames.back(), 1.0);
    EXPECT_FALSE(animation.isRunning());
    // Progress never goes down from one frame to the next.
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
    // finish() on a running animation jumps to 1 and must leave no timer registered on the clock.
    animation.start();
    animation.finish();
    EXPECT_EQ(animation.progress(), 1.0);
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST(SoftShadowLerpTest, AGlowFadesInPlace)
{
    const AppShadow glow{0x40FF0000, 18, 1, QPointF(0, 8)};
    // Blending from no shadow keeps the glow's blur and offset and scales only its alpha: 0x40 at
    // 0.5 gives 0x20.
    const std::vector<AppShadow> half = lerpSoftShadows({}, {glow}, 0.5);
    ASSERT_EQ(half.size(), 1u);
    EXPECT_EQ(half[0].blurRadius, 18);
    EXPECT_EQ(half[0].offset, QPointF(0, 8));
    EXPECT_EQ(half[0].color, 0x20FF0000u);
    // Fading out to no shadow at t = 1 leaves alpha 0 with the same RGB.
    EXPECT_EQ(lerpSoftShadows({glow}, {}, 1.0)[0].color, 0x00FF0000u);
    const AppShadow other{0x40000000, 10, 0, QPointF(0, 4)};
    // Two shadows blend field by field: blur 18 and 10 give 14, and offset y 8 and 4 give 6.
    const AppShadow mid = lerpSoftShadows({glow}, {other}, 0.5)[0];
    EXPECT_EQ(mid.blurRadius, 14);
    EXPECT_EQ(mid.offset, QPointF(0, 6));
}

} // namespace
} // namespace vellora
