/*
 * Builds the text and the requests of the library resolution dialog. The resolution reason picks
 * the title, the introduction and one choice's description. The context lines come from an account
 * address and the two libraries' counts, and that context is taken from either a manual sync
 * outcome or the shared resolution state. The repair run picks the orchestrator request, the
 * progress label and the toast that reports how the run ended.
 */
#include "application/sync_orchestration/library_resolution.h"

#include "application/services/library_sync_binding_controller.h"
#include "application/sync_orchestration/manual_sync_messages.h"
#include "core/utils/captured_failure.h"

namespace vellora {

namespace {

using RepairDisposition = SyncOrchestratorResultDisposition;

QString resolutionCloudHistoryLine(const SyncStateBootstrapResponse& state)
{
    // A known commit id wins over the pristine flags. For example, latestCommitId 42 gives "Cloud
    // history: established, latest commit 42.", whatever isPristine says.
    if (state.latestCommitId)
        return QStringLiteral("Cloud history: established, latest commit ") +
               QString::number(*state.latestCommitId) + QLatin1Char('.');
    // Both conditions must hold: isPristine with hasCloudHistory also set still reads
    // "established".
    const bool pristine = state.isPristine && !state.hasCloudHistory;
    return QStringLiteral("Cloud history: ") +
           (pristine ? QStringLiteral("pristine") : QStringLiteral("established")) +
           QLatin1Char('.');
}

QString syncRepairFailurePrefix(SyncRepairRun run)
{
    // Any run other than useLocalAsCloud gets the cloud-replacement prefix.
    return run == SyncRepairRun::useLocalAsCloud
               ? QStringLiteral("Unable to repair sync: ")
               : QStringLiteral("Unable to replace this library from cloud: ");
}

} // namespace

bool LibraryResolutionContext::hasAnyContext() const
{
    // Either library's details alone are enough, even with no usable account address.
    return normalizedAccountText(userEmail) || localContent || serverState;
}

QString libraryResolutionTitle(LibraryResolutionReason reason)
{
    // Every reason other than sourceChoice gets the recovery wording.
    return reason == LibraryResolutionReason::sourceChoice
               ? QStringLiteral("Sync needs your choice")
               : QStringLiteral("Sync needs recovery");
}

QString libraryResolutionIntroduction(LibraryResolutionReason reason)
{
    return reason == LibraryResolutionReason::sourceChoice
               ? QStringLiteral("This device has a local library, and your account already has a "
                                "cloud library. Choose which one should become the source of "
                                "truth for sync.")
               : QStringLiteral("This device belongs to your account, but sync cannot safely "
                                "continue automatically.");
}

QString libraryResolutionNote()
{
    return QStringLiteral("Choosing one source will make it the source of truth for sync. If this "
                          "device is replaced from cloud, a local safety backup will be created "
                          "first.");
}

std::array<SyncRepairChoice, 4> syncRepairChoices(LibraryResolutionReason reason)
{
    // The order matches the dialog enum. Only the first choice is emphasised, and only its
    // description depends on the reason.
    return {{
        {SyncRepairDialogAction::useLocalLibraryAsCloud,
         QStringLiteral("syncRepairUseLocalAsCloudButton"),
         QStringLiteral("Use this device as cloud"),
         reason == LibraryResolutionReason::sourceChoice
             ? QStringLiteral("Makes this device the source of truth for sync.")
             : QStringLiteral("Replaces cloud data with this device's library."),
         true},
        {SyncRepairDialogAction::replaceLibraryFromCloud,
         QStringLiteral("syncRepairReplaceFromCloudButton"),
         QStringLiteral("Replace this device from cloud"),
         QStringLiteral("Creates a local safety backup, then downloads the cloud library."), false},
        {SyncRepairDialogAction::createBackup, QStringLiteral("syncRepairCreateBackupButton"),
         QStringLiteral("Export backup"),
         QStringLiteral("Exports this local library before repairing."), false},
        {SyncRepairDialogAction::keepWorkingOffline,
         QStringLiteral("syncRepairKeepWorkingOfflineButton"),
         QStringLiteral("Keep working offline"),
         QStringLiteral("Keeps the workspace usable and leaves cloud sync paused."), false},
    }};
}

QString formatEntityCount(qint64 count, const QString& noun)
{
    // The plural is a plain "s": 0 gives "0 projects", 1 gives "1 project" and 2 gives "2
    // projects".
    return QString::number(count) + QLatin1Char(' ') + noun +
           (count == 1 ? QString() : QStringLiteral("s"));
}

QString formatResolutionCounts(const QString& label, qint64 projects, qint64 conversations,
                               qint64 dialogs, qint64 snippets)
{
    return label + QStringLiteral(": ") + formatEntityCount(projects, QStringLiteral("project")) +
           QStringLiteral(", ") + formatEntityCount(conversations, QStringLiteral("conversation")) +
           QStringLiteral(", ") + formatEntityCount(dialogs, QStringLiteral("dialog")) +
           QStringLiteral(", ") + formatEntityCount(snippets, QStringLiteral("snippet")) +
           QLatin1Char('.');
}

QStringList libraryResolutionContextLines(const LibraryResolutionContext& context)
{
    QStringList lines;
    // The line shows the normalised address, and none at all when normalisation yields nothing.
    if (const std::optional<QString> email = normalizedAccountText(context.userEmail))
        lines << QStringLiteral("Account: ") + *email;
    if (const std::optional<LocalLibrarySyncContentSummary>& local = context.localContent)
        lines << formatResolutionCounts(QStringLiteral("Local library"), local->projects,
                                        local->conversations, local->dialogs, local->snippets);
    // A known server state adds two lines: its visible counts, then the history line.
    if (const std::optional<SyncStateBootstrapResponse>& server = context.serverState) {
        const SyncVisibleEntityCounts& counts = server->visibleCounts;
        lines << formatResolutionCounts(QStringLiteral("Cloud library"), counts.projects,
                                        counts.conversations, counts.dialogs, counts.snippets);
        lines << resolutionCloudHistoryLine(*server);
    }
    return lines;
}

LibraryResolutionContext resolutionContextFromManualSync(const ManualSyncOutcome& outcome,
                                                         const std::optional<QString>& userEmail)
{
    // The address is kept as given here. Lines and hasAnyContext still normalise it when they read
    // it.
    return {.userEmail = userEmail,
            .localContent = outcome.localContent,
            .serverState = outcome.serverState};
}

std::optional<LibraryResolutionContext>
resolutionContextFromSharedState(const std::optional<SyncResolutionState>& state)
{
    if (!state)
        return std::nullopt;
    // Unlike the manual-sync path, the address is normalised before it is stored in the context.
    return LibraryResolutionContext{.userEmail = normalizedAccountText(state->userEmail),
                                    .localContent = state->localContent,
                                    .serverState = state->serverState};
}

LibraryResolutionReason libraryResolutionReasonOf(SyncResolutionStateReason reason)
{
    // Every state reason other than sourceChoice maps to syncRecovery.
    return reason == SyncResolutionStateReason::sourceChoice
               ? LibraryResolutionReason::sourceChoice
               : LibraryResolutionReason::syncRecovery;
}

SyncOrchestratorRequest syncRepairRequest(SyncRepairRun run)
{
    // Request fields not named here keep their defaults.
    return {.trigger = SyncOrchestratorTrigger::resolutionAction,
            .resolutionAction = run == SyncRepairRun::useLocalAsCloud
                                    ? SyncOrchestratorResolutionAction::useLocalAsCloud
                                    : SyncOrchestratorResolutionAction::replaceLocalFromCloud};
}

QString syncRepairProgressLabel(SyncRepairRun run)
{
    return run == SyncRepairRun::useLocalAsCloud ? QStringLiteral("Repairing sync...")
                                                 : QStringLiteral("Downloading cloud library...");
}

SyncRepairReport syncRepairReport(SyncRepairRun run, const SyncOrchestratorRunResult& result)
{
    // Failure is checked first, so any failed run gives the error toast with neither a reload nor
    // an alert refresh.
    if (result.disposition == RepairDisposition::failed)
        return syncRepairFailureReport(run, result.error);
    // The alerts are read again after a run of this library into the cloud; a replaced
    // library is read anew by the screen the reload builds.
    const bool refreshesAlerts = run == SyncRepairRun::useLocalAsCloud;
    // Success needs the disposition that matches the run. For example, useLocalAsCloud coming back
    // as pulledCloudLibrary falls through to the info toast below.
    if (run == SyncRepairRun::useLocalAsCloud &&
        result.disposition == RepairDisposition::promotedLocalLibrary)
        return {QStringLiteral("Cloud data was replaced with this local library."),
                PromptCopyToastTone::success, false, refreshesAlerts};
    // Only this case reloads the library, and it skips the alert refresh.
    if (run == SyncRepairRun::replaceFromCloud &&
        result.disposition == RepairDisposition::pulledCloudLibrary)
        return {QStringLiteral("Replaced this library from cloud."), PromptCopyToastTone::success,
                true, false};
    // Blocked or answered otherwise: nothing was replaced, so the run says what stopped it.
    return {manualSyncOutcomeMessage(ManualSyncOutcome::from(result, 0)), PromptCopyToastTone::info,
            false, refreshesAlerts};
}

SyncRepairReport syncRepairFailureReport(SyncRepairRun run, const std::exception_ptr& error)
{
    // The failure text is the run's prefix followed by the captured error's text, shown as an
    // error toast with no reload or refresh.
    return {syncRepairFailurePrefix(run) + CapturedFailure(error).text(),
            PromptCopyToastTone::error, false, false};
}

} // namespace vellora
