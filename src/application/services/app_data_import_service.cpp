/*
 * Imports a backup ZIP in two stages. A dedicated worker thread prepares the archive, then the
 * prepared result is handed to a swap callback through the receiver. importBackupArchive builds an
 * ImportJob when its operation runs, either through the library operation queue when one is given
 * or at once. prepare validates paths, extracts into a fresh working folder beside the app root
 * within the free space measured there, clears the imported database's sync state and reads its
 * counts. It then writes the journal, the sentinel and a restore-reset marker. Any failure removes
 * the marker and working folder and is translated for the user. The returned future settles before
 * swap is called.
 */
#include "application/services/app_data_import_service.h"

#include "application/services/library_operation_coordinator.h"
#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "core/utils/future_watch.h"
#include "core/utils/id_generator.h"
#include "core/utils/worker_thread.h"
#include "infrastructure/storage/app_storage_exception.h"
#include "infrastructure/storage/backup_archive_extraction.h"
#include "infrastructure/storage/backup_archive_layout.h"
#include "infrastructure/storage/backup_archive_picker.h"
#include "infrastructure/storage/durable_file.h"
#include "infrastructure/storage/imported_database.h"
#include "infrastructure/storage/restore_reset_marker_store.h"
#include "infrastructure/storage/zip_archive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

qint64 bytesAvailable(const QString& folder)
{
    // Free bytes on the volume holding the folder.
    return QStorageInfo(folder).bytesAvailable();
}

QString sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(FileSystemError::Kind::other, file.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Streams the whole file into the hash; the digest is returned as lowercase hex.
    if (!hash.addData(&file))
        throw FileSystemError(FileSystemError::Kind::other, file.errorString());
    return QString::fromLatin1(hash.result().toHex());
}

// What one import works with on its thread.
struct ImportJob
{
    QString archivePath;
    QString rootPath;
    QString workingFolderName;
    std::optional<QString> accountId;
    QString clientRestoreId;
    // Set before prepare runs, which dereferences it.
    const Clock* clock = nullptr;
    // When empty, bytesAvailable measures the real volume.
    AppDataImportService::FreeSpace freeSpace;
    backup_import::StepObserver observe;

    void step(std::string_view name) const
    {
        if (observe)
            observe(name);
    }

    // Steps 1 to 7; the working folder, once made, is the caller's to delete on failure.
    PreparedBackupImport prepare(QString& workingFolder, bool& markerWritten) const
    {
        const QString trimmed = archivePath.trimmed();
        if (trimmed.isEmpty())
            throw AppStorageException(u"Choose a backup ZIP file to import."_s);
        const QString archive = QDir::cleanPath(QDir(trimmed).absolutePath());
        if (!QFileInfo(archive).isFile())
            throw AppStorageException(u"The selected backup ZIP file is no longer available."_s);
        if (!QFileInfo(rootPath).isDir())
            throw AppStorageException(u"The current app directory is no longer available."_s);

        const QString parent = QFileInfo(rootPath).absolutePath();
        workingFolder = QDir(parent).filePath(workingFolderName);
        // Clears any leftover folder of the same timestamped name before extraction.
        backup_import::removeTree(workingFolder);
        const QString extracted = backup_import::extractedPath(workingFolder);
        if (!QDir().mkpath(extracted))
            throw FileSystemError(FileSystemError::Kind::other,
                                  u"Could not create the folder %1."_s.arg(extracted));

        // The limit is the free space on the app root's parent, where the working folder lives.
        const QString importedRoot = extractBackupArchive(
            archive, extracted,
            (freeSpace ? freeSpace : bytesAvailable)(QFileInfo(rootPath).absolutePath()), *clock,
            observe);
        step("validated");

        // Sync state is cleared in the extracted snapshot before its counts are read and recorded
        // in the marker.
        imported_database::clearSyncState(QDir(importedRoot).filePath(backup_archive::snapshotName),
                                          accountId, clientRestoreId, clock->nowMs());
        const RestoreResetExpectedCounts counts = imported_database::readExpectedCounts(
            QDir(importedRoot).filePath(backup_archive::snapshotName));
        backup_import::writeJournal(workingFolder, clientRestoreId);
        backup_import::writeSentinel(importedRoot, clientRestoreId);
        step("journal-written");

        // The marker comes last; markerWritten is set right after, so any later failure makes the
        // caller clear it.
        RestoreResetMarker marker;
        marker.restoreResetRequired = true;
        marker.clientRestoreId = clientRestoreId;
        marker.phase = RestoreResetMarker::importStarted;
        marker.expectedCounts = counts;
        marker.accountId = accountId;
        marker.backupFingerprint = u"sha256:"_s + sha256Of(archive);
        // The archive file's modification time in UTC, ISO format with milliseconds.
        marker.backupCreatedAt =
            QFileInfo(archive).lastModified().toUTC().toString(Qt::ISODateWithMs);
        LocalRestoreResetMarkerStore(AppStorageLayout(rootPath)).write(marker);
        markerWritten = true;
        step("marker-written");
        return PreparedBackupImport{archive,      QFileInfo(archive).fileName(),
                                    rootPath,     workingFolder,
                                    importedRoot, clientRestoreId};
    }
};

// Always throws: storage errors pass through, file-system errors get a message naming the working
// folder, ZIP errors get the invalid-backup prefix, and only other failures are logged before
// being rethrown.
void throwTranslated(std::exception_ptr error, const ImportJob& job, AppLogger& logger)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppStorageException&) {
        throw;
    } catch (const FileSystemError& failure) {
        throw AppStorageException(backup_import::userFacingMessage(
            failure.message(),
            QDir(QFileInfo(job.rootPath).absolutePath()).filePath(job.workingFolderName)));
    } catch (const ZipArchiveError& failure) {
        throw AppStorageException(u"The selected file is not a valid Vellora backup ZIP: "_s +
                                  failure.reason());
    } catch (...) {
        logger.error(u"failed to import local app backup archive"_s, LogCategory::storage,
                     {{u"archivePath"_s, job.archivePath},
                      {u"appRootPath"_s, job.rootPath},
                      {u"currentDatabaseWasClosed"_s, u"false"_s}},
                     errorLogValue(error));
        throw;
    }
}

} // namespace

AppDataImportService::AppDataImportService(AppStorageLayout layout, PlatformDirectories directories,
                                           Dependencies dependencies, Options options)
    : m_layout(std::move(layout))
    , m_directories(std::move(directories))
    , m_dependencies(std::move(dependencies))
    , m_options(std::move(options))
    , m_thread(std::make_unique<WorkerThread>(u"vellora-backup-import"_s))
    , m_receiver(std::make_unique<QObject>())
{}

AppDataImportService::~AppDataImportService()
{
    // The receiver that completion callbacks are tied to is released before the worker thread.
    m_receiver.reset();
    m_thread.reset();
}

QFuture<std::optional<QString>> AppDataImportService::pickBackupArchiveFile() const
{
    // Thrown directly rather than through the future.
    if (!m_dependencies.picker)
        throw AppStorageException(u"Choosing a backup file is not available on this platform."_s);
    std::optional<QString> initial = m_directories.documents;
    if (m_directories.downloads && QFileInfo(*m_directories.downloads).isDir())
        initial = m_directories.downloads;
    return m_dependencies.picker->pickArchive(initial).then(
        [](const std::optional<QString>& picked) -> std::optional<QString> {
            if (!picked || picked->trimmed().isEmpty())
                return std::nullopt;
            // Unlike the backup picker, the answer is returned trimmed.
            return picked->trimmed();
        });
}

QFuture<void> AppDataImportService::importBackupArchive(const QString& archivePath)
{
    // Settled by the operation, not by the queue: the swap handler closes the queue, which would
    // cancel the queue's own answer of the operation that asked for it.
    auto handedOver = std::make_shared<QPromise<void>>();
    // Started at once so the returned future exists even when the queue runs the operation later.
    handedOver->start();
    auto operation = [this, archivePath, handedOver]() -> QFuture<void> {
        // The job is built when the operation runs, so the timestamp, account and restore id
        // belong to that moment, not to the request.
        ImportJob job;
        job.archivePath = archivePath;
        job.rootPath = m_layout.appRootPath();
        job.workingFolderName = backup_import::workingFolderPrefix +
                                backup_archive::timestampFor(QDateTime::fromMSecsSinceEpoch(
                                    m_dependencies.clock.nowMs(), m_options.zone));
        if (m_dependencies.accountId) {
            const std::optional<QString> account = m_dependencies.accountId();
            // A blank account is treated as none.
            if (account && !account->trimmed().isEmpty())
                job.accountId = account->trimmed();
        }
        job.clientRestoreId = m_dependencies.ids.newId();
        job.clock = &m_dependencies.clock;
        job.freeSpace = m_options.freeSpace;
        job.observe = m_options.stepObserver;

        const QFuture<PreparedBackupImport> prepared =
            m_thread->submit([job, &logger = m_dependencies.logger] {
                QString workingFolder;
                bool markerWritten = false;
                try {
                    return job.prepare(workingFolder, markerWritten);
                } catch (...) {
                    const std::exception_ptr error = std::current_exception();
                    // The marker is cleared only if this attempt wrote it.
                    if (markerWritten)
                        LocalRestoreResetMarkerStore(AppStorageLayout(job.rootPath)).clear();
                    if (!workingFolder.isEmpty())
                        backup_import::removeTree(workingFolder);
                    throwTranslated(error, job, logger);
                    throw; // not reached: throwTranslated always throws
                }
            });
        // Completion is handled through the receiver.
        whenFinished(m_receiver.get(), prepared,
                     [this, handedOver](QFuture<PreparedBackupImport> finished) {
                         std::optional<PreparedBackupImport> value;
                         try {
                             // resultOf rethrows the preparation failure, which becomes the
                             // promise's exception.
                             value = resultOf(finished);
                         } catch (...) {
                             handedOver->setException(std::current_exception());
                         }
                         // The promise finishes before swap runs, so the caller's future settles
                         // even when swap closes the queue.
                         handedOver->finish();
                         if (value && m_dependencies.swap)
                             m_dependencies.swap(*value);
                     });
        return handedOver->future();
    };
    // Without a queue the operation runs immediately and its returned future is ignored; both
    // paths return the same promise's future.
    if (m_dependencies.queue)
        m_dependencies.queue->enqueue(std::move(operation));
    else
        operation();
    return handedOver->future();
}

} // namespace vellora
