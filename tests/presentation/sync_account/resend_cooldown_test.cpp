/*
 * Tests the resend cooldown helpers and the ResendCooldown countdown, with time driven by a
 * ManualClock so each tick is stepped by hand. The pure functions turn an availability time into
 * whole remaining seconds and an m:ss label. The fixture checks that the countdown notifies on
 * each tick, stops at zero and leaves no timer behind.
 */
#include "presentation/screens/sync_account/resend_cooldown.h"

#include "support/manual_clock.h"

#include <QObject>

#include <gtest/gtest.h>

namespace vellora {
namespace {

// Partial seconds round up: 1001 ms left gives 2 and 59'200 ms gives 60. A time at or before now,
// or no time at all, means no wait.
TEST(ResendCooldownTest, remainingTimeRoundsUpToWholeSeconds)
{
    const qint64 now = 1'000'000;
    const std::pair<std::optional<qint64>, std::optional<int>> cases[] = {
        {std::nullopt, std::nullopt},
        {now - 5, std::nullopt},
        {now, std::nullopt},
        {now + 1, 1},
        {now + 1000, 1},
        {now + 1001, 2},
        {now + 59'200, 60},
        {now + 60'000, 60},
        {now + 125'000, 125},
    };
    // On failure the offset from now is printed, or -1 when no time was given.
    for (const auto& [availableAt, remaining] : cases)
        EXPECT_EQ(cooldownRemainingSeconds(availableAt, now), remaining)
            << (availableAt ? *availableAt - now : -1);
}

TEST(ResendCooldownTest, formatsMinutesAndTwoDigitSeconds)
{
    const std::pair<int, const char*> cases[] = {
        {60, "1:00"}, {59, "0:59"}, {125, "2:05"}, {1, "0:01"}, {600, "10:00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(formatCooldown(seconds), QString::fromLatin1(text)) << seconds;
}

struct CooldownFixture : ::testing::Test
{
    test::ManualClock clock;
    QObject context;
    int changes = 0;
    // Counts each change notification the cooldown raises.
    ResendCooldown cooldown{clock, &context, [this] {
                                ++changes;
                            }};

    QString label() const
    {
        return cooldown.label(QStringLiteral("Resend code"), QStringLiteral("Resend in "));
    }
};

// With 59.2 s left the first reading is 1:00. Ticks fall a whole second after that reading, so 1 s
// later 58.2 s rounds to 0:59, and 59 s in, the 0.2 s left still shows 0:01.
TEST_F(CooldownFixture, countsDownOnceASecondFromTheFirstReading)
{
    cooldown.setAvailableAt(clock.nowMs() + 59'200);
    EXPECT_EQ(label(), QStringLiteral("Resend in 1:00"));

    clock.advance(1000);
    EXPECT_EQ(label(), QStringLiteral("Resend in 0:59"));
    clock.advance(58'000);
    EXPECT_EQ(label(), QStringLiteral("Resend in 0:01"));
    EXPECT_TRUE(cooldown.isRunning());
    clock.advance(1000);
    EXPECT_EQ(label(), QStringLiteral("Resend code"));
    EXPECT_FALSE(cooldown.isRunning());
    EXPECT_EQ(changes, 60);
    // Once the wait ends, the cooldown must leave no timer registered with the clock.
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(CooldownFixture, thePastOrNoTimeNeedsNoWait)
{
    cooldown.setAvailableAt(clock.nowMs() - 1);
    EXPECT_FALSE(cooldown.isRunning());
    EXPECT_EQ(label(), QStringLiteral("Resend code"));
    cooldown.setAvailableAt(std::nullopt);
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(CooldownFixture, theSameTimeKeepsTheCountdownAndANewOneRestartsIt)
{
    const qint64 end = clock.nowMs() + 125'000;
    cooldown.setAvailableAt(end);
    EXPECT_EQ(label(), QStringLiteral("Resend in 2:05"));
    clock.advance(5000);
    cooldown.setAvailableAt(end);
    EXPECT_EQ(label(), QStringLiteral("Resend in 2:00"));
    // Half a second into the next tick: still one tick to go before 1:59.
    clock.advance(500);
    cooldown.setAvailableAt(end);
    clock.advance(500);
    EXPECT_EQ(label(), QStringLiteral("Resend in 1:59"));

    // A different end replaces the running countdown at once.
    cooldown.setAvailableAt(clock.nowMs() + 30'000);
    EXPECT_EQ(label(), QStringLiteral("Resend in 0:30"));
    cooldown.setAvailableAt(std::nullopt);
    EXPECT_EQ(label(), QStringLiteral("Resend code"));
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

} // namespace
} // namespace vellora
