#pragma once

#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/storage/platform_directories.h"

#include <QFuture>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>
#include <string_view>

namespace vellora {

class AppLogger;
class AppStorageManager;
class Clock;
class SyncDatabaseWorker;

struct AppDataBackupResult
{
    QString archivePath;
    QString archiveFileName;

    bool operator==(const AppDataBackupResult&) const = default;
};

// Writes the whole local library into one ZIP archive in a chosen folder: one top folder named
// after the library root with the root's tree, and a consistent snapshot of the database as
// "data.sqlite" made by SQLite itself, so the program keeps working meanwhile. The snapshot and
// the archive are made on the sync database worker. The archive is written into the destination
// under a hidden ".<name>.part" name, flushed and renamed to its final name without replacing
// anything: no file of the final name exists until the archive is complete.
class AppDataBackupService
{
public:
    // Called at each step boundary with the step's name (tests of interrupted exports).
    using StepObserver = std::function<void(std::string_view step)>;

    struct Options
    {
        // The zone of the archive's time stamp.
        QTimeZone zone = QTimeZone::systemTimeZone();
        StepObserver stepObserver = {};
    };

    // The worker, picker (none where the platform has no picker), clock and logger must outlive
    // the service and its futures.
    AppDataBackupService(SyncDatabaseWorker& worker, AppStorageLayout layout,
                         AppStorageManager* storageManager, PlatformDirectories directories,
                         const Clock& clock, AppLogger& logger, Options options);

    // The chosen folder, or nothing when the user cancelled or chose a blank path; cancelled
    // when the picker went without an answer. Throws the storage manager's AppStorageException
    // where the platform has no picker.
    QFuture<std::optional<QString>> pickBackupDestinationDirectory() const;

    // Fails with AppStorageException for every failure the user must read (a file-system
    // failure carries the system's message); any other failure is logged and passed on. No
    // temporary folder and no part file is left behind.
    QFuture<AppDataBackupResult> createBackupInDirectory(const QString& destinationDirectoryPath);

private:
    SyncDatabaseWorker& m_worker;
    AppStorageLayout m_layout;
    AppStorageManager* m_storageManager;
    PlatformDirectories m_directories;
    const Clock& m_clock;
    AppLogger& m_logger;
    Options m_options;
};

} // namespace vellora
