/*
 * Tests continueOn, which waits for a future and then runs a step, tied to a context object, with
 * the finished future. The result carries what the step returns, and when the step returns a
 * future the result follows that future instead. Failures and cancellation still reach the step,
 * and an exception the step throws fails the result. If the context is destroyed first, the step
 * never runs and the result ends cancelled.
 */
#include "core/utils/future_watch.h"

#include "support/future_wait.h"

#include <QPromise>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

TEST(ContinueOnTest, PassesOnWhatTheStepReturnsFollowingAFutureItReturns)
{
    QObject context;
    QPromise<int> source;
    source.start();
    QPromise<QString> inner;
    inner.start();
    int seen = 0;
    const QFuture<QString> continued =
        continueOn(&context, source.future(), [&](const QFuture<int>& finished) {
            seen = *resultOf(finished);
            return inner.future();
        });

    source.addResult(7);
    source.finish();
    // Processing pending events lets the step run before it is checked.
    test::drainEvents();
    EXPECT_EQ(seen, 7);
    EXPECT_FALSE(continued.isFinished()); // waits for the future the step returned

    inner.addResult(u"seven"_s);
    inner.finish();
    EXPECT_EQ(test::awaitResult(continued), u"seven"_s);
}

TEST(ContinueOnTest, FailuresAndCancellationReachTheStepAndWhatItThrowsFailsTheResult)
{
    QObject context;
    const QFuture<int> failed = QtFuture::makeExceptionalFuture<int>(
        std::make_exception_ptr(std::runtime_error("refused")));
    QString failure;
    const QFuture<int> rethrown = continueOn(&context, failed, [&](const QFuture<int>& finished) {
        try {
            // Dereferencing resultOf on a failed future rethrows its stored exception, which the
            // step records and then rethrows.
            return *resultOf(finished);
        } catch (const std::runtime_error& error) {
            failure = QString::fromUtf8(error.what());
            throw;
        }
    });
    test::waitForFinished(rethrown);
    EXPECT_EQ(failure, u"refused"_s);
    // The step's rethrow is stored in the result, so waiting on it throws std::runtime_error
    // again.
    EXPECT_THROW(QFuture<int>(rethrown).waitForFinished(), std::runtime_error);

    QFuture<int> cancelled = QPromise<int>().future(); // a promise dropped unfinished
    const QFuture<bool> sawNothing = continueOn(
        &context, cancelled, [](const QFuture<int>& f) { return !resultOf(f).has_value(); });
    EXPECT_TRUE(test::awaitResult(sawNothing));
}

// The owner of a request is gone before the answer: the step must not touch it.
TEST(ContinueOnTest, NothingRunsOnceTheContextIsGoneAndTheResultEndsCancelled)
{
    auto context = std::make_unique<QObject>();
    QPromise<int> source;
    source.start();
    bool ran = false;
    const QFuture<int> continued =
        continueOn(context.get(), source.future(), [&](const QFuture<int>&) {
            ran = true;
            return 1;
        });
    // Destroying the context before the source finishes must keep the step from running.
    context.reset();
    source.addResult(7);
    source.finish();
    test::drainEvents();

    EXPECT_FALSE(ran);
    EXPECT_TRUE(continued.isFinished());
    EXPECT_TRUE(continued.isCanceled());
}

} // namespace
} // namespace vellora
