/*
 * Tests PullToSyncDetector as a small state machine: press records the start y and whether the
 * list is at its top, move reports the pull distance, and release says whether the sync action
 * starts. A run holds the detector in the running state until finished() is called, and cancel()
 * drops a pull in progress.
 */
#include "presentation/widgets/pull_to_sync_detector.h"

#include <gtest/gtest.h>

#include <vector>

namespace vellora {
namespace {

TEST(PullToSyncDetector, ARunsOnlyForAPullOf80PxFromTheTopLetGoThere)
{
    const struct
    {
        const char* name;
        bool atTop;
        std::vector<qreal> moves;
        qreal releaseAt;
        bool runs;
    } cases[] = {
        {"79 px", true, {140, 179}, 179, false},
        {"80 px", true, {140, 180}, 180, true},
        {"let go before the threshold", true, {150}, 150, false},
        {"taken back under the threshold", true, {200, 260, 170}, 170, false},
        {"far past it", true, {400}, 400, true},
        {"released far below after moves short of it", true, {120}, 300, true},
        {"upwards", true, {40}, 0, false},
        {"the list is not at its top", false, {300}, 300, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        PullToSyncDetector detector;
        detector.press(100, testCase.atTop);
        for (const qreal y : testCase.moves)
            detector.move(y);
        EXPECT_EQ(detector.release(testCase.releaseAt), testCase.runs);
        EXPECT_EQ(detector.state(), testCase.runs ? PullToSyncDetector::State::running
                                                  : PullToSyncDetector::State::idle);
        // The reported distance is back to 0 after every release, whether or not the action ran.
        EXPECT_EQ(detector.distance(), 0);
    }
}

TEST(PullToSyncDetector, NoPullStartsWhileTheActionRunsAndOneDoesAfterIt)
{
    PullToSyncDetector detector;
    detector.press(0, true);
    EXPECT_EQ(detector.move(90), 90);
    ASSERT_TRUE(detector.release(90));

    detector.press(0, true);
    // While running, a pull measures as 0 and its release starts nothing.
    EXPECT_EQ(detector.move(200), 0) << "a second pull while running is no pull";
    EXPECT_FALSE(detector.release(200));
    EXPECT_EQ(detector.state(), PullToSyncDetector::State::running);

    detector.finished();
    detector.press(0, true);
    detector.move(50);
    detector.cancel();
    EXPECT_FALSE(detector.release(200)) << "a cancelled pull ends there";
    detector.press(0, true);
    // A release 80 below the press runs even with no move in between.
    EXPECT_TRUE(detector.release(80));
}

} // namespace
} // namespace vellora
