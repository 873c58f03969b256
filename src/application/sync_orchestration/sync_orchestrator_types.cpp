/*
 * Turns the orchestrator's enumerations into text for logs and derives the decisions a run and its
 * screens make from a trigger or a disposition. Each toString puts the enumeration's name before
 * the value's name. pullTriggerFor and mayReloadFromCloudOnGenerationMismatch both split the
 * triggers into the same two groups: the three automatic ones (startup, resume, foregroundAuto)
 * and the four driven by the user. A normal sync folds its push batches into a summary through
 * adding, and didPerformUsefulSyncWork reads that summary together with the pull result.
 */
#include "application/sync_orchestration/sync_orchestrator_types.h"

using namespace Qt::StringLiterals;

namespace vellora {

QString toString(SyncOrchestratorTrigger trigger)
{
    const auto name = [trigger] {
        switch (trigger) {
        case SyncOrchestratorTrigger::startup:
            return u"startup"_s;
        case SyncOrchestratorTrigger::resume:
            return u"resume"_s;
        case SyncOrchestratorTrigger::foregroundAuto:
            return u"foregroundAuto"_s;
        case SyncOrchestratorTrigger::manualSync:
            return u"manualSync"_s;
        case SyncOrchestratorTrigger::postAuth:
            return u"postAuth"_s;
        case SyncOrchestratorTrigger::postImportRestoreReset:
            return u"postImportRestoreReset"_s;
        case SyncOrchestratorTrigger::resolutionAction:
            return u"resolutionAction"_s;
        }
        // A value outside the declared enumerators falls past the switch and gets an empty name,
        // so the result is only the prefix, such as "SyncOrchestratorTrigger.".
        return QString();
    };
    return u"SyncOrchestratorTrigger."_s + name();
}

QString toString(SyncOrchestratorResolutionAction action)
{
    const auto name = [action] {
        switch (action) {
        case SyncOrchestratorResolutionAction::useLocalAsCloud:
            return u"useLocalAsCloud"_s;
        case SyncOrchestratorResolutionAction::replaceLocalFromCloud:
            return u"replaceLocalFromCloud"_s;
        case SyncOrchestratorResolutionAction::keepWorkingOffline:
            return u"keepWorkingOffline"_s;
        case SyncOrchestratorResolutionAction::exportBackup:
            return u"exportBackup"_s;
        }
        return QString();
    };
    return u"SyncOrchestratorResolutionAction."_s + name();
}

QString toString(SyncOrchestratorResultDisposition disposition)
{
    const auto name = [disposition] {
        switch (disposition) {
        case SyncOrchestratorResultDisposition::synced:
            return u"synced"_s;
        case SyncOrchestratorResultDisposition::noOp:
            return u"noOp"_s;
        case SyncOrchestratorResultDisposition::promotedLocalLibrary:
            return u"promotedLocalLibrary"_s;
        case SyncOrchestratorResultDisposition::pulledCloudLibrary:
            return u"pulledCloudLibrary"_s;
        case SyncOrchestratorResultDisposition::needsSourceChoice:
            return u"needsSourceChoice"_s;
        case SyncOrchestratorResultDisposition::needsSyncRecovery:
            return u"needsSyncRecovery"_s;
        case SyncOrchestratorResultDisposition::blockedLegal:
            return u"blockedLegal"_s;
        case SyncOrchestratorResultDisposition::blockedAccountMismatch:
            return u"blockedAccountMismatch"_s;
        case SyncOrchestratorResultDisposition::blockedRestoreInProgress:
            return u"blockedRestoreInProgress"_s;
        case SyncOrchestratorResultDisposition::blockedNotConfigured:
            return u"blockedNotConfigured"_s;
        case SyncOrchestratorResultDisposition::failed:
            return u"failed"_s;
        }
        return QString();
    };
    return u"SyncOrchestratorResultDisposition."_s + name();
}

QString toString(SyncOrchestratorPullPhase phase)
{
    const auto name = [phase] {
        switch (phase) {
        case SyncOrchestratorPullPhase::completed:
            return u"completed"_s;
        case SyncOrchestratorPullPhase::skipped:
            return u"skipped"_s;
        case SyncOrchestratorPullPhase::failed:
            return u"failed"_s;
        }
        return QString();
    };
    return u"SyncOrchestratorPullPhase."_s + name();
}

// foregroundAuto maps to afterPush, not to a pull trigger of its own. Every user-driven trigger
// shares manual, and manual is also the answer for an undeclared value.
SyncPullTrigger pullTriggerFor(SyncOrchestratorTrigger trigger)
{
    switch (trigger) {
    case SyncOrchestratorTrigger::startup:
        return SyncPullTrigger::startup;
    case SyncOrchestratorTrigger::resume:
        return SyncPullTrigger::resume;
    case SyncOrchestratorTrigger::foregroundAuto:
        return SyncPullTrigger::afterPush;
    case SyncOrchestratorTrigger::manualSync:
    case SyncOrchestratorTrigger::postAuth:
    case SyncOrchestratorTrigger::postImportRestoreReset:
    case SyncOrchestratorTrigger::resolutionAction:
        return SyncPullTrigger::manual;
    }
    return SyncPullTrigger::manual;
}

// Only the user-driven triggers may reload without asking. The automatic ones return false, and so
// does an undeclared value.
bool mayReloadFromCloudOnGenerationMismatch(SyncOrchestratorTrigger trigger)
{
    switch (trigger) {
    case SyncOrchestratorTrigger::startup:
    case SyncOrchestratorTrigger::resume:
    case SyncOrchestratorTrigger::foregroundAuto:
        return false;
    case SyncOrchestratorTrigger::manualSync:
    case SyncOrchestratorTrigger::postAuth:
    case SyncOrchestratorTrigger::postImportRestoreReset:
    case SyncOrchestratorTrigger::resolutionAction:
        return true;
    }
    return false;
}

bool needsAttention(SyncOrchestratorResultDisposition disposition)
{
    // Relies on declaration order: needsSourceChoice through failed are the last seven
    // enumerators. A disposition inserted among them or after failed changes this answer. For
    // example, blockedLegal lies inside the range and gives true, while pulledCloudLibrary lies
    // before it and gives false.
    return disposition >= SyncOrchestratorResultDisposition::needsSourceChoice &&
           disposition <= SyncOrchestratorResultDisposition::failed;
}

SyncOrchestratorPushSummary
SyncOrchestratorPushSummary::adding(const LocalSyncPushResult& batch) const
{
    // Works on a copy, so the summary it is called on stays unchanged. batchCount counts the
    // calls: folding batches with successCount 3 and 1 into an empty summary gives batchCount 2
    // and successCount 4.
    SyncOrchestratorPushSummary sum = *this;
    ++sum.batchCount;
    sum.readyCount += batch.readyCount;
    sum.sentCount += batch.sentCount;
    sum.successCount += batch.successCount;
    sum.autoHandledConflictCount += batch.autoHandledConflictCount;
    sum.retryableFailureCount += batch.retryableFailureCount;
    sum.permanentFailureCount += batch.permanentFailureCount;
    sum.unsupportedCount += batch.unsupportedCount;
    return sum;
}

bool SyncOrchestratorNormalSyncResult::didPerformUsefulSyncWork() const
{
    // A skipped or failed pull has no result and counts as zero applied. A single auto-handled
    // conflict, with nothing pushed or applied, still counts as useful work.
    const int applied = pullResult ? pullResult->appliedCount : 0;
    return pushSummary.successCount >= 1 || pushSummary.autoHandledConflictCount >= 1 ||
           applied >= 1;
}

} // namespace vellora
