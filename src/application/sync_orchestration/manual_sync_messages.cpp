/*
 * Turns a finished manual sync into the single toast text and tone the workspace shows, and gives
 * the text for a cloud action that could not reach its service. Both manualSyncOutcomeMessage and
 * manualSyncOutcomeTone first condense the outcome into OutcomeCounts, then walk an ordered chain
 * of checks in which the first match returns. The two chains rank the same cases, so a change to
 * one usually needs the same change in the other to keep text and tone in agreement. The clean,
 * finished and auto-handled builders are shared sentence pieces that the chain joins with single
 * spaces.
 */
#include "application/sync_orchestration/manual_sync_messages.h"

#include "infrastructure/network/auth_api_errors.h"

namespace vellora {

namespace {

using Disposition = SyncOrchestratorResultDisposition;
using PushDisposition = ForegroundSyncPushDisposition;
using PullDisposition = ForegroundSyncPullDisposition;

// Only a count of exactly 1 takes the singular: counted(1, ...) gives "1 local change", while 0 or
// 3 give "0 local changes" or "3 local changes".
QString counted(int count, const QString& singular, const QString& plural)
{
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? singular : plural);
}

QString localChanges(int count)
{
    return counted(count, QStringLiteral("local change"), QStringLiteral("local changes"));
}

QString remoteChanges(int count)
{
    return counted(count, QStringLiteral("remote change"), QStringLiteral("remote changes"));
}

// The counts the rules read, with an absent pull result counting as nothing.
struct OutcomeCounts
{
    int local = 0;
    int autoHandled = 0;
    int remote = 0;
    int stale = 0;
    int unsupportedRemote = 0;
    // Some local change did not sync.
    bool localFailures = false;
    // The auto-handled sentence and a space, or nothing.
    QString autoHandledPrefix;

    // Members initialize in declaration order, so autoHandledPrefix is built after autoHandled is
    // set and can read it. Example: appliedCount 5 with ownAppliedCount 2 gives remote 3.
    explicit OutcomeCounts(const ManualSyncOutcome& outcome)
        : local(outcome.summary.successCount)
        , autoHandled(outcome.summary.autoHandledConflictCount)
        // The device's own changes coming back from the server are no news from elsewhere.
        , remote(outcome.pullResult
                     ? outcome.pullResult->appliedCount - outcome.pullResult->ownAppliedCount
                     : 0)
        , stale(outcome.pullResult ? outcome.pullResult->skippedStaleCount : 0)
        , unsupportedRemote(outcome.pullResult ? outcome.pullResult->skippedUnsupportedCount : 0)
        , localFailures(outcome.summary.retryableFailureCount > 0 ||
                        outcome.summary.permanentFailureCount > 0 ||
                        outcome.summary.unsupportedCount > 0 || outcome.failedMutationCount > 0)
        , autoHandledPrefix(autoHandled > 0
                                ? manualSyncAutoHandledMessage(autoHandled) + QLatin1Char(' ')
                                : QString())
    {}

    // Only pushed successes and foreign applied changes count as movement; auto-handled conflicts
    // and stale or unsupported skips do not.
    bool nothingMoved() const { return local == 0 && remote == 0; }
};

// An empty disposition compares unequal to every value, so a phase that never ran never counts as
// blocked; the same holds for the two legal checks below.
bool isGenerationMismatch(const ManualSyncOutcome& outcome)
{
    return outcome.pushDisposition == PushDisposition::blockedGenerationMismatch ||
           outcome.pullDisposition == PullDisposition::blockedGenerationMismatch;
}

bool isLegalAcceptanceBlock(const ManualSyncOutcome& outcome)
{
    return outcome.pushDisposition == PushDisposition::blockedLegalAcceptanceRequired ||
           outcome.pullDisposition == PullDisposition::blockedLegalAcceptanceRequired;
}

bool isLegalStatusBlock(const ManualSyncOutcome& outcome)
{
    return outcome.pushDisposition == PushDisposition::blockedLegalStatusUnavailable ||
           outcome.pullDisposition == PullDisposition::blockedLegalStatusUnavailable;
}

// Local failures replace the whole sentence and drop the auto-handled prefix. Otherwise, local 2
// and autoHandled 1 give "Local changes synced. Preserved 1 local conflict as a new copy. Remote
// sync failed." The local part states no count.
QString pullFailedMessage(const OutcomeCounts& counts)
{
    if (counts.localFailures)
        return QStringLiteral(
            "Sync did not finish. Some local changes could not sync, and remote sync failed.");
    const QString tail = counts.autoHandledPrefix + QStringLiteral("Remote sync failed.");
    return counts.local == 0 ? tail : QStringLiteral("Local changes synced. ") + tail;
}

// With nothing moved, only the prefix and the notice show. Otherwise, local 1, remote 0 and no
// auto-handled conflicts give "Synced 1 local change. Some remote changes need a newer app
// version."
QString unsupportedRemoteMessage(const OutcomeCounts& counts)
{
    const QString tail =
        counts.autoHandledPrefix + QStringLiteral("Some remote changes need a newer app version.");
    if (counts.nothingMoved())
        return tail;
    return manualSyncCleanMessage(counts.local, counts.remote) + QLatin1Char(' ') + tail;
}

// A failure that the connection does not explain says what the server did instead.
QString runFailureMessage(SyncRunFailure failure)
{
    // The caller sends unreachable to the connection message instead, so any failure that is not a
    // refusal reads here as server unavailable.
    if (failure == SyncRunFailure::refusedByServer)
        return QStringLiteral("The sync server refused what this library sent, so trying again "
                              "will not help. This is not a connection problem.");
    return QStringLiteral(
        "The sync server is unavailable right now. Please try again in a few minutes.");
}

} // namespace

bool manualSyncNeedsSourceChoice(const ManualSyncOutcome& outcome)
{
    return outcome.orchestratorDisposition == Disposition::needsSourceChoice;
}

// A generation mismatch in either phase needs recovery even when the orchestrator's disposition is
// something else.
bool manualSyncNeedsRecovery(const ManualSyncOutcome& outcome)
{
    return outcome.orchestratorDisposition == Disposition::needsSyncRecovery ||
           isGenerationMismatch(outcome);
}

QString manualSyncOutcomeMessage(const ManualSyncOutcome& outcome)
{
    const OutcomeCounts counts(outcome);
    const Disposition disposition = outcome.orchestratorDisposition;
    if (disposition == Disposition::needsSourceChoice)
        return QStringLiteral("Sync needs your choice before cloud sync can continue.");
    // The failed-pull check comes before recovery, so a run that failed its pull and also hit a
    // generation mismatch reports the pull failure. The tone function likewise ranks a failed pull
    // first, as an error.
    if (outcome.pullPhase == ManualSyncPullPhase::failed)
        return pullFailedMessage(counts);
    if (manualSyncNeedsRecovery(outcome))
        return QStringLiteral("Sync needs recovery. Choose how to continue safely.");
    if (disposition == Disposition::promotedLocalLibrary)
        return QStringLiteral("Logged in and synced your local library.");
    if (disposition == Disposition::pulledCloudLibrary)
        return QStringLiteral("Pulled your cloud library.");
    // Legal acceptance is checked before the failure branches, so a failed run that was also
    // legally blocked asks for the terms.
    if (disposition == Disposition::blockedLegal || isLegalAcceptanceBlock(outcome))
        return QStringLiteral("Legal terms must be accepted before syncing.");
    // A failed run splits by cause. Refused and server-unavailable get their own text here, while
    // unreachable falls to the connection message below, together with an unavailable legal
    // status.
    if (disposition == Disposition::failed && outcome.runFailure != SyncRunFailure::unreachable)
        return runFailureMessage(outcome.runFailure);
    if (isLegalStatusBlock(outcome) || disposition == Disposition::failed)
        return QStringLiteral(
            "Sync is unavailable right now. Check your connection and try again.");
    // A blocked run would otherwise fall through to "You're up to date.", which it is not.
    if (disposition == Disposition::blockedAccountMismatch)
        return QStringLiteral("This local library belongs to another sync account.");
    if (disposition == Disposition::blockedRestoreInProgress)
        return QStringLiteral("A cloud restore is still in progress. Try again shortly.");
    // Reached only after every blocking disposition has been ruled out, so this text shows only
    // for a run that never had a configuration or session.
    if (outcome.isNotConfiguredOrAuthenticated())
        return QStringLiteral("Sync is not configured or authenticated.");
    // Local failures outrank the unsupported-remote and auto-handled messages and use the finished
    // sentence. Example: local 0, remote 2, unsupportedRemote 1 and failedMutationCount 3 give
    // "Sync finished with 2 remote changes pulled. Some changes could not sync. Sync alerts lists
    // the ones that failed."
    if (counts.localFailures) {
        const QString reason =
            counts.unsupportedRemote > 0
                ? QStringLiteral("Some changes could not sync.")
                : QStringLiteral("Some local changes will retry later or could not sync.");
        // The changes that failed for good wait for the user, where they can be seen.
        const QString whereToLook = outcome.failedMutationCount > 0
                                        ? QStringLiteral(" Sync alerts lists the ones that failed.")
                                        : QString();
        return manualSyncFinishedMessage(counts.local, counts.remote) + QLatin1Char(' ') +
               counts.autoHandledPrefix + reason + whereToLook;
    }
    if (counts.unsupportedRemote > 0)
        return unsupportedRemoteMessage(counts);
    // With nothing moved, autoHandled 2 gives only "Preserved 2 local conflicts as new copies.";
    // with movement, the clean sentence comes first.
    if (counts.autoHandled > 0) {
        const QString handled = manualSyncAutoHandledMessage(counts.autoHandled);
        return counts.nothingMoved() ? handled
                                     : manualSyncCleanMessage(counts.local, counts.remote) +
                                           QLatin1Char(' ') + handled;
    }
    // Stale skips are mentioned only when nothing else moved. With any movement, the clean message
    // shows alone.
    if (outcome.pullResult && counts.stale > 0 && counts.nothingMoved())
        return QStringLiteral("You're up to date. Some stale remote changes were skipped.");
    return manualSyncCleanMessage(counts.local, counts.remote);
}

// Error only for a failed pull or a server refusal. A server-unavailable failure, a block or a
// case that needs the user is info. A run that moved or auto-handled something is success, and a
// no-op run falls back to info.
PromptCopyToastTone manualSyncOutcomeTone(const ManualSyncOutcome& outcome)
{
    const OutcomeCounts counts(outcome);
    const Disposition disposition = outcome.orchestratorDisposition;
    if (outcome.pullPhase == ManualSyncPullPhase::failed ||
        (disposition == Disposition::failed &&
         outcome.runFailure == SyncRunFailure::refusedByServer))
        return PromptCopyToastTone::error;
    const bool needsUser = manualSyncNeedsSourceChoice(outcome) || manualSyncNeedsRecovery(outcome);
    const bool blocked = disposition == Disposition::blockedLegal ||
                         disposition == Disposition::failed ||
                         disposition == Disposition::blockedAccountMismatch ||
                         disposition == Disposition::blockedRestoreInProgress ||
                         isLegalAcceptanceBlock(outcome) || isLegalStatusBlock(outcome);
    if (counts.localFailures || counts.unsupportedRemote > 0 || needsUser || blocked)
        return PromptCopyToastTone::info;
    if (counts.local > 0 || counts.autoHandled > 0 || counts.remote > 0)
        return PromptCopyToastTone::success;
    return PromptCopyToastTone::info;
}

// Local changes are named first: (2, 1) gives "Synced 2 local changes and 1 remote change.", and
// (0, 0) reads as up to date. Negative counts take the same paths as 0.
QString manualSyncCleanMessage(int localCount, int remoteCount)
{
    if (localCount > 0 && remoteCount > 0)
        return QStringLiteral("Synced %1 and %2.")
            .arg(localChanges(localCount), remoteChanges(remoteCount));
    if (localCount > 0)
        return QStringLiteral("Synced %1.").arg(localChanges(localCount));
    if (remoteCount > 0)
        return QStringLiteral("Pulled %1.").arg(remoteChanges(remoteCount));
    return QStringLiteral("You're up to date.");
}

// The same shape as the clean message, worded for a run that also had failures: (0, 0) gives only
// "Sync finished."
QString manualSyncFinishedMessage(int localCount, int remoteCount)
{
    if (localCount > 0 && remoteCount > 0)
        return QStringLiteral("Sync finished with %1 synced and %2 pulled.")
            .arg(localChanges(localCount), remoteChanges(remoteCount));
    if (localCount > 0)
        return QStringLiteral("Sync finished with %1 synced.").arg(localChanges(localCount));
    if (remoteCount > 0)
        return QStringLiteral("Sync finished with %1 pulled.").arg(remoteChanges(remoteCount));
    return QStringLiteral("Sync finished.");
}

// Zero and negative counts give an empty string, and the singular text is fixed rather than
// formatted.
QString manualSyncAutoHandledMessage(int count)
{
    if (count < 1)
        return {};
    return count == 1 ? QStringLiteral("Preserved 1 local conflict as a new copy.")
                      : QStringLiteral("Preserved %1 local conflicts as new copies.").arg(count);
}

// A null pointer skips the rethrow and gets the connection text. Only an AuthApiException carrying
// a status from 500 to 599 gets the server text. Any other exception, and a status that is absent
// or outside that range, is swallowed and falls through to the connection text.
QString cloudActionUnavailableMessage(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const AuthApiException& apiError) {
        const std::optional<int>& status = apiError.statusCode();
        if (status && *status >= 500 && *status <= 599)
            return QStringLiteral(
                "Our server is unavailable right now. Please try again in a few minutes.");
    } catch (...) {
    }
    return QStringLiteral(
        "Account actions are unavailable right now. Check your connection and try again.");
}

} // namespace vellora
