/*
 * Builds the workspace's cloud and account commands as children of the screen and hands each one
 * lambdas that reach into the app, workspace and storage scopes by reference. The sync alert flag
 * and the legal gate come first, because the "Sync now" and account-deletion commands take the
 * gate by reference and the alert flag by pointer. The library resolution comes last. The sync
 * command's resolve callback reads it through `this` only when it is called, so that callback must
 * not fire while the constructor is still running. A workspace without a manual sync service or an
 * orchestrator leaves the matching function empty.
 */
#include "workspace_cloud_commands.h"

#include "app_command_toasts.h"
#include "app_scope.h"
#include "library_account_release.h"
#include "storage_scope.h"
#include "workspace_scope.h"

#include "application/services/auth_session_manager.h"
#include "application/services/failed_sync_change_service.h"
#include "application/services/legal_cloud_access_controller.h"
#include "application/services/library_access_controller.h"
#include "application/services/sync_conflict_service.h"
#include "application/sync_orchestration/manual_sync_service.h"
#include "application/sync_orchestration/sync_orchestrator.h"
#include "application/sync_orchestration/sync_resolution_state_controller.h"
#include "presentation/screens/legal_documents/legal_documents_flows.h"
#include "presentation/screens/workspace_screen/account_deletion_command.h"
#include "presentation/screens/workspace_screen/account_deletion_dialogs.h"
#include "presentation/screens/workspace_screen/sync_repair_dialog.h"
#include "presentation/screens/workspace_screen/workspace_library_resolution.h"
#include "presentation/screens/workspace_screen/workspace_sync_command.h"
#include "presentation/screens/workspace_screen/workspace_sync_status.h"

#include <QFuture>
#include <QWidget>

namespace vellora {

WorkspaceCloudCommands::WorkspaceCloudCommands(WorkspaceCloudCommandServices services)
    : m_services(std::move(services))
{
    WorkspaceScope& workspace = m_services.workspace;
    StorageScope& storage = workspace.storage();
    QWidget* screen = &m_services.screen;
    // The flag is raised when there is at least one unresolved conflict or at least one failed
    // change. With zero of each it reports false. Both checks are plain calls, so the future comes
    // back already finished.
    m_syncAlerts = new SyncAlertFlag(
        [&conflicts = workspace.syncConflicts(), &failed = workspace.failedSyncChanges()] {
            return QtFuture::makeReadyFuture(!conflicts.listUnresolvedConflicts().empty() ||
                                             failed.hasFailedChanges());
        },
        screen);
    LegalCloudAccessController& legal = storage.legalCloudAccess();
    // The gate's lambdas hold references to the storage scope's legal controller and session
    // manager, so those services must outlive the gate.
    m_legalGate = new CloudLegalGate(
        {
            .checkForced = [&legal] { return legal.checkCloudAccess(true); },
            .acceptCurrentDocuments = [&legal] { return legal.acceptCurrentLegalDocuments(); },
            .ensureLocalAcceptance =
                [screen, &session = storage.authSessionManager(),
                 &acceptances = m_services.app.legalAcceptanceController()] {
                    // Dialogs that ask for acceptance open over the captured screen pointer.
                    return ensureCurrentLocalLegalAcceptance(*screen, session, acceptances,
                                                             QStringLiteral("workspaceLegalGate"));
                },
        },
        m_services.toasts, screen);
    // This must come after m_legalGate is set, because the deletion command dereferences it.
    // Moving the call above the gate's construction would dereference null.
    buildAccountDeletionCommand(storage);
    // When the workspace has no manual sync service, syncRun stays an empty std::function and is
    // passed on as it is.
    std::function<QFuture<ManualSyncOutcome>()> syncRun;
    if (ManualSyncService* manualSync = workspace.manualSync())
        syncRun = [manualSync] {
            return manualSync->syncNow();
        };
    m_syncCommand = new WorkspaceSyncCommand(
        {
            .legalGate = *m_legalGate,
            .syncNow = std::move(syncRun),
            .toasts = m_services.toasts,
            .refreshSyncAlerts = [alerts = m_syncAlerts] { alerts->refresh(); },
            .resolve =
                [this](LibraryResolutionReason reason, const ManualSyncOutcome& outcome) {
                    // m_libraryResolution is still null when this lambda is made. It is set by the
                    // call below and read only when the command invokes resolve.
                    m_libraryResolution->resolveManualSync(reason, outcome);
                },
        },
        screen);
    buildLibraryResolution(workspace);
}

void WorkspaceCloudCommands::buildLibraryResolution(WorkspaceScope& workspace)
{
    StorageScope& storage = workspace.storage();
    // When the workspace has no orchestrator, run stays empty, just as syncRun does for the sync
    // command.
    std::function<QFuture<SyncOrchestratorRunResult>(const SyncOrchestratorRequest&)> run;
    if (SyncOrchestrator* orchestrator = workspace.syncOrchestrator())
        run = [orchestrator](const SyncOrchestratorRequest& request) {
            return orchestrator->run(request);
        };
    SyncResolutionStateController& resolution = storage.syncResolutionState();
    QWidget* screen = &m_services.screen;
    // The resolution's alerts refresh captures the same SyncAlertFlag pointer as the sync command,
    // so a repair and a manual sync both refresh the one flag the drawer reads.
    m_libraryResolution = new WorkspaceLibraryResolution(
        {
            .showDialog =
                [screen, &theme = m_services.theme](LibraryResolutionReason reason,
                                                    const LibraryResolutionContext& context) {
                    return showSyncRepairDialog(screen, reason, context, theme);
                },
            .run = std::move(run),
            .applyRunResult =
                [&resolution](const SyncOrchestratorRequest& request,
                              const SyncOrchestratorRunResult& result) {
                    // Each run's result is written into the shared resolution state, which
                    // currentState reads back on later calls.
                    resolution.applyRunResult(request, result);
                },
            .currentState = [&resolution] { return resolution.state(); },
            .signedInEmail = [&session =
                                  storage.authSessionManager()] { return session.userEmail(); },
            .backupData = m_services.backupData,
            .refreshSyncAlerts = [alerts = m_syncAlerts] { alerts->refresh(); },
            .reloadLocalData = m_services.reloadLocalData,
            .setProgressLabel = m_services.setProgressLabel,
            .toasts = m_services.toasts,
        },
        screen);
}

void WorkspaceCloudCommands::buildAccountDeletionCommand(StorageScope& storage)
{
    AuthSessionManager& session = storage.authSessionManager();
    QWidget* screen = &m_services.screen;
    // requestDeletion wraps the session's future as QFuture<void>, so its result value is dropped
    // and only its completion is passed on. The legal gate passed here is the same one the sync
    // command uses.
    m_accountDeletion = new AccountDeletionCommand(
        {
            .isSignedIn = [&session] { return session.session().has_value(); },
            .legalGate = *m_legalGate,
            .askIntro = [screen] { return showAccountDeletionIntroDialog(screen); },
            .backupData = m_services.backupData,
            .confirm =
                [screen, &theme = m_services.theme] {
                    return showAccountDeletionFinalConfirmationDialog(screen, theme);
                },
            .requestDeletion =
                [&session] { return QFuture<void>(session.requestAccountDeletion()); },
            .releaseLibrary = [screen,
                               &storage] { return releaseLibraryFromAccount(storage, screen); },
            .recheckAccess = [&access = storage.libraryAccess()] { return access.recheck(); },
            .toasts = m_services.toasts,
        },
        screen);
}

} // namespace vellora
