// Exports a library into a folder and kills itself (SIGKILL) when the export reaches a chosen
// step. Exits 0 when the export completed, 1 when it failed.
//
// Usage: backup_export_child <library root> <destination> <temporary folder> [<step>]

#include "application/services/app_data_backup_service.h"
#include "application/services/sync_database_worker.h"
#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "infrastructure/database/app_database.h"
#include "support/future_wait.h"

#include <QCoreApplication>

#include <csignal>
#include <string>

using namespace vellora;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const AppStorageLayout layout(QString::fromLocal8Bit(argv[1]));
    const QString destination = QString::fromLocal8Bit(argv[2]);
    PlatformDirectories directories;
    directories.applicationSupport = layout.appRootPath(); // the default configuration
    directories.temporary = QString::fromLocal8Bit(argv[3]);
    const std::string killStep = argc > 4 ? argv[4] : "";

    SystemClock clock;
    AppDatabase database(layout.databaseFilePath(), clock);
    database.waitForOpen();
    SyncDatabaseWorker worker(database, clock);
    AppLogger logger([] { return nullptr; }, [](const QString&) {});
    AppDataBackupService backups(worker, layout, nullptr, directories, clock, logger,
                                 {QTimeZone::systemTimeZone(), [&](std::string_view step) {
                                      if (step == killStep)
                                          std::raise(SIGKILL);
                                  }});
    const std::string failure = test::failureText(backups.createBackupInDirectory(destination));
    worker.stop();
    return failure == "no failure" ? 0 : 1;
}
