/*
 * Tests a worker that runs database jobs, given as callables, on a thread and connection of its
 * own and hands back one QFuture per job. Jobs run in the order given, and a commit made by a job
 * shows on the fixture's connection and in its change feed. A job that throws fails only its own
 * future. stop() waits for the running job, cancels the queued ones and makes later runs end with
 * the worker's Stopped exception; a run after the database has closed ends the same way.
 */
#include "application/services/sync_database_worker.h"

#include "infrastructure/database/app_database_test_support.h"
#include "infrastructure/repositories/sync_state_repository.h"
#include "support/future_wait.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <semaphore>
#include <thread>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

class SyncDatabaseWorkerTest : public test::AppDatabaseTest
{
protected:
    // Returns true only when the future ends with SyncDatabaseWorker::Stopped and false when it
    // finishes normally. Any other exception escapes to the caller. The shared helper waits first,
    // and then QFuture::waitForFinished rethrows the exception the future holds.
    template<typename T>
    static bool endedWithStopped(QFuture<T> future)
    {
        test::waitForFinished(future);
        try {
            future.waitForFinished();
        } catch (const SyncDatabaseWorker::Stopped&) {
            return true;
        }
        return false;
    }
};

TEST_F(SyncDatabaseWorkerTest, RunsJobsInOrderOnOneConnectionOfItsOwnAndCommitsForEveryone)
{
    SyncDatabaseWorker worker(*database, clock);
    std::vector<QThread*> threads;
    std::vector<const sql::Connection*> connections;
    std::vector<int> order;
    // Builds a job that records its thread, its connection and its index, then returns the index.
    // The vectors are captured by reference and the index by value, so each job keeps its own
    // number.
    const auto record = [&](int index) {
        return [&, index](const StoreContext& context) {
            threads.push_back(QThread::currentThread());
            connections.push_back(&context.connection());
            order.push_back(index);
            return index;
        };
    };
    worker.run(record(1));
    // The middle job writes the cursor, with 7 as the watermark and 5 as the last applied commit,
    // so the commit check below has a value to read.
    worker.run([](const StoreContext& context) {
        SyncStateRepository(context).updateCursor(u"acc"_s, 7, 5);
    });
    // Only the last future is awaited: jobs run in order, so by then the first two have ended as
    // well.
    const QFuture<int> last = worker.run(record(2));
    EXPECT_EQ(test::awaitResult(last), 2);

    EXPECT_EQ(order, (std::vector{1, 2}));
    // Both recording jobs ran on one thread, which is not the test's thread, and used one
    // connection, which is not the fixture's db().
    EXPECT_EQ(threads[0], threads[1]);
    EXPECT_NE(threads[0], QThread::currentThread());
    EXPECT_EQ(connections[0], connections[1]);
    EXPECT_NE(connections[0], &db());
    // The worker's commit reaches the UI thread's connection and its change notice.
    EXPECT_EQ(SyncStateRepository(StoreContext(*database, clock))
                  .getByAccountId(u"acc"_s)
                  ->lastAppliedCommitId,
              5);
    EXPECT_TRUE(drainChanges().contains(SyncStatesTable::tableId));
}

TEST_F(SyncDatabaseWorkerTest, AFailingJobFailsItsOwnFutureOnly)
{
    SyncDatabaseWorker worker(*database, clock);
    const QFuture<void> failing =
        worker.run([](const StoreContext&) { throw std::runtime_error("job broke"); });
    const QFuture<int> next = worker.run([](const StoreContext&) { return 3; });
    EXPECT_EQ(test::awaitResult(next), 3);
    QFuture<void> failed = failing;
    // Waiting rethrows the job's own exception from its future.
    EXPECT_THROW(failed.waitForFinished(), std::runtime_error);
}

TEST_F(SyncDatabaseWorkerTest, StopWaitsForTheRunningJobDropsTheQueuedOnesAndRefusesLaterOnes)
{
    SyncDatabaseWorker worker(*database, clock);
    // started tells the test that the first job is running. proceed keeps that job blocked until
    // the test lets it end.
    std::binary_semaphore started(0);
    std::binary_semaphore proceed(0);
    std::atomic<bool> runningJobEnded = false;
    const QFuture<void> running = worker.run([&](const StoreContext&) {
        started.release();
        proceed.acquire();
        runningJobEnded = true;
    });
    const QFuture<int> queued = worker.run([](const StoreContext&) { return 1; });
    started.acquire();
    // stop() runs on a separate thread because it blocks until the running job ends; that job
    // waits on proceed, which only this thread releases.
    std::thread stopper([&] { worker.stop(); });
    // The queued job is dropped while the running one still runs; then that one may end.
    const bool droppedWhileRunning = test::waitUntil([&] { return queued.isCanceled(); });
    EXPECT_FALSE(runningJobEnded);
    proceed.release();
    stopper.join();

    EXPECT_TRUE(droppedWhileRunning);
    EXPECT_TRUE(runningJobEnded);
    EXPECT_TRUE(queued.isCanceled());
    // Once stopped, the worker refuses new jobs, and their futures end with Stopped.
    EXPECT_TRUE(endedWithStopped(worker.run([](const StoreContext&) { return 2; })));
    // The worker's connection is gone: the database closes without complaint.
    database->close();
}

TEST_F(SyncDatabaseWorkerTest, AJobAfterTheDatabaseClosedFailsWithStopped)
{
    SyncDatabaseWorker worker(*database, clock);
    // The database closes before any job runs, so the first job is refused.
    database->close();
    EXPECT_TRUE(endedWithStopped(worker.run([](const StoreContext&) { return 1; })));
}

} // namespace
} // namespace vellora
