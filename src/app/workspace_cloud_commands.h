#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vellora {

class AccountDeletionCommand;
class AppCommandToasts;
class AppScope;
class CloudLegalGate;
class StorageScope;
class SyncAlertFlag;
class WorkspaceLibraryResolution;
class WorkspaceScope;
class WorkspaceSyncCommand;
struct AppThemeData;

// What the workspace's cloud commands act on; all outlive the commands.
struct WorkspaceCloudCommandServices
{
    AppScope& app;
    WorkspaceScope& workspace;
    // The dialogs open over it, and the commands go with it.
    QWidget& screen;
    AppCommandToasts& toasts;
    // The screen's shown theme, read at each command.
    const AppThemeData& theme;
    // Builds the library's scopes anew, after a repair replaced the local library.
    std::function<void()> reloadLocalData;
    // The backup offered before a repair or an account's deletion.
    std::function<void()> backupData;
    // Names the long work over the screen; none hides it.
    std::function<void(const std::optional<QString>& label)> setProgressLabel;
};

// The user's cloud and account commands of the workspace: the legal gate they pass, "Sync now",
// the sync alerts flag, the resolution of a sync that stopped for the user, and the account's
// deletion.
class WorkspaceCloudCommands
{
public:
    explicit WorkspaceCloudCommands(WorkspaceCloudCommandServices services);

    CloudLegalGate& legalGate() const { return *m_legalGate; }
    // Whether the drawer offers "Sync alerts".
    SyncAlertFlag& syncAlerts() const { return *m_syncAlerts; }
    WorkspaceSyncCommand& syncCommand() const { return *m_syncCommand; }
    WorkspaceLibraryResolution& libraryResolution() const { return *m_libraryResolution; }
    AccountDeletionCommand& accountDeletion() const { return *m_accountDeletion; }

private:
    void buildAccountDeletionCommand(StorageScope& storage);
    void buildLibraryResolution(WorkspaceScope& workspace);

    WorkspaceCloudCommandServices m_services;
    // Children of the screen.
    SyncAlertFlag* m_syncAlerts = nullptr;
    CloudLegalGate* m_legalGate = nullptr;
    AccountDeletionCommand* m_accountDeletion = nullptr;
    WorkspaceSyncCommand* m_syncCommand = nullptr;
    WorkspaceLibraryResolution* m_libraryResolution = nullptr;
};

} // namespace vellora
