#include "core/utils/worker_thread.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <semaphore>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

TEST(WorkerThreadTest, RunsJobsInOrderOffTheCallingThreadAndHandsBackResultsAndErrors)
{
    WorkerThread worker(u"worker-test"_s);
    std::vector<int> order; // touched by the worker only, read after its last job
    QThread* ranOn = nullptr;
    QFuture<int> first = worker.submit([&] {
        order.push_back(1);
        ranOn = QThread::currentThread();
        return 41;
    });
    QFuture<void> failing = worker.submit([&] {
        order.push_back(2);
        throw std::runtime_error("refused");
    });
    QFuture<QString> last = worker.submit([&] {
        order.push_back(3);
        return u"done"_s;
    });

    // Waiting on the last future only: a finished job means every earlier one has finished.
    EXPECT_EQ(last.result(), u"done"_s);
    EXPECT_TRUE(first.isFinished());
    EXPECT_EQ(first.result(), 41);
    EXPECT_THROW(failing.waitForFinished(), std::runtime_error);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_NE(ranOn, QThread::currentThread());
}

TEST(WorkerThreadTest, CancelledJobsNeverRunAndDestructionRunsWhatIsStillQueued)
{
    std::binary_semaphore started(0);
    std::binary_semaphore gate(0);
    std::vector<QString> ran;
    QFuture<void> kept;
    QFuture<void> dropped;
    {
        WorkerThread worker(u"worker-test"_s);
        worker.submit([&] {
            started.release();
            gate.acquire();
            ran.push_back(u"running"_s);
        });
        started.acquire();
        dropped = worker.submit([&] { ran.push_back(u"dropped"_s); });
        worker.cancelPending();
        kept = worker.submit([&] { ran.push_back(u"kept"_s); });
        gate.release();
    }
    EXPECT_EQ(ran, (std::vector<QString>{u"running"_s, u"kept"_s}));
    EXPECT_TRUE(dropped.isFinished());
    EXPECT_TRUE(dropped.isCanceled());
    EXPECT_TRUE(kept.isFinished());
    EXPECT_FALSE(kept.isCanceled());
}

// A job may own what cannot be copied; what it captured goes with it once it has run.
TEST(WorkerThreadTest, AJobMayOwnWhatCannotBeCopied)
{
    WorkerThread worker(u"worker-test"_s);
    auto value = std::make_unique<int>(7);
    EXPECT_EQ(worker.submit([value = std::move(value)] { return *value * 6; }).result(), 42);
}

} // namespace
} // namespace vellora
