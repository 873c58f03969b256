#pragma once

#include "application/services/prompt_copy_toast.h"
#include "application/sync_orchestration/manual_sync_service.h"
#include "application/sync_orchestration/sync_resolution_state_controller.h"

#include <QString>
#include <QStringList>

#include <array>
#include <exception>
#include <optional>

namespace vellora {

// Why the user must decide how sync goes on: which library wins, or how to recover.
enum class LibraryResolutionReason
{
    sourceChoice,
    syncRecovery,
};

// The choices of the resolution dialog, top to bottom.
enum class SyncRepairDialogAction
{
    useLocalLibraryAsCloud,
    replaceLibraryFromCloud,
    createBackup,
    keepWorkingOffline,
};

// What the dialog can tell about the two libraries; every part may be missing.
struct LibraryResolutionContext
{
    std::optional<QString> userEmail{};
    std::optional<LocalLibrarySyncContentSummary> localContent{};
    std::optional<SyncStateBootstrapResponse> serverState{};

    // An address of spaces alone tells nothing.
    bool hasAnyContext() const;
    bool operator==(const LibraryResolutionContext&) const = default;
};

// One choice of the dialog as the user reads it.
struct SyncRepairChoice
{
    SyncRepairDialogAction action;
    QString key;
    QString title;
    QString description;
    // The one choice drawn as a filled button.
    bool emphasised = false;
};

QString libraryResolutionTitle(LibraryResolutionReason reason);
QString libraryResolutionIntroduction(LibraryResolutionReason reason);
// The closing note under the choices.
QString libraryResolutionNote();
std::array<SyncRepairChoice, 4> syncRepairChoices(LibraryResolutionReason reason);

// "Account: …", the local counts, the cloud counts and the cloud history, each only when known.
QStringList libraryResolutionContextLines(const LibraryResolutionContext& context);
// "Local library: 1 project, 2 conversations, 0 dialogs, 1 snippet."
QString formatResolutionCounts(const QString& label, qint64 projects, qint64 conversations,
                               qint64 dialogs, qint64 snippets);
// The count and the noun, plural unless the count is exactly 1.
QString formatEntityCount(qint64 count, const QString& noun);

// The context of a manual sync that stopped for a decision, with the signed-in account's address.
LibraryResolutionContext resolutionContextFromManualSync(const ManualSyncOutcome& outcome,
                                                         const std::optional<QString>& userEmail);
// The context the shared resolution state keeps; none without a state.
std::optional<LibraryResolutionContext>
resolutionContextFromSharedState(const std::optional<SyncResolutionState>& state);
LibraryResolutionReason libraryResolutionReasonOf(SyncResolutionStateReason reason);

// The two runs that carry out a choice of the dialog.
enum class SyncRepairRun
{
    useLocalAsCloud,
    replaceFromCloud,
};

SyncOrchestratorRequest syncRepairRequest(SyncRepairRun run);
// The overlay's label while the run goes on.
QString syncRepairProgressLabel(SyncRepairRun run);

// How a repair run ends for the user: one toast, and whether the library is loaded anew or the
// sync alerts are read again.
struct SyncRepairReport
{
    QString message;
    PromptCopyToastTone tone = PromptCopyToastTone::info;
    bool reloadsLibrary = false;
    bool refreshesSyncAlerts = false;

    bool operator==(const SyncRepairReport&) const = default;
};

// Only the run that did what the user asked reports success; one that failed says why, and one
// that was blocked or found another way says what the sync command would have said.
SyncRepairReport syncRepairReport(SyncRepairRun run, const SyncOrchestratorRunResult& result);
// The run could not be started or did not come back.
SyncRepairReport syncRepairFailureReport(SyncRepairRun run, const std::exception_ptr& error);

} // namespace vellora
