#include "core/utils/clock.h"

#include "support/manual_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

namespace vellora {
namespace {

using namespace Qt::StringLiterals;

TEST(ManualClockTest, TimersFireInDueOrderOnlyWhenTimePassesThem)
{
    test::ManualClock clock(1000);
    QObject context;
    std::vector<QString> fired;
    auto late = clock.createTimer(&context, [&] { fired.push_back(u"late"_s); });
    auto early = clock.createTimer(&context, [&] { fired.push_back(u"early"_s); });
    late->start(300);
    early->start(100);

    clock.advance(99);
    EXPECT_TRUE(fired.empty());
    clock.advance(1);
    EXPECT_EQ(fired, std::vector<QString>{u"early"_s});
    EXPECT_FALSE(early->isActive());
    EXPECT_TRUE(late->isActive());
    clock.advance(500);
    EXPECT_EQ(fired, (std::vector<QString>{u"early"_s, u"late"_s}));
    EXPECT_EQ(clock.nowMs(), 1600);
}

TEST(ManualClockTest, RestartingDebouncesAndCallbacksSeeTheirDueTime)
{
    test::ManualClock clock(0);
    QObject context;
    std::vector<qint64> firedAt;
    auto debounce = clock.createTimer(&context, [&] { firedAt.push_back(clock.nowMs()); });
    for (int keystroke = 0; keystroke < 3; ++keystroke) {
        debounce->start(180);
        clock.advance(100);
    }
    EXPECT_TRUE(firedAt.empty());
    clock.advance(1000);
    EXPECT_EQ(firedAt, std::vector<qint64>{380});
}

TEST(ManualClockTest, PeriodicTimerRestartedByItsCallbackFiresAgainWithinOneStep)
{
    test::ManualClock clock(0);
    QObject context;
    int ticks = 0;
    std::unique_ptr<ClockTimer> periodic;
    periodic = clock.createTimer(&context, [&] {
        ++ticks;
        periodic->start(10);
    });
    periodic->start(10);
    clock.advance(35);
    EXPECT_EQ(ticks, 3);
}

TEST(ManualClockTest, StoppedDestroyedOrContextlessTimersNeverFire)
{
    test::ManualClock clock(0);
    int fired = 0;
    auto context = std::make_unique<QObject>();
    auto stopped = clock.createTimer(context.get(), [&] { ++fired; });
    stopped->start(5);
    stopped->stop();
    {
        auto destroyed = clock.createTimer(context.get(), [&] { ++fired; });
        destroyed->start(5);
    }
    auto orphaned = clock.createTimer(context.get(), [&] { ++fired; });
    orphaned->start(5);
    context.reset();
    clock.advance(10);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST(SystemClockTest, TimerFiresThroughTheEventLoop)
{
    SystemClock clock;
    QObject context;
    bool fired = false;
    auto timer = clock.createTimer(&context, [&] { fired = true; });
    const qint64 before = clock.nowMs();
    timer->start(5);
    EXPECT_TRUE(timer->isActive());
    QElapsedTimer guard;
    guard.start();
    while (!fired && guard.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(fired);
    EXPECT_GE(clock.nowMs(), before);
}

} // namespace
} // namespace vellora
