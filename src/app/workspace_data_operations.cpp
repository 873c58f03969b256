/*
 * Builds the workspace's backup and import commands, the backup service they call and the overlay
 * shown while one runs. The service is owned here through unique_ptr. The overlay and the commands
 * are children of the screen. The commands reach the service through a raw pointer captured in
 * their lambdas, so the service lives exactly as long as this object. They reach the overlay
 * through setProgressLabel.
 */
#include "workspace_data_operations.h"

#include "app_command_toasts.h"
#include "storage_scope.h"

#include "application/services/app_data_backup_service.h"
#include "application/services/app_data_import_service.h"
#include "presentation/screens/workspace_pane/delete_confirmation_dialog.h"
#include "presentation/screens/workspace_screen/data_operation_progress_overlay.h"
#include "presentation/screens/workspace_screen/workspace_backup_commands.h"

#include <QWidget>

namespace vellora {

WorkspaceDataOperations::WorkspaceDataOperations(WorkspaceDataOperationServices services)
    : m_services(std::move(services))
{
    StorageScope& storage = m_services.storage;
    QWidget* screen = &m_services.screen;
    m_backupService = storage.makeBackupService();
    // The overlay is made before the commands because their setProgressLabel lambda captures its
    // pointer.
    m_progressOverlay =
        new DataOperationProgressOverlay(m_services.clock, m_services.theme, screen);
    m_backupCommands = new WorkspaceBackupCommands(
        {
            .pickDestination =
                [service = m_backupService.get()] {
                    return service->pickBackupDestinationDirectory();
                },
            .createBackup =
                [service = m_backupService.get()](const QString& folder) {
                    return service->createBackupInDirectory(folder);
                },
            .pickArchive = [&storage] { return storage.backupImport().pickBackupArchiveFile(); },
            .confirmImport =
                [screen, &theme = m_services.theme] {
                    return showImportBackupConfirmationDialog(screen, theme);
                },
            .importArchive =
                [&storage](const QString& path) {
                    return storage.backupImport().importBackupArchive(path);
                },
            .reloadLocalData = m_services.reloadLocalData,
            .setProgressLabel =
                [overlay = m_progressOverlay](const std::optional<QString>& label) {
                    overlay->setLabel(label);
                },
            .toasts = m_services.toasts,
        },
        screen);
}

// The destructor is defined here, where AppDataBackupService is a complete type. unique_ptr's
// deleter needs the full type, and the header only forward-declares it.
WorkspaceDataOperations::~WorkspaceDataOperations() = default;

} // namespace vellora
