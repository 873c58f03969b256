/*
 * Tests BoundedProcessWaiter against a fake process and a manual clock: each output stream keeps
 * at most 16,384 characters, bad UTF-8 is replaced, streams still open two seconds after exit get
 * a placeholder, and a process still running after 45 seconds is killed. start() hands the fake to
 * the waiter and keeps a raw pointer, so tests can feed output and exit events into it.
 */
#include "infrastructure/update/bounded_process_output.h"

#include "fake_appimage_seams.h"
#include "support/future_wait.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

using test::FakeProcess;

class BoundedProcessWaitTest : public ::testing::Test
{
protected:
    QFuture<CheckProcessResult> start()
    {
        auto process = std::make_unique<FakeProcess>();
        // The unique_ptr is moved into the waiter, so this pointer is only used to drive the fake.
        m_process = process.get();
        return m_waiter.wait(std::move(process));
    }

    test::ManualClock m_clock;
    QObject m_context;
    BoundedProcessWaiter m_waiter{m_clock, &m_context};
    FakeProcess* m_process = nullptr;
};

TEST_F(BoundedProcessWaitTest, KeepsSixteenKibibytesOfEachOutput)
{
    QFuture<CheckProcessResult> wait = start();
    // 20,000 bytes reach stdout; only the last 16,384 are kept, so the text ends in 'b' and is
    // marked truncated.
    m_process->output(ProcessStream::standardOutput, QByteArray(10'000, 'a'));
    m_process->output(ProcessStream::standardOutput, QByteArray(10'000, 'b'));
    // Exactly 16,384 bytes fit, so stderr is not marked truncated.
    m_process->output(ProcessStream::standardError, QByteArray(16'384, 'e'));
    m_process->closeOutputs();
    m_process->m_callbacks.exited(1);

    const CheckProcessResult result = test::awaitResult(wait);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardOutput.text.size(), 16'384);
    EXPECT_TRUE(result.standardOutput.text.endsWith(u'b'));
    EXPECT_TRUE(result.standardOutput.truncated);
    EXPECT_EQ(result.standardError.text.size(), 16'384);
    EXPECT_FALSE(result.standardError.truncated);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(m_clock.activeTimerCount(), 0);
}

TEST_F(BoundedProcessWaitTest, MalformedUtf8IsReplacedNotFatal)
{
    QFuture<CheckProcessResult> wait = start();
    m_process->finish(0, "ok \xff done");
    EXPECT_EQ(test::awaitResult(wait).standardOutput.text, QStringLiteral("ok \uFFFD done"));
}

TEST_F(BoundedProcessWaitTest, OutputsStillOpenTwoSecondsAfterExitAreMarked)
{
    QFuture<CheckProcessResult> wait = start();
    m_process->output(ProcessStream::standardOutput, "partial");
    m_process->m_callbacks.exited(0);
    // At 1,999 ms after exit the result is still pending; the next millisecond completes it with
    // both placeholders.
    m_clock.advance(1'999);
    EXPECT_FALSE(wait.isFinished());
    m_clock.advance(1);
    const CheckProcessResult result = test::awaitResult(wait);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput.text, "<stdout still open after update check>");
    EXPECT_TRUE(result.standardOutput.truncated);
    EXPECT_EQ(result.standardError.text, "<stderr still open after update check>");
}

TEST_F(BoundedProcessWaitTest, AProcessThatOutlivesTheLimitIsKilled)
{
    struct Case
    {
        const char* name;
        bool killDelivers;
        bool exitsAfterKill;
        std::optional<int> exitCode;
    };
    for (const Case& c : {Case{"dies when killed", true, true, -9},
                          Case{"survives the kill", false, false, std::nullopt}}) {
        QFuture<CheckProcessResult> wait = start();
        m_process->m_killDelivers = c.killDelivers;
        // At 45,000 ms the waiter asks for a kill.
        m_clock.advance(45'000);
        ASSERT_TRUE(m_process->m_killRequested) << c.name;
        if (c.exitsAfterKill) {
            m_process->closeOutputs();
            m_process->m_callbacks.exited(-9);
        } else {
            // If the kill does nothing, another 5,000 plus 2,000 ms still end the wait, reporting
            // a timeout with no exit code.
            m_clock.advance(5'000 + 2'000);
        }
        const CheckProcessResult result = test::awaitResult(wait);
        EXPECT_TRUE(result.timedOut) << c.name;
        EXPECT_EQ(result.killed, c.killDelivers) << c.name;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
    }
}

} // namespace
} // namespace vellora
