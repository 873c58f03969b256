#include "application/sync_orchestration/local_foreground_auto_sync_dispatcher.h"

#include "application/sync_orchestration/sync_orchestrator.h"
#include "application/sync_orchestration/sync_resolution_state_controller.h"
#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "core/utils/future_watch.h"
#include "infrastructure/database/sql/watched_query.h"
#include "infrastructure/repositories/pending_mutation_repository.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

const SyncOrchestratorRequest autoSyncRequest{SyncOrchestratorTrigger::foregroundAuto};

// Outcomes after which a due wake-up must wait for the outbox to change: running again on
// its own would only repeat them.
bool suppressesDueWakeUp(SyncOrchestratorResultDisposition disposition)
{
    switch (disposition) {
    case SyncOrchestratorResultDisposition::blockedNotConfigured:
    case SyncOrchestratorResultDisposition::blockedLegal:
    case SyncOrchestratorResultDisposition::needsSourceChoice:
    case SyncOrchestratorResultDisposition::needsSyncRecovery:
    case SyncOrchestratorResultDisposition::blockedAccountMismatch:
    case SyncOrchestratorResultDisposition::blockedRestoreInProgress:
        return true;
    case SyncOrchestratorResultDisposition::synced:
    case SyncOrchestratorResultDisposition::noOp:
    case SyncOrchestratorResultDisposition::promotedLocalLibrary:
    case SyncOrchestratorResultDisposition::pulledCloudLibrary:
    case SyncOrchestratorResultDisposition::failed:
        return false;
    }
    return false;
}

QFuture<void> finishedLoop()
{
    QPromise<void> done;
    done.start();
    done.finish();
    return done.future();
}

} // namespace

LocalForegroundAutoSyncDispatcher::LocalForegroundAutoSyncDispatcher(
    const PendingMutationRepository& outbox, SyncOrchestrator& orchestrator,
    SyncResolutionStateController& resolution, Clock& clock, AppLogger& logger, QObject* parent)
    : QObject(parent)
    , m_outbox(outbox)
    , m_orchestrator(orchestrator)
    , m_resolution(resolution)
    , m_clock(clock)
    , m_logger(logger)
    , m_debounceTimer(clock.createTimer(this, [this] { flushInBackground(); }))
    , m_wakeUpTimer(clock.createTimer(this, [this] { onWakeUpTimerFired(); }))
{
    m_activity = m_outbox.watchPendingOutboxActivity();
    connect(m_activity.get(), &sql::WatchedQueryBase::resultChanged, this, [this] {
        if (m_activity->value())
            onOutboxActivity(*m_activity->value());
    });
    connect(m_activity.get(), &sql::WatchedQueryBase::failed, this, [this](const QString& message) {
        m_logger.warning(u"automatic sync could not read the outbox"_s, LogCategory::sync,
                         {{u"error"_s, message}});
    });
    // The outbox as it stands now counts as the first change: work left from the last session
    // is sent, and its retry times and leases are waited for.
    if (m_activity->value())
        onOutboxActivity(*m_activity->value());
}

LocalForegroundAutoSyncDispatcher::~LocalForegroundAutoSyncDispatcher()
{
    dispose();
}

QFuture<void> LocalForegroundAutoSyncDispatcher::flushNowIfNeeded()
{
    if (m_disposed)
        return finishedLoop();
    m_debounceTimer->stop();
    if (m_loopInFlight || m_passRunning) {
        m_rerunRequested = true;
        return m_loopInFlight ? m_loopInFlight->future() : finishedLoop();
    }
    return startLoop();
}

void LocalForegroundAutoSyncDispatcher::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_debounceTimer->stop();
    m_wakeUpTimer->stop();
    m_armedWakeUpAt.reset();
    m_suppressedDueWakeUpAt.reset();
    m_activity.reset();
}

void LocalForegroundAutoSyncDispatcher::onOutboxActivity(
    const PendingOutboxActivitySignal& activity)
{
    if (m_disposed)
        return;
    m_suppressedDueWakeUpAt.reset();
    resetRetryBackoff();
    try {
        refreshWakeUp(false);
    } catch (...) {
        m_logger.warning(u"automatic sync could not plan its next wake-up"_s, LogCategory::sync, {},
                         errorLogValue(std::current_exception()));
    }
    // Retries and claims wait for their wake-up; only queued work calls for a run now.
    if (activity.pendingCount <= 0 || activity.unblockedQueuedCount <= 0)
        return;
    if (m_passRunning) {
        m_rerunRequested = true;
        return;
    }
    if (!m_loopInFlight) {
        // Each new change pushes the run further out, so a burst of edits makes one run.
        m_debounceTimer->start(debounceMs);
        return;
    }
    m_rerunRequested = true;
    flushAfterFlushInFlight();
}

QFuture<void> LocalForegroundAutoSyncDispatcher::startLoop()
{
    auto loop = std::make_shared<QPromise<void>>();
    loop->start();
    const QFuture<void> finished = loop->future();
    m_loopInFlight = loop;
    runNextPass(loop);
    return finished;
}

void LocalForegroundAutoSyncDispatcher::runNextPass(const LoopPromise& loop)
{
    m_rerunRequested = false;
    PendingOutboxActivitySignal before;
    try {
        const qint64 now = m_clock.nowMs();
        if (m_disposed || !m_outbox.hasReadyForProcessing(now, now - outboxClaimLeaseMs)) {
            refreshWakeUp(false);
            endLoop(loop);
            return;
        }
        before = m_outbox.pendingOutboxActivity();
    } catch (...) {
        endLoop(loop, std::current_exception());
        return;
    }
    m_passRunning = true;
    QFuture<SyncOrchestratorRunResult> run;
    try {
        run = m_orchestrator.run(autoSyncRequest);
    } catch (...) {
        // Not expected of the orchestrator, but a loop must never stay marked running.
        m_passRunning = false;
        endLoop(loop, std::current_exception());
        return;
    }
    whenFinished(this, run, [this, loop, before](QFuture<SyncOrchestratorRunResult> finished) {
        finishPass(loop, finished, before);
    });
}

void LocalForegroundAutoSyncDispatcher::finishPass(const LoopPromise& loop,
                                                   const QFuture<SyncOrchestratorRunResult>& run,
                                                   const PendingOutboxActivitySignal& before)
{
    // A pass that ends after disposal changes nothing and reports nothing.
    if (m_disposed) {
        m_passRunning = false;
        endLoop(loop);
        return;
    }
    try {
        // Cancelled only when the library work is being shut down.
        const std::optional<SyncOrchestratorRunResult> result = resultOf(run);
        if (!result) {
            m_passRunning = false;
            endLoop(loop);
            return;
        }
        m_resolution.applyRunResult(autoSyncRequest, *result);
        m_passRunning = false;
        if (m_outbox.pendingOutboxActivity() != before)
            resetRetryBackoff();
        refreshWakeUp(suppressesDueWakeUp(result->disposition));
    } catch (...) {
        m_passRunning = false;
        const std::exception_ptr error = std::current_exception();
        try {
            refreshWakeUp(false);
        } catch (...) {
            // The first failure is the one the caller hears of.
        }
        endLoop(loop, error);
        return;
    }
    if (!m_rerunRequested || m_disposed) {
        endLoop(loop);
        return;
    }
    runNextPass(loop);
}

void LocalForegroundAutoSyncDispatcher::endLoop(const LoopPromise& loop, std::exception_ptr error)
{
    if (m_loopInFlight == loop)
        m_loopInFlight.reset();
    if (error && !m_disposed)
        loop->setException(error);
    loop->finish();
}

void LocalForegroundAutoSyncDispatcher::flushAfterFlushInFlight()
{
    if (m_flushAfterInFlightScheduled || !m_loopInFlight)
        return;
    m_flushAfterInFlightScheduled = true;
    whenFinished(this, m_loopInFlight->future(), [this](const QFuture<void>&) {
        m_flushAfterInFlightScheduled = false;
        if (m_rerunRequested && !m_disposed)
            flushInBackground();
    });
}

void LocalForegroundAutoSyncDispatcher::flushInBackground()
{
    // Nobody waits for a run the timers start: its failure is logged.
    whenFinished(this, flushNowIfNeeded(), [this](QFuture<void> finished) {
        try {
            finished.waitForFinished();
        } catch (...) {
            m_logger.warning(u"automatic sync failed"_s, LogCategory::sync, {},
                             errorLogValue(std::current_exception()));
        }
    });
}

void LocalForegroundAutoSyncDispatcher::onWakeUpTimerFired()
{
    m_armedWakeUpAt.reset();
    m_dueWakeUpFired = true;
    if (!m_disposed)
        flushInBackground();
}

void LocalForegroundAutoSyncDispatcher::refreshWakeUp(bool suppressDue)
{
    // The outbox answers at once on this thread, so no older refresh can overtake this one.
    if (m_disposed)
        return;
    const qint64 now = m_clock.nowMs();
    scheduleWakeUp(m_outbox.earliestAutoSyncWakeUpAt(now), now, suppressDue);
}

void LocalForegroundAutoSyncDispatcher::scheduleWakeUp(std::optional<qint64> wakeUpAt, qint64 now,
                                                       bool suppressDue)
{
    if (!wakeUpAt) {
        m_wakeUpTimer->stop();
        m_armedWakeUpAt.reset();
        m_suppressedDueWakeUpAt.reset();
        return;
    }
    const bool due = now >= *wakeUpAt;
    if (!due || (!suppressDue && wakeUpAt != m_suppressedDueWakeUpAt)) {
        if (m_wakeUpTimer->isActive() && m_armedWakeUpAt == wakeUpAt)
            return;
        if (!due)
            m_suppressedDueWakeUpAt.reset();
        m_armedWakeUpAt = wakeUpAt;
        m_wakeUpTimer->start(due ? delayForDueWakeUp() : *wakeUpAt - now);
        return;
    }
    m_wakeUpTimer->stop();
    m_armedWakeUpAt.reset();
    if (suppressDue)
        m_suppressedDueWakeUpAt = wakeUpAt;
}

qint64 LocalForegroundAutoSyncDispatcher::delayForDueWakeUp()
{
    // Due at once, unless a due wake-up already ran and nothing changed since: then the server
    // is probably unreachable, and trying again straight away would only spin.
    if (!m_dueWakeUpFired)
        return 0;
    m_retryBackoffMs = m_retryBackoffMs == 0
                           ? firstRetryBackoffMs
                           : std::min(m_retryBackoffMs * 2, longestRetryBackoffMs);
    return m_retryBackoffMs;
}

void LocalForegroundAutoSyncDispatcher::resetRetryBackoff()
{
    m_dueWakeUpFired = false;
    if (m_retryBackoffMs == 0)
        return;
    m_retryBackoffMs = 0;
    // A wake-up waiting out a back-off is re-armed by the next refresh, due at once.
    m_wakeUpTimer->stop();
    m_armedWakeUpAt.reset();
}

} // namespace vellora

#include "moc_local_foreground_auto_sync_dispatcher.cpp"
