#pragma once

#include <QFuture>
#include <QString>

namespace vellora {

class AppDataBackupService;

struct LocalSafetyBackupResult
{
    QString archivePath;
};

// A backup of the library taken before the program replaces it on its own initiative.
class LocalSafetyBackupService
{
public:
    virtual ~LocalSafetyBackupService() = default;
    // Fails with the export's failures; nothing may be replaced then.
    virtual QFuture<LocalSafetyBackupResult> createSafetyBackup() = 0;
};

// An ordinary backup archive in "Vellora Safety Backups" of the application-support folder.
// Archives are never pruned: every call adds one beside the earlier ones, which later backups
// leave out.
class AppDataSafetyBackupService final : public LocalSafetyBackupService
{
public:
    // The export must outlive the service.
    AppDataSafetyBackupService(AppDataBackupService& backups, QString applicationSupportPath);

    QString folderPath() const;
    QFuture<LocalSafetyBackupResult> createSafetyBackup() override;

private:
    AppDataBackupService& m_backups;
    QString m_applicationSupportPath;
};

} // namespace vellora
