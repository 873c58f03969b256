/*
 * Runs the workspace's manual sync behind a legal gate. `CloudLegalGate` turns the server's legal
 * check into a boolean future. An allowed check passes, an unavailable status refuses with an
 * error toast, and a required acceptance asks the user on this device and then sends the
 * acceptance to the server. `WorkspaceSyncCommand::run` waits for the gate, `startSync` runs one
 * sync, and `finish` refreshes the sync alerts and then either hands the outcome to `resolve` or
 * shows one toast. Each continuation is attached with the gate or the command as its context
 * object.
 */
#include "presentation/screens/workspace_screen/workspace_sync_command.h"

#include "application/sync_orchestration/manual_sync_messages.h"
#include "core/logging/app_logger.h"
#include "core/utils/future_watch.h"
#include "presentation/screens/workspace_drawer/command_toasts.h"

#include <utility>

namespace vellora {

namespace {

// An already-finished future lets the immediate branches return the same type as the branches that
// wait.
QFuture<bool> readyAnswer(bool answer)
{
    return QtFuture::makeReadyFuture(answer);
}

// A check that failed outright reads as a status the server did not deliver.
LegalCloudAccessResult legalResultOf(QFuture<LegalCloudAccessResult> finished)
{
    // A thrown failure becomes `statusUnavailable` carrying the captured exception, so the toast
    // can describe it. A future that gave no result becomes `statusUnavailable` with no error.
    try {
        if (std::optional<LegalCloudAccessResult> result = resultOf(std::move(finished)))
            return *result;
    } catch (...) {
        return {LegalCloudAccessDisposition::statusUnavailable,
                CapturedFailure(std::current_exception())};
    }
    return {LegalCloudAccessDisposition::statusUnavailable, std::nullopt};
}

} // namespace

CloudLegalGate::CloudLegalGate(CloudLegalGateServices services, CommandToasts& toasts,
                               QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_toasts(toasts)
{}

// Without `checkForced` every action passes at once, and the server is not asked.
QFuture<bool> CloudLegalGate::ensureAccess(const QString& deniedMessage)
{
    if (!m_services.checkForced)
        return readyAnswer(true);
    return continueOn(
        this, m_services.checkForced(),
        [this, deniedMessage](QFuture<LegalCloudAccessResult> checked) -> QFuture<bool> {
            const LegalCloudAccessResult result = legalResultOf(std::move(checked));
            // `allowed` and `statusUnavailable` return from inside the switch. Only
            // `acceptanceRequired` breaks out to ask the user.
            switch (result.disposition) {
            case LegalCloudAccessDisposition::allowed:
                return readyAnswer(true);
            case LegalCloudAccessDisposition::statusUnavailable:
                // When the check gave no captured error, an empty exception pointer is passed to
                // build the message.
                return readyAnswer(refuse(cloudActionUnavailableMessage(
                    result.error ? result.error->error() : std::exception_ptr())));
            case LegalCloudAccessDisposition::acceptanceRequired:
                break;
            }
            return askForAcceptance(deniedMessage);
        });
}

// Asking takes two steps in order. Any answer from the local acceptance screen other than true,
// including no result, refuses with `deniedMessage`. Only then is the acceptance sent, and only an
// `allowed` reply passes. Any other reply, or a failed send, refuses with the connection message.
QFuture<bool> CloudLegalGate::askForAcceptance(const QString& deniedMessage)
{
    return continueOn(this, m_services.ensureLocalAcceptance(),
                      [this, deniedMessage](QFuture<bool> asked) -> QFuture<bool> {
                          if (resultOf(std::move(asked)) != true)
                              return readyAnswer(refuse(deniedMessage));
                          return continueOn(
                              this, m_services.acceptCurrentDocuments(),
                              [this](QFuture<LegalCloudAccessResult> sent) {
                                  if (legalResultOf(std::move(sent)).disposition ==
                                      LegalCloudAccessDisposition::allowed)
                                      return true;
                                  return refuse(QStringLiteral(
                                      "Your agreement could not be saved right now. Check your "
                                      "connection and try again."));
                              });
                      });
}

// Returns false so that callers can return the refusal directly as the gate's answer.
bool CloudLegalGate::refuse(const QString& message)
{
    m_toasts.show(message, PromptCopyToastTone::error);
    return false;
}

WorkspaceSyncCommand::WorkspaceSyncCommand(WorkspaceSyncCommandServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{}

// Only an answer of exactly true starts the sync. A refusal already had its toast from the gate,
// and an answer with no result ends the command silently.
void WorkspaceSyncCommand::run()
{
    whenFinished(this, m_services.legalGate.ensureAccess(legalDeniedMessage),
                 [this](QFuture<bool> passed) {
                     if (resultOf(std::move(passed)) == true)
                         startSync();
                 });
}

void WorkspaceSyncCommand::startSync()
{
    // A build that cannot sync still goes through `finish`, so the user is told the sync is not
    // configured.
    if (!m_services.syncNow) {
        finish(ManualSyncOutcome{.orchestratorDisposition =
                                     SyncOrchestratorResultDisposition::blockedNotConfigured});
        return;
    }
    whenFinished(this, m_services.syncNow(), [this](QFuture<ManualSyncOutcome> done) {
        std::optional<ManualSyncOutcome> outcome;
        try {
            outcome = resultOf(std::move(done));
            if (!outcome)
                return; // the library is going away
        } catch (...) {
            // The run's result was not applied or counted: the user hears that sync failed.
            AppLogger::instance().error(QStringLiteral("manual sync failed"), LogCategory::sync, {},
                                        errorLogValue(std::current_exception()));
            // A thrown run is reported as a `failed` outcome, so `finish` still refreshes the
            // alerts and shows a toast.
            outcome = ManualSyncOutcome{.orchestratorDisposition =
                                            SyncOrchestratorResultDisposition::failed};
        }
        finish(*outcome);
    });
}

// The alerts are refreshed on every path, before the outcome is read. Source choice is checked
// before recovery, so an outcome that needs both goes to `sourceChoice`. Only an outcome that
// needs neither gets a toast.
void WorkspaceSyncCommand::finish(const ManualSyncOutcome& outcome)
{
    if (m_services.refreshSyncAlerts)
        m_services.refreshSyncAlerts();
    if (manualSyncNeedsSourceChoice(outcome))
        return m_services.resolve(LibraryResolutionReason::sourceChoice, outcome);
    if (manualSyncNeedsRecovery(outcome))
        return m_services.resolve(LibraryResolutionReason::syncRecovery, outcome);
    m_services.toasts.show(manualSyncOutcomeMessage(outcome), manualSyncOutcomeTone(outcome));
}

} // namespace vellora
