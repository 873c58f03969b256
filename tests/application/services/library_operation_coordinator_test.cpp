/*
 * Checks LibraryOperationCoordinator as a serial queue. enqueue() returns at once, and the queue
 * calls operations later from the event loop, one at a time and in queue order. Each caller's
 * QFuture carries only its own operation's result, exception or cancellation. GatedOperations
 * supplies operations whose futures stay open until the test settles them, so `started` shows
 * exactly which operation the queue has begun. Further tests cover inline execution inside a
 * running operation or its context, a context kept past its operation, closing and destruction.
 */
#include "application/services/library_operation_coordinator.h"

#include "support/future_wait.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

#include <map>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Returns the message of the exception stored in the future, since waitForFinished() rethrows it,
// or an empty string when the future finished without one; only std::exception types are caught.
template<typename T>
QString failureOf(QFuture<T> future)
{
    try {
        future.waitForFinished();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Operations that record when they start and finish only when the test says so.
class GatedOperations
{
public:
    // An operation named `name` whose result the test gives with finish() or fail().
    auto operation(const QString& name)
    {
        // Each call of the returned callable records its name in order and starts the promise
        // stored under that name; its future stays running until finish() or fail() settles it.
        return [this, name] {
            started << name;
            QPromise<int>& promise = m_promises[name];
            promise.start();
            return promise.future();
        };
    }

    void finish(const QString& name, int result)
    {
        // at() throws std::out_of_range when the queue has not yet called the named operation, so
        // a test may only settle an operation after drainEvents() has let it start.
        QPromise<int>& promise = m_promises.at(name);
        promise.addResult(result);
        promise.finish();
    }

    void fail(const QString& name, const char* message)
    {
        QPromise<int>& promise = m_promises.at(name);
        // The stored exception is rethrown to whoever waits on this operation's future, which is
        // how failureOf() reads "wipe failed" in the first test.
        promise.setException(std::make_exception_ptr(std::runtime_error(message)));
        promise.finish();
    }

    QStringList started;

private:
    // Map nodes never move, so the references handed out above stay valid while later operations
    // add their own promises.
    std::map<QString, QPromise<int>> m_promises;
};

TEST(LibraryOperationCoordinatorTest, RunsOperationsOneAfterAnotherInQueueOrder)
{
    LibraryOperationCoordinator queue;
    GatedOperations ops;
    QFuture<int> first = queue.enqueue(ops.operation(u"first"_s));
    QFuture<int> second = queue.enqueue(ops.operation(u"second"_s));
    QFuture<int> third = queue.enqueue(ops.operation(u"third"_s));
    // Not inside the call that queued it.
    EXPECT_TRUE(ops.started.isEmpty());

    // One pass of the event loop starts only the head, because its future is still open and the
    // queue will not begin the next operation until it settles.
    test::drainEvents();
    EXPECT_EQ(ops.started, QStringList{u"first"_s});
    // The failure settles only the first future; the queue then goes on to the second on the next
    // event pass.
    ops.fail(u"first"_s, "wipe failed");
    test::waitForFinished(first);
    EXPECT_EQ(failureOf(first), u"wipe failed"_s);

    test::drainEvents();
    EXPECT_EQ(ops.started, (QStringList{u"first"_s, u"second"_s}));
    ops.finish(u"second"_s, 2);
    test::waitForFinished(second);
    // Needed before finish("third"): the third promise exists only once the queue has called that
    // operation, otherwise at() would throw.
    test::drainEvents();
    ops.finish(u"third"_s, 3);
    test::waitForFinished(third);

    EXPECT_EQ(ops.started, (QStringList{u"first"_s, u"second"_s, u"third"_s}));
    // Only the caller of the failed operation sees its failure.
    EXPECT_EQ(second.result(), 2);
    EXPECT_EQ(third.result(), 3);
}

TEST(LibraryOperationCoordinatorTest, OperationsOfEveryShapeAnswerTheirOutcome)
{
    LibraryOperationCoordinator queue;
    bool voidRan = false;
    // The future's type follows the callable: a plain value, void, a thrown exception, and a
    // callable taking LibraryOperationContext all work, and a returned QFuture (as from
    // GatedOperations) is unwrapped into its result.
    QFuture<int> value = queue.enqueue([] { return 7; });
    QFuture<void> nothing = queue.enqueue([&] { voidRan = true; });
    QFuture<int> thrown = queue.enqueue([]() -> int { throw std::runtime_error("no library"); });
    QFuture<QString> withContext =
        queue.enqueue([](const LibraryOperationContext&) { return u"ctx"_s; });
    // Waiting for the last one is enough, because the queue runs in order and so all earlier
    // operations have already finished.
    test::waitForFinished(withContext);

    EXPECT_EQ(value.result(), 7);
    EXPECT_TRUE(voidRan);
    EXPECT_TRUE(nothing.isFinished());
    EXPECT_EQ(failureOf(thrown), u"no library"_s);
    EXPECT_EQ(withContext.result(), u"ctx"_s);
}

TEST(LibraryOperationCoordinatorTest, AnOperationQueuedFromInsideRunsAtOnce)
{
    LibraryOperationCoordinator queue;
    QPromise<int> outerDone;
    outerDone.start();
    QStringList order;
    int innerResult = 0;
    QFuture<int> outer = queue.enqueue([&] {
        order << u"outer"_s;
        // Queued while the outer callable is on the stack, so it runs inline instead of
        // deadlocking behind the outer operation.
        QFuture<int> inner = queue.enqueue([&] {
            order << u"inner"_s;
            return 41;
        });
        EXPECT_TRUE(inner.isFinished());
        innerResult = inner.result();
        // The outer operation stays running until this future settles, which keeps the queue busy
        // for `outside`.
        return outerDone.future();
    });
    test::drainEvents();
    // Queued from outside while the outer operation runs: it waits for the outer one.
    QFuture<void> outside = queue.enqueue([&] { order << u"outside"_s; });
    test::drainEvents();
    EXPECT_EQ(order, (QStringList{u"outer"_s, u"inner"_s}));

    // 41 from the inner operation plus one gives the 42 expected from the outer future.
    outerDone.addResult(innerResult + 1);
    outerDone.finish();
    test::waitForFinished(outside);
    EXPECT_EQ(outer.result(), 42);
    EXPECT_EQ(order, (QStringList{u"outer"_s, u"inner"_s, u"outside"_s}));
}

TEST(LibraryOperationCoordinatorTest, TheContextCarriesIntoLaterStepsOfAnOperationOnly)
{
    LibraryOperationCoordinator queue;
    QPromise<void> step;
    step.start();
    QStringList order;
    QObject context;
    QFuture<int> nested;

    QFuture<void> outer = queue.enqueue([&](const LibraryOperationContext& operation) {
        order << u"outer"_s;
        // A continuation of the operation: it takes the context along.
        return step.future().then(&context, [&, operation] {
            operation.run([&] {
                nested = queue.enqueue([&] {
                    order << u"nested"_s;
                    return 1;
                });
            });
        });
    });
    test::drainEvents();
    // Code that merely runs while the operation waits is outside it and queues behind it.
    QFuture<void> user = queue.enqueue([&] { order << u"user"_s; });
    EXPECT_FALSE(queue.isInsideOperation());
    test::drainEvents();
    EXPECT_EQ(order, QStringList{u"outer"_s});

    // Settling the step runs the continuation, which queues and finishes `nested` inline; the
    // outer operation ends only afterwards, so `user` comes last.
    step.finish();
    test::waitForFinished(outer);
    test::waitForFinished(user);
    EXPECT_TRUE(nested.isFinished());
    EXPECT_EQ(order, (QStringList{u"outer"_s, u"nested"_s, u"user"_s}));
}

TEST(LibraryOperationCoordinatorTest, AContextKeptPastItsOperationWaitsInLine)
{
    LibraryOperationCoordinator queue;
    GatedOperations gated;
    std::optional<LibraryOperationContext> kept;
    // The first operation hands its context to work that outlives it (a timer, a callback).
    QFuture<void> first =
        queue.enqueue([&](const LibraryOperationContext& operation) { kept = operation; });
    QFuture<int> wipe = queue.enqueue(gated.operation(u"wipe"_s));
    test::waitForFinished(first);
    test::drainEvents();
    ASSERT_EQ(gated.started, QStringList{u"wipe"_s});

    QStringList order;
    QFuture<void> late;
    // The operation that owned the kept context is over, so run() gives no inline pass: the
    // enqueue lines up behind the wipe.
    kept->run([&] {
        EXPECT_FALSE(queue.isInsideOperation()) << "its operation has finished";
        late = queue.enqueue([&] { order << u"late"_s; });
    });
    test::drainEvents();
    EXPECT_TRUE(order.isEmpty()) << "it must not overlap the wipe queued meanwhile";

    gated.finish(u"wipe"_s, 1);
    test::waitForFinished(late);
    EXPECT_EQ(order, QStringList{u"late"_s});
    EXPECT_EQ(wipe.result(), 1);
}

TEST(LibraryOperationCoordinatorTest, ContextsOfOtherQueuesDoNotCount)
{
    LibraryOperationCoordinator queue;
    LibraryOperationCoordinator other;
    bool innerRanInline = false;
    // Running inside another coordinator's operation does not count as inside this queue, so
    // `inner` waits for an event pass.
    QFuture<void> outer = other.enqueue([&] {
        QFuture<void> inner = queue.enqueue([] {});
        innerRanInline = inner.isFinished();
    });
    test::waitForFinished(outer);
    EXPECT_FALSE(innerRanInline);
}

TEST(LibraryOperationCoordinatorTest, ClosingCancelsWhatHasNotStartedAndEverythingLater)
{
    LibraryOperationCoordinator queue;
    GatedOperations ops;
    QFuture<int> running = queue.enqueue(ops.operation(u"running"_s));
    QFuture<int> waiting = queue.enqueue(ops.operation(u"waiting"_s));
    test::drainEvents();
    ASSERT_EQ(ops.started, QStringList{u"running"_s});

    queue.close();
    // Queued after close(), so it is cancelled without the operation ever being called.
    QFuture<int> late = queue.enqueue(ops.operation(u"late"_s));
    ops.finish(u"running"_s, 1);
    test::drainEvents();

    EXPECT_TRUE(waiting.isCanceled());
    EXPECT_TRUE(late.isCanceled());
    // The running one is not interrupted, but nobody is told a result on a closed library.
    EXPECT_TRUE(running.isCanceled());
    EXPECT_EQ(ops.started, QStringList{u"running"_s});
}

TEST(LibraryOperationCoordinatorTest, DestroyingTheQueueCancelsWaitingOperations)
{
    GatedOperations ops;
    QFuture<int> waiting;
    {
        LibraryOperationCoordinator queue;
        // The running operation's future is left unwatched; only the waiting one is checked after
        // the queue goes out of scope.
        queue.enqueue(ops.operation(u"running"_s));
        waiting = queue.enqueue(ops.operation(u"waiting"_s));
        test::drainEvents();
    }
    // The promise lives in `ops`, not in the queue, so it can still be settled after the queue is
    // destroyed.
    ops.finish(u"running"_s, 1);
    test::drainEvents();
    EXPECT_TRUE(waiting.isCanceled());
    EXPECT_EQ(ops.started, QStringList{u"running"_s});
}

} // namespace
} // namespace vellora
