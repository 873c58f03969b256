#pragma once

#include "application/sync_orchestration/library_resolution.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vellora {

class CommandToasts;

struct WorkspaceLibraryResolutionServices
{
    // Asks the user; none when the dialog closed without a choice.
    std::function<QFuture<std::optional<SyncRepairDialogAction>>(LibraryResolutionReason,
                                                                 const LibraryResolutionContext&)>
        showDialog;
    // One sync run carrying out a choice; empty where the build cannot sync. May throw.
    std::function<QFuture<SyncOrchestratorRunResult>(const SyncOrchestratorRequest&)> run;
    // Hands a run's result to the shared resolution state (which shows or clears the banner).
    std::function<void(const SyncOrchestratorRequest&, const SyncOrchestratorRunResult&)>
        applyRunResult;
    // The decision the last run left, read without following it.
    std::function<std::optional<SyncResolutionState>()> currentState;
    // The signed-in account's address; none while signed out.
    std::function<std::optional<QString>()> signedInEmail;
    // The backup export with its folder picker.
    std::function<void()> backupData;
    // Re-reads whether sync alerts exist; not waited for.
    std::function<void()> refreshSyncAlerts;
    // Builds the library's scopes anew, this screen with them.
    std::function<void()> reloadLocalData;
    // Shows the progress overlay with a label, or hides it with none.
    std::function<void(const std::optional<QString>& label)> setProgressLabel;
    CommandToasts& toasts;
};

// The workspace's answer to a sync that stopped for the user: the resolution dialog, and the
// choice carried out: a repair run under the progress overlay ending in one toast, the backup
// export, or a note that sync stays paused. Destroying it (the screen went) ends every step
// silently; a run in progress still finishes and updates the shared state.
class WorkspaceLibraryResolution final : public QObject
{
    Q_OBJECT

public:
    static inline const QString keepWorkingOfflineMessage =
        QStringLiteral("Sync is paused. Use Sync Now when you are ready to resolve it.");
    static constexpr qint64 keepWorkingOfflineDurationMs = 10000;

    explicit WorkspaceLibraryResolution(WorkspaceLibraryResolutionServices services,
                                        QObject* parent = nullptr);

    // After "Sync now" stopped for `reason`: the shared state's context when it holds one, else
    // the run's own.
    void resolveManualSync(LibraryResolutionReason reason, const ManualSyncOutcome& outcome);
    // The paused-sync banner's "Resolve sync": the dialog for the decision held now, if any.
    void openPausedResolution();
    void showDialog(LibraryResolutionReason reason, const LibraryResolutionContext& context);
    void runRepair(SyncRepairRun run);

private:
    void carryOut(SyncRepairDialogAction action);
    void report(const SyncRepairReport& report);

    WorkspaceLibraryResolutionServices m_services;
};

} // namespace vellora
