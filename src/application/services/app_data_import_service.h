#pragma once

#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/storage/backup_import_swap.h"
#include "infrastructure/storage/platform_directories.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>

namespace vellora {

class AppLogger;
class BackupArchivePicker;
class Clock;
class IdGenerator;
class LibraryOperationCoordinator;
class WorkerThread;

// Replaces the whole library with a backup archive. The import checks the archive strictly,
// extracts it beside the library root, prepares the extracted database to become the account's
// new cloud copy and records the restore-reset marker, all on a thread of its own while the
// live library stays untouched. Then it hands the prepared import to the swap handler, which
// must swap the folders once nothing of the library is open (the storage scope closes its
// operation queue at once, the shell tears the scope down, swaps and builds it anew).
class AppDataImportService
{
public:
    using SwapHandler = std::function<void(const PreparedBackupImport&)>;
    // Free bytes of the volume of a folder.
    using FreeSpace = std::function<qint64(const QString& folder)>;

    struct Options
    {
        // The zone of the working folder's time stamp.
        QTimeZone zone = QTimeZone::systemTimeZone();
        backup_import::StepObserver stepObserver = {};
        FreeSpace freeSpace = {};
    };

    struct Dependencies
    {
        // Orders the import with sync runs and wipes; none runs it at once.
        LibraryOperationCoordinator* queue = nullptr;
        BackupArchivePicker* picker = nullptr;
        const Clock& clock;
        const IdGenerator& ids;
        AppLogger& logger;
        // The signed-in account, asked when the import starts.
        std::function<std::optional<QString>()> accountId;
        SwapHandler swap;
    };

    AppDataImportService(AppStorageLayout layout, PlatformDirectories directories,
                         Dependencies dependencies, Options options);
    ~AppDataImportService();
    AppDataImportService(const AppDataImportService&) = delete;
    AppDataImportService& operator=(const AppDataImportService&) = delete;

    // The chosen archive (trimmed), or nothing when the user cancelled or chose a blank path;
    // cancelled when the picker went without an answer.
    QFuture<std::optional<QString>> pickBackupArchiveFile() const;

    // Finishes once the prepared import was handed to the swap handler. Fails with
    // AppStorageException for every failure the user must read, with the live library
    // untouched and no working folder or marker left; any other failure is logged and passed on.
    QFuture<void> importBackupArchive(const QString& archivePath);

private:
    AppStorageLayout m_layout;
    PlatformDirectories m_directories;
    Dependencies m_dependencies;
    Options m_options;
    std::unique_ptr<WorkerThread> m_thread;
    // Receives the prepared import on the owning thread; its death drops the hand-over.
    std::unique_ptr<QObject> m_receiver;
};

} // namespace vellora
