/*
 * Finds the library root and readies it before anything opens it. Leftovers of stopped exports are
 * removed first. Then an interrupted import at the chosen root is recovered or rolled back, and
 * only after that are the root, attachments and thumbnails folders created. A non-empty build
 * override skips the application-support path and its legacy import. Otherwise the
 * application-support folder is created, its pending legacy import applied, and then its
 * subfolders made. The asynchronous variant runs the same steps on a worker thread.
 */
#include "infrastructure/storage/app_storage_root.h"

#include "build_config.h"
#include "core/logging/app_logger.h"
#include "core/utils/app_support_directory.h"
#include "core/utils/worker_thread.h"
#include "infrastructure/storage/app_storage_exception.h"
#include "infrastructure/storage/backup_export_journal.h"
#include "infrastructure/storage/backup_import_swap.h"
#include "infrastructure/storage/durable_file.h"
#include "infrastructure/storage/legacy_app_directory_import_service.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

void createLibraryFolder(const QString& path)
{
    // mkpath also succeeds when the folder already exists, so this throws only when creation
    // fails, with the path shown in native separators.
    if (!QDir().mkpath(path))
        throw AppStorageException(
            u"Could not create the folder %1."_s.arg(QDir::toNativeSeparators(path)));
}

// Runs before anything creates the root: a root missing after an interrupted import must be put
// back, not made anew and empty.
void recoverInterruptedImport(const QString& root)
{
    // A FileSystemError becomes an AppStorageException, the one error type the callers of
    // loadConfiguredAppStorageLayout are told to expect.
    try {
        backup_import::recoverInterruptedImport(root, AppLogger::instance());
    } catch (const FileSystemError& error) {
        throw AppStorageException(error.message());
    }
}

// Creates the root and the two fixed subfolders; the database and metadata files are left for
// later code to create.
AppStorageLayout preparedLayout(const QString& root)
{
    const AppStorageLayout layout(root);
    createLibraryFolder(root);
    createLibraryFolder(layout.attachmentsDirectoryPath());
    createLibraryFolder(layout.thumbnailsDirectoryPath());
    return layout;
}

} // namespace

AppStorageRootSource AppStorageRootSource::current()
{
    return {QString::fromUtf8(build::storageRootOverride), applicationSupportDirectoryPath()};
}

AppStorageLayout loadConfiguredAppStorageLayout(const AppStorageRootSource& source)
{
    // No export runs yet: what an export stopped by a crash or a kill left is garbage.
    BackupExportJournal(source.applicationSupportPath).removeLeftovers(AppLogger::instance());
    const QString rootOverride = source.rootOverride.trimmed();
    // The override is cleaned once for recovery and once for the layout, so both see the same
    // root, e.g. " /lib/./x/ " trims and cleans to "/lib/x".
    if (!rootOverride.isEmpty()) {
        recoverInterruptedImport(QDir::cleanPath(rootOverride));
        return preparedLayout(QDir::cleanPath(rootOverride));
    }

    if (source.applicationSupportPath.isEmpty())
        throw AppStorageException(u"This platform has no folder for application data."_s);
    recoverInterruptedImport(source.applicationSupportPath);
    createLibraryFolder(source.applicationSupportPath);
    // Runs after recovery and after the root exists, and before preparedLayout creates the
    // subfolders.
    LegacyAppDirectoryImportService(source.applicationSupportPath).applyPendingImportIfPresent();
    return preparedLayout(source.applicationSupportPath);
}

QFuture<AppStorageLayout> startLoadingConfiguredAppStorageLayout(WorkerThread& thread,
                                                                 const AppStorageRootSource& source)
{
    // source is captured by value, so the lambda holds its own copy while it runs on the worker
    // thread.
    return thread.submit([source] { return loadConfiguredAppStorageLayout(source); });
}

} // namespace vellora
