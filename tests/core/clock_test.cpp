/*
 * Tests the two clocks. test::ManualClock fires its timers only when advance() moves time past
 * their due time; SystemClock's timers run through the Qt event loop. Timers come from createTimer
 * with a context QObject and a callback; start(ms) arms or re-arms a timer and stop() disarms it.
 * The SystemClock tests check that delays beyond a QTimer's int range stay pending, neither
 * refused nor fired early. They also check that a step size splits a long wait into shorter
 * re-armed ones that fire once.
 */
#include "core/utils/clock.h"

#include "support/future_wait.h"
#include "support/manual_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

#include <limits>

namespace vellora {
namespace {

using namespace Qt::StringLiterals;

// late is created first but given 300 ms against early's 100, so the firing order follows due
// time, not creation or start order. Advancing 99 ms fires nothing, and the 100th ms fires early.
// Then 500 more fire late, ending at 1000 + 600.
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

// Each start(180) replaces the previous due time, so the last start, at 200, is due at 380. The
// callback reads 380 from nowMs(), which shows advance() sets the clock to each due time before
// firing instead of jumping to the end first.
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

// A timer re-armed from its own callback fires again within the same advance(). Over 35 ms, the
// due times 10, 20 and 30 give 3 ticks, and 40 stays pending.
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

// Three timers are dropped: one that is stopped, one whose object is destroyed, and one whose
// context object is destroyed. Advancing past their due time fires none of them and leaves no
// active timer counted.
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

// Collects the warnings Qt prints while it lives.
class QtWarningRecorder
{
public:
    // qInstallMessageHandler returns the handler it replaces, which the destructor restores;
    // s_current points the static handler at this object.
    QtWarningRecorder()
        : m_previous(qInstallMessageHandler(&record))
    {
        s_current = this;
    }
    ~QtWarningRecorder()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QtWarningRecorder(const QtWarningRecorder&) = delete;
    QtWarningRecorder& operator=(const QtWarningRecorder&) = delete;

    const QStringList& recorded() const { return m_recorded; }

private:
    // Debug and info messages are ignored; warnings and worse are kept while a recorder is
    // current. Nothing is forwarded to the previous handler.
    static void record(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && s_current != nullptr)
            s_current->m_recorded << message;
    }

    // A Qt message handler gets no user data, so this static pointer links it to the live
    // recorder.
    static inline QtWarningRecorder* s_current = nullptr;
    QtMessageHandler m_previous;
    QStringList m_recorded;
};

// Delays longer than a QTimer can count (2^31 - 1 ms, about 24.8 days), such as a release-check
// interval of a month. Each is checked against a short timer of the same clock: Qt runs due
// timers in due order, so a long timer that fires early, as a wrapped interval would, fires
// before the short one.
TEST(SystemClockTest, DelaysBeyondTheRangeOfAQTimerNeitherVanishNorFireEarly)
{
    constexpr qint64 intMaxMs = std::numeric_limits<int>::max();
    const qint64 delays[] = {
        intMaxMs + 1,               // negative as an int
        (qint64{1} << 32) + 5,      // 5 ms as an int
        25LL * 24 * 60 * 60 * 1000, // 25 days
        std::numeric_limits<qint64>::max(),
    };
    // Each delay gets a fresh clock, context and pair of timers, so no state carries from one
    // delay to the next.
    for (const qint64 delay : delays) {
        SCOPED_TRACE(delay);
        SystemClock clock;
        QObject context;
        bool longFired = false;
        bool shortFired = false;
        auto longTimer = clock.createTimer(&context, [&] { longFired = true; });
        auto shortTimer = clock.createTimer(&context, [&] { shortFired = true; });
        {
            // Qt refuses a negative interval with a warning and never fires the timer.
            const QtWarningRecorder warnings;
            // The recorder spans only this start(), so only warnings raised by arming the long
            // timer count.
            longTimer->start(delay);
            EXPECT_TRUE(warnings.recorded().isEmpty())
                << warnings.recorded().join(u'\n').toStdString();
        }
        shortTimer->start(30);
        EXPECT_TRUE(longTimer->isActive());
        // The short 30 ms timer firing first, with the long timer still unfired and active, shows
        // the long one was armed for a long wait.
        ASSERT_TRUE(test::waitUntil([&] { return shortFired; }));
        EXPECT_FALSE(longFired);
        EXPECT_TRUE(longTimer->isActive());
        longTimer->stop();
        EXPECT_FALSE(longTimer->isActive());
    }
}

// With steps shorter than the delay, the timer re-arms for the rest and fires once, when due.
TEST(SystemClockTest, ALongDelayIsWaitedOutInStepsAndFiresOnceWhenDue)
{
    // The constructor argument sets a 10 ms step, so a 60 ms delay is waited out as repeated
    // shorter arms while isActive() stays true.
    SystemClock clock(std::chrono::milliseconds(10));
    QObject context;
    int fired = 0;
    bool checkpointPassed = false;
    auto timer = clock.createTimer(&context, [&] { ++fired; });
    auto checkpoint = clock.createTimer(&context, [&] { checkpointPassed = true; });
    QElapsedTimer elapsed;
    elapsed.start();
    timer->start(60);
    checkpoint->start(25); // after two steps of 10 ms
    // At 25 ms the timer has re-armed twice but must not have fired yet.
    ASSERT_TRUE(test::waitUntil([&] { return checkpointPassed; }));
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(timer->isActive());

    ASSERT_TRUE(test::waitUntil([&] { return fired > 0; }));
    // Firing no earlier than 60 ms after start shows the steps add up to the whole delay.
    EXPECT_GE(elapsed.elapsed(), 60);
    EXPECT_FALSE(timer->isActive());
    // Pending events are run, so a second, stray firing would be counted before the check.
    test::drainEvents();
    EXPECT_EQ(fired, 1);
}

// A plain 5 ms timer must fire while events are processed; the 5-second guard ends the loop if it
// never does. nowMs() must not go backwards across the wait.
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
