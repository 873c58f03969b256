#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace vellora {

class AppCommandToasts;
class AppDataBackupService;
class Clock;
class DataOperationProgressOverlay;
class StorageScope;
class WorkspaceBackupCommands;
struct AppThemeData;

// What the workspace's backup commands act on; all outlive the commands.
struct WorkspaceDataOperationServices
{
    Clock& clock;
    StorageScope& storage;
    // The progress overlay lies over it, the dialogs open over it and the commands go with it.
    QWidget& screen;
    AppCommandToasts& toasts;
    // The screen's shown theme, read at each command.
    const AppThemeData& theme;
    // Builds the library's scopes anew, after an import replaced the local library.
    std::function<void()> reloadLocalData;
};

// The workspace's backup and import of the whole library, with the overlay that covers the
// screen while one runs.
class WorkspaceDataOperations
{
public:
    // Made after the screen's other views, so that the overlay lies over them.
    explicit WorkspaceDataOperations(WorkspaceDataOperationServices services);
    ~WorkspaceDataOperations();

    WorkspaceBackupCommands& backupCommands() const { return *m_backupCommands; }
    DataOperationProgressOverlay& progressOverlay() const { return *m_progressOverlay; }

private:
    WorkspaceDataOperationServices m_services;
    std::unique_ptr<AppDataBackupService> m_backupService;
    // Children of the screen.
    DataOperationProgressOverlay* m_progressOverlay = nullptr;
    WorkspaceBackupCommands* m_backupCommands = nullptr;
};

} // namespace vellora
