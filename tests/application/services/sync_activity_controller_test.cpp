/*
 * Checks how SyncActivityController counts the operations handed to track() and reports them. It
 * emits changed only when the count moves between zero and nonzero. The future track() returns
 * carries the operation's result, failure or cancellation. After dispose() runs are neither
 * counted nor reported, and a tracked future still completes after the controller is destroyed.
 * ActivityLog samples isSyncing() at each changed signal, and GatedRun holds a started QPromise so
 * each test decides when an operation ends.
 */
#include "application/services/sync_activity_controller.h"

#include "support/future_wait.h"

#include <QPromise>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace vellora {
namespace {

// Records every notification with the state the listener saw.
struct ActivityLog
{
    explicit ActivityLog(SyncActivityController& activity)
    {
        // The lambda reads isSyncing() while the signal is delivered, so each entry is the state
        // right after that change; the context object ties the connection's lifetime to the log.
        QObject::connect(&activity, &SyncActivityController::changed, &context,
                         [this, &activity] { seen.push_back(activity.isSyncing()); });
    }
    // Receiver for the connection: destroying the log destroys it and so disconnects the lambda
    // before `seen` goes away.
    QObject context;
    std::vector<bool> seen;
};

// An operation that ends only when the test says so.
struct GatedRun
{
    // Starting the promise makes its future running and unfinished until finish() or fail() is
    // called.
    GatedRun() { promise.start(); }
    auto operation()
    {
        // track() receives this factory, not a future, so the controller decides when the
        // operation is invoked.
        return [this] {
            return promise.future();
        };
    }
    void finish(int value)
    {
        promise.addResult(value);
        promise.finish();
        // Lets queued continuations run, so the controller's count and signals are updated before
        // the test's next expectation.
        test::drainEvents();
    }
    void fail(const char* message)
    {
        promise.setException(std::make_exception_ptr(std::runtime_error(message)));
        promise.finish();
        test::drainEvents();
    }
    QPromise<int> promise;
};

// waitForFinished() rethrows an exception stored in the future; the message is returned, or an
// empty string when the run succeeded.
QString failureOf(QFuture<int> future)
{
    try {
        future.waitForFinished();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

TEST(SyncActivityControllerTest, OverlappingRunsReportOnlyTheTurnsToBusyAndToIdle)
{
    SyncActivityController activity;
    ActivityLog log(activity);
    GatedRun first;
    GatedRun second;

    const QFuture<int> firstTracked = activity.track(first.operation());
    const QFuture<int> secondTracked = activity.track(second.operation());
    // Two overlapping runs give a count of 2 but only one notification, the turn from idle to
    // busy.
    EXPECT_EQ(activity.activeCount(), 2);
    EXPECT_EQ(log.seen, std::vector<bool>{true});

    // The count drops from 2 to 1, which is no turn, so nothing new is logged.
    first.finish(1);
    EXPECT_TRUE(activity.isSyncing());
    EXPECT_EQ(log.seen, std::vector<bool>{true});

    // Only now does the count reach 0, adding the single false entry.
    second.finish(2);
    EXPECT_FALSE(activity.isSyncing());
    EXPECT_EQ(log.seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(test::awaitResult(firstTracked), 1);
    EXPECT_EQ(test::awaitResult(secondTracked), 2);
}

TEST(SyncActivityControllerTest, TheCallerHearsTheOutcomeOnlyAfterTheCountWentDown)
{
    SyncActivityController activity;
    GatedRun run;
    QObject context;
    std::vector<int> countsSeenAtTheEnd;
    const QFuture<int> tracked = activity.track(run.operation());
    // The watcher's finished handler sees activeCount() at the moment the caller learns the
    // outcome; expecting 0 proves the count is lowered before the result is forwarded.
    QFutureWatcher<int> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &context,
                     [&] { countsSeenAtTheEnd.push_back(activity.activeCount()); });
    watcher.setFuture(tracked);

    run.finish(7);
    // The watcher's signal arrives through the event loop, so the test polls until the handler has
    // run.
    ASSERT_TRUE(test::waitUntil([&] { return !countsSeenAtTheEnd.empty(); }));
    EXPECT_EQ(countsSeenAtTheEnd, std::vector<int>{0});
}

TEST(SyncActivityControllerTest, FailuresLowerTheCountAndReachTheCaller)
{
    SyncActivityController activity;
    ActivityLog log(activity);

    GatedRun failing;
    const QFuture<int> tracked = activity.track(failing.operation());
    failing.fail("server said no");
    EXPECT_EQ(failureOf(tracked), QStringLiteral("server said no"));
    EXPECT_EQ(activity.activeCount(), 0);

    // An operation that throws before it has a future: counted and uncounted at once.
    const QFuture<int> thrown =
        activity.track([]() -> QFuture<int> { throw std::runtime_error("not configured"); });
    EXPECT_EQ(failureOf(thrown), QStringLiteral("not configured"));
    EXPECT_EQ(activity.activeCount(), 0);
    // Two busy/idle pairs, one per failed run: the operation that threw synchronously is also
    // reported as starting and ending.
    EXPECT_EQ(log.seen, (std::vector<bool>{true, false, true, false}));
}

TEST(SyncActivityControllerTest, ACancelledRunEndsCancelledAndUncounted)
{
    SyncActivityController activity;
    GatedRun run;
    const QFuture<int> tracked = activity.track(run.operation());
    // Cancelling through the promise's own future, then finishing, must make the tracked future
    // cancelled as well.
    run.promise.future().cancel();
    run.promise.finish();
    test::waitForFinished(tracked);
    EXPECT_TRUE(tracked.isCanceled());
    EXPECT_EQ(activity.activeCount(), 0);
}

TEST(SyncActivityControllerTest, AfterDisposeRunsAreNeitherCountedNorReported)
{
    SyncActivityController activity;
    ActivityLog log(activity);
    GatedRun before;
    const QFuture<int> running = activity.track(before.operation());
    // Disposing while one run is still counted.
    activity.dispose();

    // The run that was already counted ends quietly.
    before.finish(1);
    // Its result still reaches the caller, and the log below shows no false entry for its end.
    EXPECT_EQ(test::awaitResult(running), 1);

    GatedRun after;
    int calls = 0;
    // After dispose() the operation is still invoked exactly once and its result forwarded, but
    // isSyncing() stays false and no signal is emitted.
    const QFuture<int> untracked = activity.track([&] {
        ++calls;
        return after.promise.future();
    });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(activity.isSyncing());
    after.finish(3);
    EXPECT_EQ(test::awaitResult(untracked), 3);
    EXPECT_EQ(log.seen, std::vector<bool>{true});
}

TEST(SyncActivityControllerTest, ARunOutlivingTheControllerStillReachesItsCaller)
{
    GatedRun run;
    QFuture<int> tracked;
    {
        // The controller is destroyed in this scope while the run is still pending.
        SyncActivityController activity;
        tracked = activity.track(run.operation());
    }
    run.finish(5);
    EXPECT_EQ(test::awaitResult(tracked), 5);
}

TEST(SyncActivityControllerTest, TracksOperationsWithoutAValue)
{
    SyncActivityController activity;
    // The QFuture<void> overload of track() counts and releases the run the same way as the valued
    // one.
    QPromise<void> promise;
    promise.start();
    const QFuture<void> tracked = activity.track([&] { return promise.future(); });
    EXPECT_TRUE(activity.isSyncing());
    promise.finish();
    test::waitForFinished(tracked);
    EXPECT_FALSE(activity.isSyncing());
}

} // namespace
} // namespace vellora
