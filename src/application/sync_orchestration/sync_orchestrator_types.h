#pragma once

#include "application/services/foreground_sync_pull_coordinator.h"
#include "application/services/foreground_sync_push_coordinator.h"
#include "application/services/local_library_sync_content_detector.h"
#include "application/services/local_sync_pull_service.h"
#include "application/services/restore_reset_service.h"
#include "infrastructure/network/sync_state_records.h"
#include "infrastructure/network/sync_wire_records.h"

#include <QString>

#include <exception>
#include <optional>

namespace vellora {

// Why a run starts. It picks the pull trigger of a normal sync and whether a library bound to an
// older cloud generation may be reloaded from the cloud without asking.
enum class SyncOrchestratorTrigger
{
    startup,
    resume,
    foregroundAuto,
    manualSync,
    postAuth,
    postImportRestoreReset,
    resolutionAction,
};

// A user decision a run carries out. Only the first two are acted on.
enum class SyncOrchestratorResolutionAction
{
    useLocalAsCloud,
    replaceLocalFromCloud,
    keepWorkingOffline,
    exportBackup,
};

// How a run ended. Screens test the range from `needsSourceChoice` to `failed`, so those seven
// keep positions 4 to 10.
enum class SyncOrchestratorResultDisposition
{
    synced,
    noOp,
    promotedLocalLibrary,
    pulledCloudLibrary,
    needsSourceChoice,
    needsSyncRecovery,
    blockedLegal,
    blockedAccountMismatch,
    blockedRestoreInProgress,
    blockedNotConfigured,
    failed,
};

// What became of the pull of a normal sync.
enum class SyncOrchestratorPullPhase
{
    completed,
    skipped,
    failed,
};

// "SyncOrchestratorTrigger." and the value's name, and so on for each enumeration.
QString toString(SyncOrchestratorTrigger trigger);
QString toString(SyncOrchestratorResolutionAction action);
QString toString(SyncOrchestratorResultDisposition disposition);
QString toString(SyncOrchestratorPullPhase phase);

// The pull trigger a normal sync started for `trigger` uses.
SyncPullTrigger pullTriggerFor(SyncOrchestratorTrigger trigger);

// Whether a run for `trigger` may reload a library bound to an older cloud generation without
// asking the user.
bool mayReloadFromCloudOnGenerationMismatch(SyncOrchestratorTrigger trigger);

// Whether `disposition` is one of the outcomes that need the user or keep sync from running
// (`needsSourceChoice` to `failed`).
bool needsAttention(SyncOrchestratorResultDisposition disposition);

struct SyncOrchestratorRequest
{
    SyncOrchestratorTrigger trigger = SyncOrchestratorTrigger::manualSync;
    std::optional<SyncOrchestratorResolutionAction> resolutionAction{};
};

// The summed counters of the push batches of one normal sync.
struct SyncOrchestratorPushSummary
{
    int batchCount = 0;
    int readyCount = 0;
    int sentCount = 0;
    int successCount = 0;
    int autoHandledConflictCount = 0;
    int retryableFailureCount = 0;
    int permanentFailureCount = 0;
    int unsupportedCount = 0;

    // A new summary with one more batch and each counter increased by the batch's own.
    [[nodiscard]] SyncOrchestratorPushSummary adding(const LocalSyncPushResult& batch) const;

    bool operator==(const SyncOrchestratorPushSummary&) const = default;
};

// What one push-then-pull pass did.
struct SyncOrchestratorNormalSyncResult
{
    SyncOrchestratorPushSummary pushSummary{};
    // The batch that ended the push loop without pushing (a skip or a block); none when the
    // loop ended after pushing.
    std::optional<ForegroundSyncPushDisposition> pushDisposition{};
    SyncOrchestratorPullPhase pullPhase = SyncOrchestratorPullPhase::completed;
    // Set when the pull was skipped.
    std::optional<ForegroundSyncPullDisposition> pullDisposition{};
    // Set when the pull completed.
    std::optional<LocalSyncPullResult> pullResult{};
    // Set when the pull failed.
    std::exception_ptr pullError{};

    // Something was pushed, settled automatically or applied; failures, skipped or stale
    // changes and staged conflicts alone are no useful work.
    bool didPerformUsefulSyncWork() const;
};

// The answer of one run: its disposition and what the branch it took had read or done.
struct SyncOrchestratorRunResult
{
    SyncOrchestratorResultDisposition disposition = SyncOrchestratorResultDisposition::noOp;
    std::optional<SyncOrchestratorNormalSyncResult> normalSync{};
    std::optional<LocalLibrarySyncContentSummary> localContent{};
    std::optional<SyncStateBootstrapResponse> serverState{};
    std::optional<RestoreResetRunResult> restoreReset{};
    std::exception_ptr error{};
};

} // namespace vellora
