/*
 * Keeps the one update offer the banner shows and runs checks against the website service, while
 * an optional self-updater takes user-initiated checks and starts. initialize loads the reminder
 * state from the store and prepares the website once, and every website check is chained onto that
 * operation. runCheck then skips the check or asks the service, and applyCheckResult decides
 * whether the offer is shown. m_runningCheck makes concurrent callers share one check; its
 * finishing step clears the user flag and arms the timer through scheduleNextCheck, and the timer
 * calls checkForUpdates again. dismissOffer and remindLater hide the offer, and after dispose each
 * public entry point returns early.
 */
#include "update_notification_controller.h"

#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "core/utils/future_watch.h"

namespace vellora {

namespace {

// Log message shared by the failing store read in initialize and the failing store write in
// writeState.
constexpr auto reminderUnavailable = "update reminder preferences unavailable";

// An already finished check with the given outcome and no offer, for the paths that decide without
// asking any service.
QFuture<UpdateCheckResult> readyCheckResult(UpdateCheckOutcome outcome)
{
    return QtFuture::makeReadyFuture(UpdateCheckResult{outcome, std::nullopt});
}

// What a finished check says; a cancelled or failed one is `checkFailed`.
UpdateCheckResult settledCheck(const QFuture<UpdateCheckResult>& finished)
{
    // An empty result or any exception from the finished future falls through to the checkFailed
    // result below.
    try {
        if (std::optional<UpdateCheckResult> result = resultOf(finished))
            return *result;
    } catch (...) {
        // A failed check is reported as one, like a cancelled one.
    }
    return UpdateCheckResult{UpdateCheckOutcome::checkFailed, {}};
}

// A service's check as a future that does not fail: a throw or a failed future is
// `checkFailed`. Read on `context`; it ends cancelled when `context` goes first.
QFuture<UpdateCheckResult> guardedCheck(QObject* context,
                                        const std::function<QFuture<UpdateCheckResult>()>& call)
{
    // A std::exception thrown synchronously by the call becomes a ready checkFailed; exceptions of
    // other types are not caught here.
    QFuture<UpdateCheckResult> future;
    try {
        future = call();
    } catch (const std::exception&) {
        return readyCheckResult(UpdateCheckOutcome::checkFailed);
    }
    // A failed future is mapped to checkFailed by settledCheck once it finishes, so the returned
    // future yields a result instead of an exception.
    return continueOn(context, future, &settledCheck);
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
    // The timer fires an automatic check (userInitiated false); only scheduleNextCheck starts it.
    m_nextCheckTimer = m_clock.createTimer(this, [this] { checkForUpdates(false); });
}

UpdateNotificationController::~UpdateNotificationController()
{
    // dispose stops the timer, whose callback captures this, and marks the controller disposed so
    // continuations still in flight return early.
    dispose();
}

QFuture<void> UpdateNotificationController::initialize()
{
    // Later calls return the stored operation without reading the store again, even when the first
    // preparation failed.
    if (m_initialization)
        return *m_initialization;
    try {
        // A failing read only logs, and the state starts empty, so no version counts as postponed.
        m_state = m_store.read();
    } catch (const std::exception& error) {
        AppLogger::instance().warning(QString::fromLatin1(reminderUnavailable),
                                      LogCategory::updates, {}, LogValue(error));
        m_state = {};
    }
    try {
        // The continuation swallows the preparation's failure, so the initialization future does
        // not fail on its account and checks start after it either way.
        m_initialization = continueOn(this, m_website.prepare(), [](QFuture<void> prepared) {
            try {
                prepared.waitForFinished(); // finished: only rethrows
            } catch (...) {
                // Checks go ahead without the preparation; they fail on their own if they must.
            }
        });
    } catch (const std::exception&) {
        // If prepare() itself throws, initialization counts as finished at once.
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
    // A zero or negative interval turns automatic checks off, and so does a website that is not
    // ready.
    return m_checkInterval.count() > 0 && status() == UpdateServiceStatus::ready;
}

void UpdateNotificationController::setActive(bool active)
{
    if (m_disposed)
        return;
    m_active = active;
    // Stopping first means that going inactive drops a pending automatic check, and becoming
    // active replaces the timer with an immediate check, which runCheck still skips if the last
    // check is less than an interval old.
    m_nextCheckTimer->stop();
    if (active && checksAutomatically())
        checkForUpdates(false);
}

QFuture<UpdateCheckResult> UpdateNotificationController::checkForUpdates(bool userInitiated)
{
    if (m_disposed)
        return readyCheckResult(UpdateCheckOutcome::skippedNonUserInitiated);
    // With a self-updater, user checks bypass the website check and never change the banner's
    // offer.
    if (userInitiated && m_selfUpdater)
        return runSelfUpdaterCheck();

    // Raised before joining, so that a running automatic check shows a postponed offer too.
    if (userInitiated)
        m_userInitiated = true;
    // A caller that joins a running check gets the same future, whatever its own userInitiated
    // was.
    if (m_runningCheck)
        return *m_runningCheck;

    // The dismiss count at request time lets applyCheckResult tell whether the user dismissed
    // something while the check was out.
    const int dismissCounter = m_dismissCounter;
    // Continuations run on the controller: a storage scope may go away while a request is still
    // out, and then the answer has nowhere to land (the check ends cancelled).
    const QFuture<UpdateCheckResult> checked =
        continueOn(this, initialize(), [this, dismissCounter](const QFuture<void>&) {
            return runCheck(dismissCounter);
        });
    const QFuture<UpdateCheckResult> run =
        continueOn(this, checked, [this](const QFuture<UpdateCheckResult>& finished) {
            // The shared state is cleared before scheduling, so scheduleNextCheck and any check
            // started next see no check running and no user flag.
            m_runningCheck.reset();
            m_userInitiated = false;
            scheduleNextCheck();
            return settledCheck(finished);
        });
    m_runningCheck = run;
    return run;
}

QFuture<UpdateCheckResult> UpdateNotificationController::runCheck(int dismissCounterAtStart)
{
    if (m_disposed)
        return readyCheckResult(UpdateCheckOutcome::skippedNonUserInitiated);
    if (status() != UpdateServiceStatus::ready)
        return readyCheckResult(outcomeForStatus(status()));

    // Automatic checks are skipped within one interval of the last check. For example, with a
    // one-hour interval and a last check 40 minutes ago, now minus last is 2,400,000 ms, under
    // 3,600,000, so the check is skipped. A last check later than now, as after the clock was set
    // back, does not block.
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

    // Copied so the website is asked with the flag as it stands when the request goes out.
    const bool userInitiated = m_userInitiated;
    const QFuture<UpdateCheckResult> checked = guardedCheck(
        this, [this, userInitiated] { return m_website.checkForUpdates(userInitiated); });
    return continueOn(this, checked,
                      [this, dismissCounterAtStart](const QFuture<UpdateCheckResult>& finished) {
                          const UpdateCheckResult result = settledCheck(finished);
                          applyCheckResult(result, dismissCounterAtStart);
                          return result;
                      });
}

void UpdateNotificationController::applyCheckResult(const UpdateCheckResult& result,
                                                    int dismissCounterAtStart)
{
    if (m_disposed)
        return;
    if (result.offer) {
        // An offer counts as postponed only for the stored version and only while its reminder
        // time is still ahead; a stored version without a time is not postponed.
        const bool postponed = m_state.postponedVersion == result.offer->version &&
                               m_state.postponedUntilMs &&
                               *m_state.postponedUntilMs > m_clock.nowMs();
        // The user dismissed this very version while the check ran: keep it dismissed.
        if (m_dismissCounter != dismissCounterAtStart &&
            m_lastDismissedVersion == result.offer->version)
            return;
        // A user-initiated check shows even a postponed version; an offer equal to the shown one
        // emits nothing, because showOffer ignores it.
        if (!postponed || m_userInitiated)
            showOffer(result.offer);
    } else if (result.outcome == UpdateCheckOutcome::upToDate) {
        // Only upToDate clears the banner; a failed or skipped check leaves the current offer
        // shown.
        showOffer(std::nullopt);
    }
}

QFuture<UpdateCheckResult> UpdateNotificationController::runSelfUpdaterCheck()
{
    // Concurrent user checks through the self-updater share one run until its finishing step
    // clears this.
    if (m_runningSelfUpdaterCheck)
        return *m_runningSelfUpdaterCheck;
    if (status() != UpdateServiceStatus::ready)
        return readyCheckResult(outcomeForStatus(status()));

    // The self-updater is prepared again on every such check; a prepare that throws is treated as
    // one that has finished.
    QFuture<void> preparation;
    try {
        preparation = m_selfUpdater->prepare();
    } catch (const std::exception&) {
        preparation = QtFuture::makeReadyFuture();
    }
    // The preparation's own failure does not stop the check.
    const QFuture<UpdateCheckResult> checked =
        continueOn(this, preparation, [this](const QFuture<void>&) {
            if (m_disposed)
                return readyCheckResult(UpdateCheckOutcome::skippedNonUserInitiated);
            // Copied to a local so that the inner call does not go through this.
            UpdateService* updater = m_selfUpdater;
            return guardedCheck(this, [updater] { return updater->checkForUpdates(true); });
        });
    const QFuture<UpdateCheckResult> run =
        continueOn(this, checked, [this](const QFuture<UpdateCheckResult>& finished) {
            m_runningSelfUpdaterCheck.reset();
            return settledCheck(finished);
        });
    m_runningSelfUpdaterCheck = run;
    return run;
}

QFuture<UpdateCheckResult> UpdateNotificationController::startUpdate(bool)
{
    // Without a self-updater, starting an update is a user-initiated website check. The bool
    // argument is ignored, and the self-updater is always asked with true.
    if (!m_selfUpdater)
        return checkForUpdates(true);
    if (m_disposed)
        return readyCheckResult(UpdateCheckOutcome::skippedNonUserInitiated);
    if (status() != UpdateServiceStatus::ready)
        return readyCheckResult(outcomeForStatus(status()));
    return guardedCheck(this, [this] { return m_selfUpdater->startUpdate(true); });
}

void UpdateNotificationController::scheduleNextCheck()
{
    m_nextCheckTimer->stop();
    if (m_disposed || !m_active || !checksAutomatically())
        return;
    const qint64 now = m_clock.nowMs();
    const qint64 intervalMs = std::chrono::milliseconds(m_checkInterval).count();
    // The delay is what is left of the interval since the last check: with a one-hour interval and
    // a last check 50 minutes ago it is 600,000 ms. A last check in the future restarts the full
    // interval.
    qint64 delay = intervalMs;
    if (m_lastCheckMs && *m_lastCheckMs <= now)
        delay = *m_lastCheckMs + intervalMs - now;
    // A due or overdue check waits one second instead of firing at once.
    if (delay <= 0)
        delay = 1000;
    m_nextCheckTimer->start(delay);
}

void UpdateNotificationController::showOffer(const std::optional<UpdateOffer>& offer)
{
    // Equal offers are ignored, so changed is emitted only on a real change.
    if (m_disposed || m_offer == offer)
        return;
    m_offer = offer;
    emit changed();
}

void UpdateNotificationController::dismissOffer()
{
    if (!m_offer || m_disposed)
        return;
    // Bumped on each dismissal: a check in flight holds the older count, and applyCheckResult then
    // keeps this version hidden.
    ++m_dismissCounter;
    m_lastDismissedVersion = m_offer->version;
    showOffer(std::nullopt);
}

QFuture<void> UpdateNotificationController::remindLater()
{
    if (!m_offer || m_disposed)
        return QtFuture::makeReadyFuture();
    // The whole stored state is replaced, so only the last version asked about is remembered,
    // hidden until now plus 24 hours.
    m_state = UpdateNotificationState{
        m_offer->version, m_clock.nowMs() + std::chrono::milliseconds(remindLaterDelay).count()};
    dismissOffer();
    // A failing write only logs: the in-memory postponement still holds for this run, and the
    // returned future is ready either way.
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
    // Running checks are not cancelled; their continuations see m_disposed and neither show an
    // offer nor rearm the timer.
    m_nextCheckTimer->stop();
}

} // namespace vellora
