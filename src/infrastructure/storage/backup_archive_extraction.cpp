/*
 * Turns a backup archive into a prepared library under a working folder. The archive's whole
 * directory is read and planned first and checked against free space before any file is written.
 * Each planned item is then written below the extraction folder, and the extracted top folder must
 * hold a database that passes the check before it is opened once as the library. The public
 * wrapper maps the reader's duplicate-name error to the layout message and strips the working
 * folder from file-system messages.
 */
#include "backup_archive_extraction.h"

#include "infrastructure/storage/app_storage_exception.h"
#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/storage/backup_archive_entries.h"
#include "infrastructure/storage/durable_file.h"
#include "infrastructure/storage/imported_database.h"
#include "infrastructure/storage/zip_archive.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

QString extractAndValidate(const QString& archivePath, const QString& extractedFolder,
                           qint64 bytesAvailable, const Clock& clock,
                           const backup_import::StepObserver& observe)
{
    const ZipArchiveReader reader(archivePath);
    std::vector<ZipArchiveReader::Entry> entries;
    for (qint64 index = 0; index < reader.entryCount(); ++index)
        entries.push_back(reader.entry(index));
    const BackupArchiveExtractionPlan plan = planBackupArchiveExtraction(entries);
    // The reserve is taken off the free space, floored at zero: with 100 MiB free and the 256 MiB
    // reserve, usable is 0, so every archive that declares any bytes is refused.
    const qint64 usable = std::max<qint64>(bytesAvailable - backupImportFreeSpaceReserve, 0);
    if (plan.declaredBytes > static_cast<quint64>(usable))
        throw AppStorageException(backupTooLargeMessage());

    // base ends with "/", so the prefix test below also refuses a sibling such as
    // "/w/extracted2/x" when base is "/w/extracted/".
    const QString base = QDir::cleanPath(extractedFolder) + u'/';
    for (const BackupArchiveExtractionPlan::Item& item : plan.items) {
        // A second guard on top of the plan's segment checks: after cleanPath the target must
        // still lie under base.
        const QString target = QDir::cleanPath(base + item.relativePath);
        if (!target.startsWith(base))
            throw AppStorageException(u"The selected backup ZIP has an invalid file layout."_s);
        if (item.isDirectory) {
            if (!QDir().mkpath(target))
                throw FileSystemError(FileSystemError::Kind::other,
                                      u"Could not create the folder %1."_s.arg(target));
            continue;
        }
        // Parent folders are made for each file, so an archive that lists no directory entries
        // still extracts.
        const QString folder = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(folder))
            throw FileSystemError(FileSystemError::Kind::other,
                                  u"Could not create the folder %1."_s.arg(folder));
        reader.extractTo(item.index, target);
        if (observe)
            observe("extracted-entry");
    }

    // Both checks read the disk after extraction rather than trusting the plan.
    const QString importedRoot = QDir(extractedFolder).filePath(plan.topFolder);
    if (!QFileInfo(importedRoot).isDir())
        throw AppStorageException(u"The selected backup ZIP is missing its app directory."_s);
    const AppStorageLayout layout(importedRoot);
    if (!QFileInfo(layout.databaseFilePath()).isFile())
        throw AppStorageException(u"The selected backup ZIP is missing data.sqlite."_s);
    // The database is checked before anything opens it, and the two folders exist before the
    // single open as a library.
    imported_database::check(layout.databaseFilePath());
    QDir().mkpath(layout.attachmentsDirectoryPath());
    QDir().mkpath(layout.thumbnailsDirectoryPath());
    imported_database::openOnceAsLibrary(layout.databaseFilePath(), clock);
    return importedRoot;
}

} // namespace

QString extractBackupArchive(const QString& archivePath, const QString& extractedFolder,
                             qint64 bytesAvailable, const Clock& clock,
                             const backup_import::StepObserver& observe)
{
    // A FileSystemError loses the extraction prefix, e.g. "Could not create the folder
    // /w/extracted/lib/a." becomes "... folder lib/a.".
    try {
        return extractAndValidate(archivePath, extractedFolder, bytesAvailable, clock, observe);
    } catch (const ZipArchiveError& error) {
        // The reader refuses such a directory before the entry checks could.
        if (error.kind() == ZipArchiveError::Kind::duplicateEntryName)
            throw AppStorageException(u"The selected backup ZIP has an invalid file layout."_s);
        // Every other reader error passes through unchanged.
        throw;
    } catch (const FileSystemError& error) {
        // The hidden working folder means nothing to the user; the entries' names do.
        throw FileSystemError(
            error.kind(),
            QString(error.message()).replace(QDir::cleanPath(extractedFolder) + u'/', QString()));
    }
}

} // namespace vellora
