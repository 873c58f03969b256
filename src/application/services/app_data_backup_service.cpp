/*
 * Builds a ZIP backup of the library root together with a database snapshot, doing the work on the
 * sync database worker. createBackupInDirectory checks the destination and derives the archive and
 * part names on the calling thread; bad input fails the returned future rather than throwing. It
 * then hands a copy of ExportJob to the worker. The job records its temporary folder in the export
 * journal, checkpoints the WAL and vacuums into a snapshot. It then walks the root with lstat,
 * writes every item and the snapshot under one top folder into the part file, syncs that file and
 * renames it into place. Failures the user should read become AppStorageException.
 */
#include "application/services/app_data_backup_service.h"

#include "application/services/sync_database_worker.h"
#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/repositories/store_context.h"
#include "infrastructure/storage/app_storage_exception.h"
#include "infrastructure/storage/app_storage_manager.h"
#include "infrastructure/storage/backup_archive_layout.h"
#include "infrastructure/storage/backup_export_journal.h"
#include "infrastructure/storage/durable_file.h"
#include "infrastructure/storage/zip_archive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// One item below the library root, as the archive records it.
struct RootItem
{
    QString relativePath; // "/"-separated
    QString absolutePath;
    bool isDirectory = false;
    // Whole seconds, taken from st_mtime.
    QDateTime modified;
    // The mode masked to 07777, so a regular file with mode 0100644 records 0644.
    int permissions = 0;
};

// lstat rather than stat, so a symbolic link is seen as a link and left out, not followed.
std::optional<RootItem> describeItem(const QString& absolutePath, const QString& relativePath)
{
    struct stat status;
    if (::lstat(QFile::encodeName(absolutePath).constData(), &status) != 0)
        return std::nullopt; // gone since it was listed
    if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode))
        return std::nullopt; // links and special files stay out
    return RootItem{relativePath, absolutePath, S_ISDIR(status.st_mode),
                    QDateTime::fromSecsSinceEpoch(status.st_mtime),
                    static_cast<int>(status.st_mode & 07777)};
}

// Depth first, each folder in the order the file system lists it, without following links.
void collectItems(const QString& folder, const QString& relativeFolder, bool isRoot,
                  std::vector<RootItem>& items)
{
    // Hidden and System include dot files and special entries, which describeItem then filters;
    // "." and ".." are never listed.
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        // Only names directly under the root are checked against the left-out list.
        if (isRoot && backup_archive::isLeftOutRootName(name))
            continue;
        // A file "n" inside "a/b" gets the relative path "a/b/n".
        const QString relative = relativeFolder.isEmpty() ? name : relativeFolder + u'/' + name;
        const std::optional<RootItem> item = describeItem(entries.filePath(), relative);
        if (!item)
            continue;
        items.push_back(*item);
        // The folder is pushed before recursing, so every directory precedes its own contents in
        // items.
        if (item->isDirectory)
            collectItems(item->absolutePath, relative, false, items);
    }
}

// What one export works with on the worker.
struct ExportJob
{
    QString rootPath;
    QString topFolder;
    QString temporaryParent;
    QString partPath;
    QString archivePath;
    QString archiveName;
    QString applicationSupportPath;
    AppDataBackupService::StepObserver observe;

    void step(std::string_view name) const
    {
        if (observe)
            observe(name);
    }

    void run(const StoreContext& context) const
    {
        // Forgotten once the temporary folder and any part file are gone, failure or not.
        const BackupExportJournal journal(applicationSupportPath);
        // Its destructor forgets the journal entry on every exit path, normal or thrown.
        struct Recorded
        {
            const BackupExportJournal& journal;
            QString snapshotFolder;
            ~Recorded() { journal.forget(snapshotFolder); }
        };
        // Declared before temporary, so it is destroyed after QTemporaryDir has removed the
        // folder; the journal entry outlives the folder.
        std::optional<Recorded> recorded;
        QTemporaryDir temporary(QDir(temporaryParent).filePath(u"vellora_backup_XXXXXX"_s));
        if (!temporary.isValid())
            throw FileSystemError(FileSystemError::Kind::other, temporary.errorString());
        // The entry names the part file's folder and the temporary folder before either gets
        // contents.
        journal.record(QFileInfo(partPath).absolutePath(), temporary.path());
        recorded.emplace(journal, temporary.path());
        const QString snapshotPath = temporary.filePath(backup_archive::snapshotName);
        // SQLite's VACUUM INTO fails when the target already exists and is not empty, so any file
        // of that name is removed first.
        durable_file::removeIfExists(snapshotPath);
        // Committed pages into the main file first, then a snapshot of them; the path is
        // bound, never spliced into the statement.
        context.connection().executeScript(u"PRAGMA wal_checkpoint(TRUNCATE);"_s);
        context.connection().execute(u"VACUUM INTO ?"_s, {}, QDir::cleanPath(snapshotPath));
        step("snapshot");

        std::vector<RootItem> items;
        // The listing is taken after the snapshot step has finished.
        collectItems(rootPath, QString(), true, items);
        step("listed");
        try {
            ZipArchiveWriter writer(partPath);
            const QString prefix = topFolder + u'/';
            // Items go in collection order, so each directory entry, ending in "/", precedes its
            // files.
            for (const RootItem& item : items) {
                if (item.isDirectory)
                    writer.addDirectory(prefix + item.relativePath + u'/', item.modified,
                                        item.permissions);
                else
                    writer.addFile(prefix + item.relativePath, item.absolutePath, item.modified,
                                   item.permissions);
            }
            const QFileInfo snapshot(snapshotPath);
            // The snapshot is added last, directly under the top folder, with mode 0644.
            writer.addFile(prefix + backup_archive::snapshotName, snapshotPath,
                           snapshot.lastModified(), 0644);
            writer.close();
            step("archive-written");
            // Flushed before the rename so the final name never refers to unflushed data.
            durable_file::sync(partPath);
            // Throws if a file of the final name appeared since the early check; the worker lambda
            // maps that kind to the already-exists message.
            durable_file::renameWithoutReplacing(partPath, archivePath);
        } catch (...) {
            // A failure to remove the part file is swallowed so the original error is the one
            // rethrown.
            try {
                durable_file::removeIfExists(partPath);
            } catch (const FileSystemError&) {
            }
            throw;
        }
        step("renamed");
    }
};

QString alreadyExistsMessage(const QString& archiveName)
{
    return u"A backup archive named "_s + archiveName +
           u" already exists in the selected folder."_s;
}

} // namespace

AppDataBackupService::AppDataBackupService(SyncDatabaseWorker& worker, AppStorageLayout layout,
                                           AppStorageManager* storageManager,
                                           PlatformDirectories directories, const Clock& clock,
                                           AppLogger& logger, Options options)
    : m_worker(worker)
    , m_layout(std::move(layout))
    , m_storageManager(storageManager)
    , m_directories(std::move(directories))
    , m_clock(clock)
    , m_logger(logger)
    , m_options(std::move(options))
{}

QFuture<std::optional<QString>> AppDataBackupService::pickBackupDestinationDirectory() const
{
    // Thrown directly rather than through the future.
    if (!m_storageManager)
        throw AppStorageException(u"Directory selection is not available on this platform."_s);
    std::optional<QString> initial = m_directories.documents;
    // Downloads is preferred when it exists as a folder; otherwise documents, which may be absent.
    if (m_directories.downloads && QFileInfo(*m_directories.downloads).isDir())
        initial = m_directories.downloads;
    return m_storageManager->pickRootDirectory(u"Save backup here"_s, initial)
        .then([](const std::optional<QString>& picked) {
            // A blank or whitespace-only answer becomes nullopt; any other answer is passed on
            // untrimmed.
            return picked && !picked->trimmed().isEmpty() ? picked : std::nullopt;
        });
}

QFuture<AppDataBackupResult>
AppDataBackupService::createBackupInDirectory(const QString& destinationDirectoryPath)
{
    const QString rootPath = m_layout.appRootPath();
    ExportJob job;
    // Validation failures are caught and returned as an exceptional future, so callers see every
    // failure through the future.
    try {
        const QString trimmed = destinationDirectoryPath.trimmed();
        if (trimmed.isEmpty())
            throw AppStorageException(u"Choose a destination folder for the backup archive."_s);
        const QString destination = QDir::cleanPath(QDir(trimmed).absolutePath());
        if (!QFileInfo(destination).isDir())
            throw AppStorageException(u"The selected backup destination is no longer available."_s);
        if (!QFileInfo(rootPath).isDir())
            throw AppStorageException(u"The app directory is no longer available."_s);
        // The name comes from the clock's milliseconds in the configured zone.
        job.archiveName = backup_archive::fileNameFor(
            QDateTime::fromMSecsSinceEpoch(m_clock.nowMs(), m_options.zone));
        job.archivePath = QDir(destination).filePath(job.archiveName);
        // Early refusal; the final rename also refuses to replace.
        if (QFileInfo::exists(job.archivePath))
            throw AppStorageException(alreadyExistsMessage(job.archiveName));
        // The hidden part file sits in the destination itself, so the final rename stays within
        // one folder.
        job.partPath = QDir(destination).filePath(u"."_s + job.archiveName + u".part"_s);
    } catch (...) {
        return QtFuture::makeExceptionalFuture<AppDataBackupResult>(std::current_exception());
    }
    job.rootPath = rootPath;
    job.topFolder = m_layout.rootFolderName();
    // Falls back to the system temporary folder when the platform gives none.
    job.temporaryParent = m_directories.temporary.value_or(QDir::tempPath());
    job.applicationSupportPath = m_directories.applicationSupport;
    job.observe = m_options.stepObserver;

    return m_worker.run(
        [job, &logger = m_logger, destinationDirectoryPath](const StoreContext& context) {
            try {
                job.run(context);
            } catch (const AppStorageException&) {
                throw;
            } catch (const FileSystemError& error) {
                // The same message as the early check, for a name that appeared during the export.
                if (error.kind() == FileSystemError::Kind::alreadyExists)
                    throw AppStorageException(alreadyExistsMessage(job.archiveName));
                throw AppStorageException(error.message());
            } catch (...) {
                // Only failures that are neither AppStorageException nor FileSystemError are
                // logged.
                const std::exception_ptr error = std::current_exception();
                logger.error(u"failed to create local app backup archive"_s, LogCategory::storage,
                             {{u"destinationDirectoryPath"_s, destinationDirectoryPath},
                              {u"appRootPath"_s, job.rootPath}},
                             errorLogValue(error));
                // The writer's failures are the user's to read as well.
                try {
                    // A ZipArchiveError becomes an AppStorageException; anything else leaves this
                    // inner try and propagates unchanged.
                    std::rethrow_exception(error);
                } catch (const ZipArchiveError& failure) {
                    throw AppStorageException(QString::fromUtf8(failure.what()));
                }
            }
            // Logged only once the archive sits under its final name.
            logger.info(u"created local app backup archive"_s, LogCategory::storage,
                        {{u"archivePath"_s, job.archivePath}, {u"appRootPath"_s, job.rootPath}});
            return AppDataBackupResult{job.archivePath, job.archiveName};
        });
}

} // namespace vellora
