/*
 * Runs a user-started update check and reports its outcome as toasts. run stops early with an
 * information toast when the service status is not ready, and ignores further calls while a check
 * is pending. Otherwise it shows a "checking" toast, remembers that toast's id and starts the
 * check. finish clears the checking toast and then either shows the outcome's message or, for an
 * update that comes without an offer, asks confirmStartUpdate before calling startUpdate.
 * updateCheckResultMessage and updateCheckResultTone turn an outcome into its text and tone;
 * outcomes with no text show no toast.
 */
#include "presentation/screens/workspace_drawer/update_check_command.h"

#include "core/utils/future_watch.h"
#include "infrastructure/update/update_service.h"
#include "presentation/screens/workspace_drawer/command_toasts.h"

#include <utility>

namespace vellora {

namespace {

// The text shown when the service says this build cannot check at all.
std::optional<QString> unavailableMessage(UpdateServiceStatus status)
{
    if (status == UpdateServiceStatus::ready)
        return std::nullopt;
    // The status is turned into an outcome and worded as for a build that does not install by
    // itself.
    return updateCheckResultMessage(outcomeForStatus(status), false);
}

UpdateCheckResult checkResultOf(QFuture<UpdateCheckResult> finished)
{
    // An error of the check, at once or when it completes, is a failed check.
    try {
        // An empty result counts as a failed check, just like an exception.
        if (std::optional<UpdateCheckResult> result = resultOf(std::move(finished)))
            return *result;
    } catch (...) {
    }
    return {UpdateCheckOutcome::checkFailed, std::nullopt};
}

} // namespace

std::optional<QString> updateCheckResultMessage(UpdateCheckOutcome outcome, bool selfInstalling)
{
    switch (outcome) {
    case UpdateCheckOutcome::upToDate:
        return QStringLiteral("You're up to date.");
    case UpdateCheckOutcome::unsupportedPlatform:
        return QStringLiteral("Automatic updates are not available for this platform.");
    case UpdateCheckOutcome::unsupportedInstallType:
        return QStringLiteral("Update checks are only available in AppImage builds.");
    case UpdateCheckOutcome::notConfigured:
        return QStringLiteral("Updates are not configured for this build.");
    case UpdateCheckOutcome::disabledForBuild:
        return QStringLiteral("Updates are disabled for this build.");
    case UpdateCheckOutcome::invalidConfiguration:
        return QStringLiteral("Updates are not configured correctly for this build.");
    case UpdateCheckOutcome::missingBundledUpdater:
        return QStringLiteral("The AppImage updater is missing from this build. Download the "
                              "latest AppImage from the Vellora website.");
    case UpdateCheckOutcome::appImageDirectoryNotWritable:
        return QStringLiteral("Vellora cannot update itself from this location. Move the AppImage "
                              "to a writable folder, such as Downloads or ~/Applications, then "
                              "try again.");
    case UpdateCheckOutcome::launchFailed:
        return QStringLiteral("Vellora could not start the AppImage updater. Download the latest "
                              "AppImage from the Vellora website.");
    case UpdateCheckOutcome::checkFailed:
        // A self-installing build adds the advice to download the AppImage by hand.
        return selfInstalling ? QStringLiteral("Could not check for updates. Please try again or "
                                               "download the latest AppImage from the Vellora "
                                               "website.")
                              : QStringLiteral("Could not check for updates. Please try again.");
    // These outcomes have no text, so showResult shows no toast for them.
    case UpdateCheckOutcome::started:
    case UpdateCheckOutcome::updateAvailable:
    case UpdateCheckOutcome::skippedNonUserInitiated:
        break;
    }
    return std::nullopt;
}

PromptCopyToastTone updateCheckResultTone(UpdateCheckOutcome outcome)
{
    switch (outcome) {
    case UpdateCheckOutcome::invalidConfiguration:
    case UpdateCheckOutcome::missingBundledUpdater:
    case UpdateCheckOutcome::appImageDirectoryNotWritable:
    case UpdateCheckOutcome::launchFailed:
    case UpdateCheckOutcome::checkFailed:
        return PromptCopyToastTone::error;
    default:
        return PromptCopyToastTone::info;
    }
}

UpdateCheckCommand::UpdateCheckCommand(UpdateService& service, CommandToasts& toasts,
                                       Options options, QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_toasts(toasts)
    , m_options(std::move(options))
{}

UpdateCheckCommand::~UpdateCheckCommand()
{
    // The toast outlives the screen; the screen's last frame still shows it.
    clearCheckingToast(true);
}

void UpdateCheckCommand::run()
{
    // Whatever the status, a build that cannot update says so, as an information.
    if (const std::optional<QString> message = unavailableMessage(m_service.status())) {
        m_toasts.show(*message, PromptCopyToastTone::info);
        return;
    }
    // This check comes after the unavailability test, so an unavailable build reports on every
    // call, while a ready one ignores repeated runs until finish.
    if (m_checking)
        return;
    m_checking = true;
    m_toasts.show(QStringLiteral("Checking for updates..."), PromptCopyToastTone::info,
                  checkingToastDurationMs);
    // The id is taken straight after showing, so only this toast is cleared later and not one
    // shown after it.
    m_checkingToastId = m_toasts.currentId();
    QFuture<UpdateCheckResult> check;
    try {
        check = m_service.checkForUpdates(true);
    } catch (...) {
        // A synchronous throw goes through finish too, which clears the checking toast and resets
        // m_checking.
        finish({UpdateCheckOutcome::checkFailed, std::nullopt});
        return;
    }
    whenFinished(this, check, [this](QFuture<UpdateCheckResult> done) {
        finish(checkResultOf(std::move(done)));
    });
}

void UpdateCheckCommand::finish(const UpdateCheckResult& result)
{
    clearCheckingToast(false);
    m_checking = false;
    // Every outcome except updateAvailable, and an updateAvailable that comes with an offer, goes
    // to showResult. updateAvailable has no message, so an offered update shows no toast here.
    if (result.outcome != UpdateCheckOutcome::updateAvailable || result.offer)
        return showResult(result);
    // A service that installs by itself found an update: it starts only when the user says so.
    if (!m_options.confirmStartUpdate)
        return;
    whenFinished(this, m_options.confirmStartUpdate(), [this](QFuture<bool> answered) {
        // Both false and an empty result (the optional compared with true) stop here.
        if (resultOf(std::move(answered)) != true)
            return;
        // A failing start is not caught here: it ends on the event loop's error report.
        whenFinished(this, m_service.startUpdate(true), [this](QFuture<UpdateCheckResult> done) {
            // A start that gives no result shows nothing.
            if (const std::optional<UpdateCheckResult> started = resultOf(std::move(done)))
                showResult(*started);
        });
    });
}

void UpdateCheckCommand::showResult(const UpdateCheckResult& result)
{
    if (const std::optional<QString> message =
            updateCheckResultMessage(result.outcome, m_options.selfInstalling))
        m_toasts.show(*message, updateCheckResultTone(result.outcome));
}

void UpdateCheckCommand::clearCheckingToast(bool afterFrame)
{
    if (!m_checkingToastId)
        return;
    // exchange empties the stored id before the call, so a second clear does nothing.
    m_toasts.clearIfCurrent(*std::exchange(m_checkingToastId, std::nullopt), afterFrame);
}

} // namespace vellora
