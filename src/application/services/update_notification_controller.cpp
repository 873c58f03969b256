#include "update_notification_controller.h"

#include "core/logging/app_logger.h"
#include "core/utils/clock.h"

#include <QPointer>

namespace vellora {

namespace {

constexpr auto reminderUnavailable = "update reminder preferences unavailable";

QFuture<UpdateCheckResult> readyCheckResult(UpdateCheckOutcome outcome)
{
    return QtFuture::makeReadyFuture(UpdateCheckResult{outcome, std::nullopt});
}

// A service's check as a future that never fails: a throw or a failed future is `checkFailed`.
QFuture<UpdateCheckResult> guardedCheck(const std::function<QFuture<UpdateCheckResult>()>& call)
{
    QFuture<UpdateCheckResult> future;
    try {
        future = call();
    } catch (const std::exception&) {
        return readyCheckResult(UpdateCheckOutcome::checkFailed);
    }
    // Cancellation first: a failure handler would read the missing result of a cancelled future.
    return future.onCanceled([] {
                     return UpdateCheckResult{UpdateCheckOutcome::checkFailed, {}};
                 })
        .onFailed([] {
            return UpdateCheckResult{UpdateCheckOutcome::checkFailed, {}};
        });
}

} // namespace

UpdateNotificationController::UpdateNotificationController(std::chrono::seconds checkInterval,
                                                           UpdateService& website,
                                                           UpdateNotificationStore& store,
                                                           Clock& clock, UpdateService* selfUpdater,
                                                           QObject* parent)
    : QObject(parent)
    , m_checkInterval(checkInterval)
    , m_website(website)
    , m_store(store)
    , m_clock(clock)
    , m_selfUpdater(selfUpdater)
{
    m_nextCheckTimer = m_clock.createTimer(this, [this] { checkForUpdates(false); });
}

UpdateNotificationController::~UpdateNotificationController()
{
    dispose();
}

QFuture<void> UpdateNotificationController::initialize()
{
    if (m_initialization)
        return *m_initialization;
    try {
        m_state = m_store.read();
    } catch (const std::exception& error) {
        AppLogger::instance().warning(QString::fromLatin1(reminderUnavailable),
                                      LogCategory::updates, {}, LogValue(error));
        m_state = {};
    }
    try {
        m_initialization = m_website.prepare().onCanceled([] {}).onFailed([] {});
    } catch (const std::exception&) {
        m_initialization = QtFuture::makeReadyFuture();
    }
    return *m_initialization;
}

UpdateServiceStatus UpdateNotificationController::status() const
{
    return m_website.status();
}

bool UpdateNotificationController::checksAutomatically() const
{
    return m_checkInterval.count() > 0 && status() == UpdateServiceStatus::ready;
}

void UpdateNotificationController::setActive(bool active)
{
    if (m_disposed)
        return;
    m_active = active;
    m_nextCheckTimer->stop();
    if (active && checksAutomatically())
        checkForUpdates(false);
}

QFuture<UpdateCheckResult> UpdateNotificationController::checkForUpdates(bool userInitiated)
{
    if (m_disposed)
        return readyCheckResult(UpdateCheckOutcome::skippedNonUserInitiated);
    if (userInitiated && m_selfUpdater)
        return runSelfUpdaterCheck();

    // Raised before joining, so that a running automatic check shows a postponed offer too.
    if (userInitiated)
        m_userInitiated = true;
    if (m_runningCheck)
        return *m_runningCheck;

    const int dismissCounter = m_dismissCounter;
    // Continuations hold the controller weakly: a storage scope may go away while a request is
    // still out, and then the answer has nowhere to land.
    const QPointer<UpdateNotificationController> self(this);
    QFuture<UpdateCheckResult> run =
        initialize()
            .then([self, dismissCounter] {
                if (!self)
                    return readyCheckResult(UpdateCheckOutcome::skippedNonUserInitiated);
                return self->runCheck(dismissCounter);
            })
            .unwrap()
            .onCanceled([] {
                return UpdateCheckResult{UpdateCheckOutcome::checkFailed, {}};
            })
            .onFailed([] {
                return UpdateCheckResult{UpdateCheckOutcome::checkFailed, {}};
            })
            .then([self](const UpdateCheckResult& result) {
                if (self) {
                    self->m_runningCheck.reset();
                    self->m_userInitiated = false;
                    self->scheduleNextCheck();
                }
                return result;
            });
    // When everything was ready the chain has already ended and forgotten itself.
    if (!run.isFinished())
        m_runningCheck = run;
    return run;
}

QFuture<UpdateCheckResult> UpdateNotificationController::runCheck(int dismissCounterAtStart)
{
    if (m_disposed)
        return readyCheckResult(UpdateCheckOutcome::skippedNonUserInitiated);
    if (status() != UpdateServiceStatus::ready)
        return readyCheckResult(outcomeForStatus(status()));

    const qint64 now = m_clock.nowMs();
    if (!m_userInitiated) {
        if (m_checkInterval.count() <= 0)
            return readyCheckResult(UpdateCheckOutcome::skippedNonUserInitiated);
        const qint64 intervalMs = std::chrono::milliseconds(m_checkInterval).count();
        if (m_lastCheckMs && *m_lastCheckMs <= now && now - *m_lastCheckMs < intervalMs)
            return readyCheckResult(UpdateCheckOutcome::skippedNonUserInitiated);
    }
    // A failing check counts as a check: the next one waits a full interval as well.
    m_lastCheckMs = now;

    const bool userInitiated = m_userInitiated;
    const QPointer<UpdateNotificationController> self(this);
    return guardedCheck([this, userInitiated] { return m_website.checkForUpdates(userInitiated); })
        .then([self, dismissCounterAtStart](const UpdateCheckResult& result) {
            if (self)
                self->applyCheckResult(result, dismissCounterAtStart);
            return result;
        });
}

void UpdateNotificationController::applyCheckResult(const UpdateCheckResult& result,
                                                    int dismissCounterAtStart)
{
    if (m_disposed)
        return;
    if (result.offer) {
        const bool postponed = m_state.postponedVersion == result.offer->version &&
                               m_state.postponedUntilMs &&
                               *m_state.postponedUntilMs > m_clock.nowMs();
        // The user dismissed this very version while the check ran: keep it dismissed.
        if (m_dismissCounter != dismissCounterAtStart &&
            m_lastDismissedVersion == result.offer->version)
            return;
        if (!postponed || m_userInitiated)
            showOffer(result.offer);
    } else if (result.outcome == UpdateCheckOutcome::upToDate) {
        showOffer(std::nullopt);
    }
}

QFuture<UpdateCheckResult> UpdateNotificationController::runSelfUpdaterCheck()
{
    if (m_runningSelfUpdaterCheck)
        return *m_runningSelfUpdaterCheck;
    if (status() != UpdateServiceStatus::ready)
        return readyCheckResult(outcomeForStatus(status()));

    QFuture<void> preparation;
    try {
        preparation = m_selfUpdater->prepare();
    } catch (const std::exception&) {
        preparation = QtFuture::makeReadyFuture();
    }
    const QPointer<UpdateNotificationController> self(this);
    QFuture<UpdateCheckResult> run =
        preparation.onCanceled([] {})
            .onFailed([] {})
            .then([self] {
                if (!self || self->m_disposed)
                    return readyCheckResult(UpdateCheckOutcome::skippedNonUserInitiated);
                UpdateService* updater = self->m_selfUpdater;
                return guardedCheck([updater] { return updater->checkForUpdates(true); });
            })
            .unwrap()
            .onCanceled([] {
                return UpdateCheckResult{UpdateCheckOutcome::checkFailed, {}};
            })
            .onFailed([] {
                return UpdateCheckResult{UpdateCheckOutcome::checkFailed, {}};
            })
            .then([self](const UpdateCheckResult& result) {
                if (self)
                    self->m_runningSelfUpdaterCheck.reset();
                return result;
            });
    if (!run.isFinished())
        m_runningSelfUpdaterCheck = run;
    return run;
}

QFuture<UpdateCheckResult> UpdateNotificationController::startUpdate(bool)
{
    if (!m_selfUpdater)
        return checkForUpdates(true);
    if (m_disposed)
        return readyCheckResult(UpdateCheckOutcome::skippedNonUserInitiated);
    if (status() != UpdateServiceStatus::ready)
        return readyCheckResult(outcomeForStatus(status()));
    return guardedCheck([this] { return m_selfUpdater->startUpdate(true); });
}

void UpdateNotificationController::scheduleNextCheck()
{
    m_nextCheckTimer->stop();
    if (m_disposed || !m_active || !checksAutomatically())
        return;
    const qint64 now = m_clock.nowMs();
    const qint64 intervalMs = std::chrono::milliseconds(m_checkInterval).count();
    qint64 delay = intervalMs;
    if (m_lastCheckMs && *m_lastCheckMs <= now)
        delay = *m_lastCheckMs + intervalMs - now;
    if (delay <= 0)
        delay = 1000;
    m_nextCheckTimer->start(delay);
}

void UpdateNotificationController::showOffer(const std::optional<UpdateOffer>& offer)
{
    if (m_disposed || m_offer == offer)
        return;
    m_offer = offer;
    emit changed();
}

void UpdateNotificationController::dismissOffer()
{
    if (!m_offer || m_disposed)
        return;
    ++m_dismissCounter;
    m_lastDismissedVersion = m_offer->version;
    showOffer(std::nullopt);
}

QFuture<void> UpdateNotificationController::remindLater()
{
    if (!m_offer || m_disposed)
        return QtFuture::makeReadyFuture();
    m_state = UpdateNotificationState{
        m_offer->version, m_clock.nowMs() + std::chrono::milliseconds(remindLaterDelay).count()};
    dismissOffer();
    writeState(m_state);
    return QtFuture::makeReadyFuture();
}

void UpdateNotificationController::writeState(const UpdateNotificationState& state)
{
    // The store writes synchronously, so writes land in the order of the calls.
    try {
        m_store.write(state);
    } catch (const std::exception& error) {
        AppLogger::instance().warning(QString::fromLatin1(reminderUnavailable),
                                      LogCategory::updates, {}, LogValue(error));
    }
}

void UpdateNotificationController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_nextCheckTimer->stop();
}

} // namespace vellora
