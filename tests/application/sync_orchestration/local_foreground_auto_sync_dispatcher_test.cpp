#include "application/sync_orchestration/local_foreground_auto_sync_dispatcher.h"

#include "application/services/library_binding_test_support.h"
#include "application/services/library_sync_binding_controller.h"
#include "application/sync_orchestration/fake_sync_orchestrator.h"
#include "application/sync_orchestration/sync_resolution_state_controller.h"
#include "infrastructure/repositories/pending_mutation_repository.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using namespace test;
using Disposition = SyncOrchestratorResultDisposition;

// A real outbox on a library file, the fake orchestrator and the manual clock; the dispatcher
// is built by each test once the outbox holds what the test starts from.
class AutoSyncDispatcherTest : public LibraryBindingTest
{
protected:
    AutoSyncDispatcherTest()
    {
        orchestrator.startRun = [this](const SyncOrchestratorRequest&) {
            if (pushes)
                pushEverythingReady();
            return SyncOrchestratorRunResult{.disposition = answer};
        };
    }
    ~AutoSyncDispatcherTest() override
    {
        if (dispatcher)
            dispatcher->dispose();
    }

    void startDispatcher()
    {
        dispatcher = std::make_unique<LocalForegroundAutoSyncDispatcher>(outbox, orchestrator,
                                                                         resolution, clock, logger);
        settle();
    }

    // Moves the clock and lets every pass, timer and outbox notice that falls due meanwhile
    // run. A dispatcher that re-arms itself at once would run here again and again.
    void advance(qint64 ms)
    {
        clock.advance(ms);
        settle();
    }
    void settle()
    {
        for (int round = 0; round < 20; ++round) {
            drainEvents();
            clock.advance(0);
        }
    }

    QString enqueue(std::optional<QString> dependency = std::nullopt)
    {
        const QString id = u"m-"_s + QString::number(++entries);
        database->connection().transaction([&] {
            outbox.enqueueMutationInCurrentTransaction({
                .clientMutationId = id,
                .entityType = SyncEntityType::dialog,
                .entityId = u"d-"_s + id,
                .operation = PendingMutationOperation::create,
                .changedFieldsJson = u"{}"_s,
                .dependencyMutationId = std::move(dependency),
            });
        });
        return id;
    }
    // A local edit, as the editor records it.
    void edit()
    {
        enqueue();
        settle();
    }
    // An entry the server asked to send again `inMs` from now.
    void retryDueIn(qint64 inMs)
    {
        outbox.scheduleRetry(enqueue(), u"server_busy"_s, u"later"_s, clock.nowMs() + inMs);
        settle();
    }
    // An entry a run claimed and never settled (the program was closed while it ran).
    void abandonedClaim()
    {
        enqueue();
        const qint64 now = clock.nowMs();
        ASSERT_EQ(outbox.claimReadyForProcessing(now, false, now - outboxClaimLeaseMs).size(), 1u);
        settle();
    }
    // What a successful push does: every ready entry reaches the server.
    void pushEverythingReady()
    {
        const qint64 now = clock.nowMs();
        for (const PendingMutation& entry :
             outbox.listReadyForProcessing(now, false, outboxClaimLimit, now - outboxClaimLeaseMs))
            database->connection().transaction(
                [&] { outbox.completeMutationInCurrentTransaction(entry.clientMutationId, 1); });
    }

    int runs() const { return orchestrator.runCount(); }

    PendingMutationRepository outbox{context()};
    FakeSyncOrchestrator orchestrator;
    LibrarySyncBindingController binding{repository, session, clock};
    SyncResolutionStateController resolution{binding, session};
    std::unique_ptr<LocalForegroundAutoSyncDispatcher> dispatcher;
    // What the fake's runs do: push the ready entries (or leave them), and end with `answer`.
    bool pushes = true;
    Disposition answer = Disposition::synced;
    int entries = 0;
};

TEST_F(AutoSyncDispatcherTest, EditsInABurstMakeOneRunThreeSecondsAfterTheLast)
{
    startDispatcher();
    edit();
    advance(1'000);
    edit();
    advance(1'000);
    edit();

    advance(2'999);
    EXPECT_EQ(runs(), 0);
    advance(1);
    ASSERT_EQ(runs(), 1);
    EXPECT_EQ(orchestrator.requests[0].trigger, SyncOrchestratorTrigger::foregroundAuto);
    EXPECT_EQ(orchestrator.requests[0].resolutionAction, std::nullopt);

    advance(600'000);
    EXPECT_EQ(runs(), 1);
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(AutoSyncDispatcherTest, EditsDuringAPassMakeExactlyOneMorePass)
{
    startDispatcher();
    edit();
    orchestrator.holdRuns = true;
    advance(3'000);
    ASSERT_EQ(runs(), 1);

    edit();
    edit();
    advance(10'000); // no debounce of its own while the pass runs
    EXPECT_EQ(runs(), 1);

    orchestrator.finishHeldRun();
    settle();
    EXPECT_EQ(runs(), 2);
    orchestrator.finishHeldRun();
    advance(600'000);
    EXPECT_EQ(runs(), 2);
}

TEST_F(AutoSyncDispatcherTest, RetriesAndAbandonedClaimsRunWhenTheyFallDue)
{
    const struct
    {
        const char* name;
        std::function<void()> prepare;
        bool beforeStart;
        qint64 dueInMs;
    } cases[] = {
        {"retry due in 45 s", [this] { retryDueIn(45'000); }, false, 45'000},
        {"retry left from the last session", [this] { retryDueIn(45'000); }, true, 45'000},
        {"claim whose lease runs out", [this] { abandonedClaim(); }, false, outboxClaimLeaseMs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dispatcher.reset();
        const int before = runs();
        if (c.beforeStart)
            c.prepare();
        startDispatcher();
        if (!c.beforeStart)
            c.prepare();

        advance(c.dueInMs - 1);
        EXPECT_EQ(runs(), before);
        advance(1);
        EXPECT_EQ(runs(), before + 1);
        advance(600'000);
        EXPECT_EQ(runs(), before + 1);
    }
}

TEST_F(AutoSyncDispatcherTest, AnOutcomeThatNeedsTheUserHoldsADueEntryBackUntilTheOutboxChanges)
{
    signIn(accountA);
    waitForFinished(binding.recheck());
    startDispatcher();
    pushes = false;
    answer = Disposition::needsSourceChoice;
    retryDueIn(1'000);

    advance(1'000);
    ASSERT_EQ(runs(), 1);
    ASSERT_TRUE(resolution.state());
    EXPECT_EQ(resolution.state()->reason, SyncResolutionStateReason::sourceChoice);

    advance(3'600'000);
    EXPECT_EQ(runs(), 1);
    EXPECT_EQ(clock.activeTimerCount(), 0);

    // An edit changes the outbox: the entries go out again, once.
    answer = Disposition::synced;
    pushes = true;
    edit();
    advance(3'000);
    EXPECT_EQ(runs(), 2);
    EXPECT_FALSE(resolution.state());
    advance(600'000);
    EXPECT_EQ(runs(), 2);
}

TEST_F(AutoSyncDispatcherTest, ADueRetryThatKeepsFailingIsTriedAgainAfterAGrowingWait)
{
    startDispatcher();
    pushes = false;
    answer = Disposition::failed;
    retryDueIn(1'000);
    advance(1'000);
    ASSERT_EQ(runs(), 1);

    const auto expectNextTryAfter = [this](qint64 waitMs) {
        SCOPED_TRACE(waitMs);
        const int before = runs();
        advance(waitMs - 1);
        EXPECT_EQ(runs(), before);
        advance(1);
        EXPECT_EQ(runs(), before + 1);
    };
    for (const qint64 waitMs : {5'000, 10'000, 20'000, 40'000, 80'000, 160'000, 300'000, 300'000})
        expectNextTryAfter(waitMs);

    // Any change of the outbox starts over: the due entry goes out at once, then waits 5 s.
    edit();
    EXPECT_EQ(runs(), 10);
    expectNextTryAfter(5'000);
    expectNextTryAfter(10'000);

    // So does a run that changed the outbox: here the first try after the next wait gets one of
    // two due entries through, and the other is tried again at once.
    const int beforeSecondEntry = runs();
    retryDueIn(0);
    EXPECT_EQ(runs(), beforeSecondEntry + 1);
    bool pushOne = true;
    orchestrator.startRun = [&](const SyncOrchestratorRequest&) {
        if (std::exchange(pushOne, false)) {
            const qint64 now = clock.nowMs();
            const auto ready = outbox.listReadyForProcessing(now, false, 1, now);
            database->connection().transaction([&] {
                outbox.completeMutationInCurrentTransaction(ready.at(0).clientMutationId, 1);
            });
        }
        return SyncOrchestratorRunResult{.disposition = Disposition::failed};
    };
    const int before = runs();
    advance(4'999);
    EXPECT_EQ(runs(), before);
    advance(1);
    EXPECT_EQ(runs(), before + 2);
    expectNextTryAfter(5'000);
    expectNextTryAfter(10'000);
}

TEST_F(AutoSyncDispatcherTest, AnOutboxOfBlockedEntriesStartsNoRun)
{
    startDispatcher();
    enqueue(u"an-entry-still-to-come"_s);
    settle();

    advance(3'600'000);
    EXPECT_EQ(runs(), 0);
    EXPECT_EQ(clock.activeTimerCount(), 0);
    waitForFinished(dispatcher->flushNowIfNeeded());
    EXPECT_EQ(runs(), 0);
}

TEST_F(AutoSyncDispatcherTest, AfterDisposeNothingRunsAndAPassStillRunningChangesNothing)
{
    signIn(accountA);
    waitForFinished(binding.recheck());
    startDispatcher();
    retryDueIn(60'000);
    edit();
    ASSERT_GT(clock.activeTimerCount(), 0);

    orchestrator.holdRuns = true;
    answer = Disposition::needsSourceChoice;
    const QFuture<void> flush = dispatcher->flushNowIfNeeded();
    ASSERT_EQ(runs(), 1);
    dispatcher->dispose();
    EXPECT_EQ(clock.activeTimerCount(), 0);

    orchestrator.finishHeldRun();
    waitForFinished(flush);
    EXPECT_FALSE(resolution.state());

    edit();
    advance(3'600'000);
    EXPECT_EQ(runs(), 1);
    EXPECT_TRUE(dispatcher->flushNowIfNeeded().isFinished());
    EXPECT_EQ(runs(), 1);
}

TEST_F(AutoSyncDispatcherTest, AnOutboxThatCannotBeReadFailsTheFlushItsCallerWaitsFor)
{
    startDispatcher();
    database->connection().executeScript(u"ALTER TABLE pending_mutations RENAME TO parked"_s);

    const QFuture<void> flush = dispatcher->flushNowIfNeeded();

    EXPECT_NE(failureText(flush), "no failure");
    EXPECT_EQ(runs(), 0);
    database->connection().executeScript(u"ALTER TABLE parked RENAME TO pending_mutations"_s);
}

} // namespace
} // namespace vellora
