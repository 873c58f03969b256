#pragma once

#include "application/services/app_data_backup_service.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vellora {

class CommandToasts;

struct WorkspaceBackupServices
{
    // The folder to write into; none when the user cancelled (or cancelled: the picker went).
    // May throw.
    std::function<QFuture<std::optional<QString>>()> pickDestination;
    std::function<QFuture<AppDataBackupResult>(const QString& folder)> createBackup;
    // The archive to import; none when the user cancelled (or cancelled: the picker went). May
    // throw or fail.
    std::function<QFuture<std::optional<QString>>()> pickArchive;
    // Asks whether to replace the library; true only for a confirmation.
    std::function<QFuture<bool>()> confirmImport;
    // Finishes once the prepared import went to the shell, which swaps it in and says so.
    std::function<QFuture<void>(const QString& archivePath)> importArchive;
    // Builds the library's scopes anew (after an import that closed the database and failed).
    std::function<void()> reloadLocalData;
    // Shows the progress overlay with a label, or hides it with none.
    std::function<void(const std::optional<QString>& label)> setProgressLabel;
    CommandToasts& toasts;
};

// The drawer's "Backup data" and "Import backup": choosing, confirming, the progress overlay
// while the work runs and one toast for the outcome. The overlay is cleared before any toast.
// Destroying the commands (the screen went) ends them silently, an open picker's answer
// included; the service still finishes.
class WorkspaceBackupCommands final : public QObject
{
    Q_OBJECT

public:
    static inline const QString creatingLabel = QStringLiteral("Creating backup...");
    static inline const QString importingLabel = QStringLiteral("Importing data...");

    explicit WorkspaceBackupCommands(WorkspaceBackupServices services, QObject* parent = nullptr);

    // A failure of the folder picker itself is not caught: it reaches the event loop's report.
    void backupData();
    void importBackup();

private:
    void startBackup(const QString& folder);
    void startImport(const QString& archivePath);
    void showError(const QString& prefix, const std::exception_ptr& error);

    WorkspaceBackupServices m_services;
};

} // namespace vellora
