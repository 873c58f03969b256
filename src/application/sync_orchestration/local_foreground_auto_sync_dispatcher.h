#pragma once

#include "application/services/foreground_auto_sync_dispatcher.h"
#include "application/sync_orchestration/sync_orchestrator_types.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <exception>
#include <memory>
#include <optional>

namespace vellora {

namespace sql {
template<typename T>
class WatchedQuery;
}

class AppLogger;
class Clock;
class ClockTimer;
class PendingMutationRepository;
class SyncOrchestrator;
class SyncResolutionStateController;
struct PendingOutboxActivitySignal;

// Sends local edits to the server without a command: a few seconds after new outbox work
// arrives, when a retry falls due and when an interrupted claim's lease runs out. One chain of
// runs at a time; calls during a chain ask for one more pass after it.
//
// It never spins. After a run that needs the user (or is blocked) a wake-up time already due is
// set aside until the outbox changes. When a due wake-up fired, ran and is still due with the
// outbox unchanged (the server cannot be reached, say), the next try waits 5 s, then twice as
// long each time up to 5 minutes; any change of the outbox starts over without a wait.
class LocalForegroundAutoSyncDispatcher final : public QObject, public ForegroundAutoSyncDispatcher
{
    Q_OBJECT

public:
    static constexpr qint64 debounceMs = 3'000;
    static constexpr qint64 firstRetryBackoffMs = 5'000;
    static constexpr qint64 longestRetryBackoffMs = 300'000;

    // Everything passed in must outlive the dispatcher. Starts watching the outbox at once.
    LocalForegroundAutoSyncDispatcher(const PendingMutationRepository& outbox,
                                      SyncOrchestrator& orchestrator,
                                      SyncResolutionStateController& resolution, Clock& clock,
                                      AppLogger& logger, QObject* parent = nullptr);
    ~LocalForegroundAutoSyncDispatcher() override;

    // Runs passes while outbox work is ready. Joins a chain in flight (asking it for one more
    // pass) instead of starting another. Fails when reading the outbox or applying a result
    // failed.
    QFuture<void> flushNowIfNeeded() override;
    // Stops the timers and the outbox watch; a pass still running ends quietly.
    void dispose() override;

private:
    using LoopPromise = std::shared_ptr<QPromise<void>>;

    void onOutboxActivity(const PendingOutboxActivitySignal& activity);
    QFuture<void> startLoop();
    void runNextPass(const LoopPromise& loop);
    void finishPass(const LoopPromise& loop, const QFuture<SyncOrchestratorRunResult>& run,
                    const PendingOutboxActivitySignal& before);
    void endLoop(const LoopPromise& loop, std::exception_ptr error = nullptr);
    void flushAfterFlushInFlight();
    void flushInBackground();
    void onWakeUpTimerFired();

    void refreshWakeUp(bool suppressDue);
    void scheduleWakeUp(std::optional<qint64> wakeUpAt, qint64 now, bool suppressDue);
    qint64 delayForDueWakeUp();
    void resetRetryBackoff();

    const PendingMutationRepository& m_outbox;
    SyncOrchestrator& m_orchestrator;
    SyncResolutionStateController& m_resolution;
    Clock& m_clock;
    AppLogger& m_logger;

    std::unique_ptr<sql::WatchedQuery<PendingOutboxActivitySignal>> m_activity;
    std::unique_ptr<ClockTimer> m_debounceTimer;
    std::unique_ptr<ClockTimer> m_wakeUpTimer;
    std::optional<qint64> m_armedWakeUpAt;
    // A wake-up already due when a run ended in a state that needs the user: it starts no run
    // by itself until the outbox changes.
    std::optional<qint64> m_suppressedDueWakeUpAt;
    // A due wake-up fired and the outbox has not changed since; then a wake-up still due waits
    // m_retryBackoffMs, which doubles with each such try.
    bool m_dueWakeUpFired = false;
    qint64 m_retryBackoffMs = 0;

    bool m_disposed = false;
    bool m_passRunning = false;
    bool m_rerunRequested = false;
    bool m_flushAfterInFlightScheduled = false;
    // The chain of passes now running.
    LoopPromise m_loopInFlight;
};

} // namespace vellora
