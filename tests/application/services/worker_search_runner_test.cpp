#include "application/services/search_runner.h"

#include "infrastructure/database/app_database_test_support.h"
#include "support/future_wait.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <semaphore>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

class WorkerSearchRunnerTest : public test::AppDatabaseTest
{
protected:
    // A search that counts the projects on the worker's connection and hands the count to
    // `answers` on the receiver's thread.
    SearchRunner::Search countProjects()
    {
        return [this](SearchWorkerContext& context) -> SearchRunner::Apply {
            ++runs;
            const qint64 count =
                *context.connection().selectValue<qint64>(u"SELECT count(*) FROM projects"_s);
            return [this, count, worker = QThread::currentThread()] {
                answers.push_back(count);
                ranOffTheReceiverThread = worker != QThread::currentThread();
            };
        };
    }

    void waitForAnswers(std::size_t count)
    {
        // The deadline only guards against a hung test.
        QDeadlineTimer guard(std::chrono::seconds(30));
        while (answers.size() < count && !guard.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(answers.size(), count);
    }

    QObject receiver;
    std::atomic<int> runs = 0;
    std::vector<qint64> answers;
    bool ranOffTheReceiverThread = false;
};

TEST_F(WorkerSearchRunnerTest, RunsOnItsWorkerAndAppliesOnTheReceiversThread)
{
    WorkerSearchRunner runner(*database);
    runner.start(&receiver, countProjects());
    runner.start(&receiver, countProjects());
    waitForAnswers(2);

    EXPECT_EQ(answers, (std::vector<qint64>{1, 1}));
    EXPECT_TRUE(ranOffTheReceiverThread);
}

// A library reload destroys the database while the search service may still hold its runner.
TEST_F(WorkerSearchRunnerTest, GoesInertOnceItsDatabaseIsDestroyed)
{
    auto runner = std::make_unique<WorkerSearchRunner>(*database);
    // The first search waits at the gate until the database is gone, then answers; a second
    // search is queued behind it.
    std::binary_semaphore gate(0);
    runner->start(&receiver, [&](SearchWorkerContext& context) -> SearchRunner::Apply {
        context.connection();
        ++runs;
        gate.acquire();
        return [this] {
            answers.push_back(-1);
        };
    });
    runner->start(&receiver, countProjects());
    while (runs.load() < 1)
        QThread::yieldCurrentThread();

    closeDatabase();
    gate.release();
    runner->start(&receiver, countProjects());
    test::drainEvents();
    runner.reset();
    test::drainEvents();

    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(answers.empty());
}

// An answer to a common word holds tens of thousands of hits: what the receiver lets go is freed
// on the worker, not on the receiver's thread.
TEST_F(WorkerSearchRunnerTest, WhatIsReleasedIsFreedOnTheWorker)
{
    struct Probe
    {
        explicit Probe(std::atomic<QThread*>& where)
            : freedOn(where)
        {}
        ~Probe() { freedOn = QThread::currentThread(); }
        std::atomic<QThread*>& freedOn;
    };
    std::atomic<QThread*> freedOn = nullptr;
    WorkerSearchRunner runner(*database);
    runner.release(std::make_shared<const Probe>(freedOn));
    // The deadline only guards against a hung test.
    QDeadlineTimer guard(std::chrono::seconds(30));
    while (!freedOn.load() && !guard.hasExpired())
        QThread::yieldCurrentThread();
    ASSERT_NE(freedOn.load(), nullptr);
    EXPECT_NE(freedOn.load(), QThread::currentThread());
}

} // namespace
} // namespace vellora
