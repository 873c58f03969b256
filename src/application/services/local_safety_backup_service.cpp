/*
 * Adapts the general backup export to safety backups: each call makes sure the safety folder
 * exists under the application-support folder, writes one archive into it and reduces the export's
 * result to that archive's path.
 */
#include "application/services/local_safety_backup_service.h"

#include "application/services/app_data_backup_service.h"
#include "infrastructure/storage/backup_archive_layout.h"

#include <QDir>

namespace vellora {

AppDataSafetyBackupService::AppDataSafetyBackupService(AppDataBackupService& backups,
                                                       QString applicationSupportPath)
    : m_backups(backups)
    , m_applicationSupportPath(std::move(applicationSupportPath))
{}

QString AppDataSafetyBackupService::folderPath() const
{
    return QDir(m_applicationSupportPath).filePath(backup_archive::safetyBackupFolderName);
}

QFuture<LocalSafetyBackupResult> AppDataSafetyBackupService::createSafetyBackup()
{
    // A folder that cannot be made fails the export's own check.
    QDir().mkpath(folderPath());
    // If the export fails, then() skips the lambda and passes the exception on to the caller.
    return m_backups.createBackupInDirectory(folderPath())
        .then([](const AppDataBackupResult& done) {
            return LocalSafetyBackupResult{done.archivePath};
        });
}

} // namespace vellora
