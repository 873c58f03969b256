/*
 * Shows the sync resolution dialog and carries out the user's choice. The context comes from the
 * shared resolution state when it holds one, otherwise from the manual run's outcome. `showDialog`
 * waits for the answer, `carryOut` dispatches it, and a repair run goes through `runRepair`.
 * `runRepair` shows the progress overlay, hides it when the run finishes, hands the result to the
 * shared state and ends in `report`. Every callback is registered through `whenFinished` with
 * `this`, so destroying the object drops the pending steps.
 */
#include "presentation/screens/workspace_screen/workspace_library_resolution.h"

#include "core/logging/app_logger.h"
#include "core/utils/future_watch.h"
#include "presentation/screens/workspace_drawer/command_toasts.h"

#include <utility>

namespace vellora {

WorkspaceLibraryResolution::WorkspaceLibraryResolution(WorkspaceLibraryResolutionServices services,
                                                       QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{}

void WorkspaceLibraryResolution::resolveManualSync(LibraryResolutionReason reason,
                                                   const ManualSyncOutcome& outcome)
{
    std::optional<LibraryResolutionContext> context =
        resolutionContextFromSharedState(m_services.currentState());
    if (!context)
        context = resolutionContextFromManualSync(outcome, m_services.signedInEmail());
    showDialog(reason, *context);
}

void WorkspaceLibraryResolution::openPausedResolution()
{
    const std::optional<SyncResolutionState> state = m_services.currentState();
    if (!state)
        return;
    // The reason is taken from the held state itself, so the dialog matches the decision the last
    // run left.
    showDialog(libraryResolutionReasonOf(state->reason), *resolutionContextFromSharedState(state));
}

void WorkspaceLibraryResolution::showDialog(LibraryResolutionReason reason,
                                            const LibraryResolutionContext& context)
{
    whenFinished(this, m_services.showDialog(reason, context),
                 [this](QFuture<std::optional<SyncRepairDialogAction>> answered) {
                     // Two levels of emptiness end the step with no action: an empty outer
                     // optional means the future yielded no result, and an empty inner one means
                     // the dialog closed without a choice.
                     if (const std::optional<std::optional<SyncRepairDialogAction>> answer =
                             resultOf(std::move(answered));
                         answer && *answer)
                         carryOut(**answer);
                 });
}

void WorkspaceLibraryResolution::carryOut(SyncRepairDialogAction action)
{
    switch (action) {
    case SyncRepairDialogAction::useLocalLibraryAsCloud:
        return runRepair(SyncRepairRun::useLocalAsCloud);
    case SyncRepairDialogAction::replaceLibraryFromCloud:
        return runRepair(SyncRepairRun::replaceFromCloud);
    case SyncRepairDialogAction::createBackup:
        // The dialog does not come back afterwards; the banner stays.
        return m_services.backupData();
    case SyncRepairDialogAction::keepWorkingOffline:
        return m_services.toasts.show(keepWorkingOfflineMessage, PromptCopyToastTone::info,
                                      keepWorkingOfflineDurationMs);
    }
}

void WorkspaceLibraryResolution::runRepair(SyncRepairRun run)
{
    const SyncOrchestratorRequest request = syncRepairRequest(run);
    // `run` is empty in builds that cannot sync; the report is built as if the run stopped
    // unconfigured, and the overlay is never shown.
    if (!m_services.run) {
        // Nothing to run it on: the run would stop as not configured.
        report(syncRepairReport(
            run, {.disposition = SyncOrchestratorResultDisposition::blockedNotConfigured}));
        return;
    }
    // The overlay goes up before the call, so even a call that throws reaches the callback below
    // that hides it.
    m_services.setProgressLabel(syncRepairProgressLabel(run));
    QFuture<SyncOrchestratorRunResult> started;
    // A synchronous throw becomes an exceptional future, so it takes the same path as an
    // asynchronous failure: the overlay is hidden, a warning is logged and a failure report is
    // made.
    try {
        started = m_services.run(request);
    } catch (...) {
        started =
            QtFuture::makeExceptionalFuture<SyncOrchestratorRunResult>(std::current_exception());
    }
    whenFinished(this, started, [this, run, request](QFuture<SyncOrchestratorRunResult> done) {
        // The overlay is cleared first, before any toast this callback leads to.
        m_services.setProgressLabel(std::nullopt);
        std::optional<SyncOrchestratorRunResult> result;
        try {
            result = resultOf(std::move(done));
        } catch (...) {
            AppLogger::instance().warning(QStringLiteral("sync repair run failed"),
                                          LogCategory::sync, {},
                                          errorLogValue(std::current_exception()));
            return report(syncRepairFailureReport(run, std::current_exception()));
        }
        if (!result)
            return; // the library is going away
        // The shared state is updated (banner shown or cleared) before the toast and any reload,
        // using the same request the run was started with.
        m_services.applyRunResult(request, *result);
        report(syncRepairReport(run, *result));
    });
}

void WorkspaceLibraryResolution::report(const SyncRepairReport& report)
{
    // Alerts are refreshed and the toast shown before the reload, because the reload replaces this
    // screen and everything after it would run on a screen that is going away.
    if (report.refreshesSyncAlerts)
        m_services.refreshSyncAlerts();
    m_services.toasts.show(report.message, report.tone);
    // The toast is the app's and outlives this screen, which the reload replaces.
    if (report.reloadsLibrary)
        m_services.reloadLocalData();
}

} // namespace vellora
