/*
 * Swaps an extracted backup library into the root and recovers from a swap stopped part way. The
 * swap renames the root to the working folder's "current", renames the imported root into place,
 * moves this installation's own files across, advances the restore marker and removes the
 * sentinel. A failure before the imported root is in place puts the old root back and clears the
 * marker. At start, recoverInterruptedImport finishes the import when the root's sentinel carries
 * the marker's id and otherwise puts the old library back, then restores any stranded library and
 * removes leftovers. The working folder's journal and the imported root's sentinel tie both to one
 * clientRestoreId.
 */
#include "infrastructure/storage/backup_import_swap.h"

#include "core/logging/app_logger.h"
#include "infrastructure/storage/app_storage_exception.h"
#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/storage/backup_archive_layout.h"
#include "infrastructure/storage/durable_file.h"
#include "infrastructure/storage/restore_reset_marker_store.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace vellora::backup_import {
namespace {

void step(const StepObserver& observe, std::string_view name)
{
    if (observe)
        observe(name);
}

// lstat reports a symbolic link itself, dangling or not, so a link at a path counts as present and
// is never followed.
bool existsWithoutFollowing(const QString& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// The names of this installation that stay with it across an import; the live database files
// belong to the library that is replaced.
QStringList carriedOverNames()
{
    // Of the left-out names, "data.sqlite" and its "-wal" and "-shm" files drop out by prefix and
    // the sentinel name drops out if listed, so preferences, logs, the safety backups and the rest
    // stay with this installation.
    QStringList names = backup_archive::leftOutRootNames();
    names.removeIf([](const QString& name) {
        return name.startsWith(backup_archive::snapshotName) || name == sentinelName;
    });
    return names;
}

void carryOver(const QString& fromRoot, const QString& toRoot)
{
    for (const QString& name : carriedOverNames()) {
        const QString from = QDir(fromRoot).filePath(name);
        const QString to = QDir(toRoot).filePath(name);
        // A name moves only when the source exists and the target is free, so running this again,
        // as recovery may after a stopped swap, moves each name at most once.
        if (existsWithoutFollowing(from) && !existsWithoutFollowing(to))
            durable_file::renameWithoutReplacing(from, to);
    }
}

std::optional<QString> readIdFile(const QString& path, const QString& member)
{
    // A failed read, unparsable JSON or an empty or missing member all give nullopt, so a damaged
    // journal or sentinel matches no id.
    try {
        const QJsonDocument document = QJsonDocument::fromJson(durable_file::readAll(path));
        const QString id = document.object().value(member).toString();
        if (!id.isEmpty())
            return id;
    } catch (const FileSystemError&) {
    }
    return std::nullopt;
}

void writeIdFile(const QString& path, const QString& member, const QString& id)
{
    durable_file::writeReplacing(
        path, QJsonDocument(QJsonObject{{member, id}}).toJson(QJsonDocument::Compact));
    // The containing folder is synced after the write, so the new file's folder entry is flushed
    // too.
    durable_file::syncDirectory(QFileInfo(path).absolutePath());
}

void removeSentinel(const QString& rootPath)
{
    // The folder is synced only when a sentinel was actually removed.
    if (durable_file::removeIfExists(QDir(rootPath).filePath(sentinelName)))
        durable_file::syncDirectory(rootPath);
}

void advanceMarker(LocalRestoreResetMarkerStore& markers)
{
    // The marker must exist, since the swap and the recovery both rely on it; only its phase
    // changes, and every other field is written back as read.
    std::optional<RestoreResetMarker> marker = markers.read();
    if (!marker)
        throw AppDataImportException(u"The restore marker of the backup import is missing."_s);
    marker->phase = RestoreResetMarker::localReplacedBackendResetRequired;
    markers.write(*marker);
}

// Working folders of imports beside the root: folders of the prefix that hold what an import
// makes (the marker file beside the root shares the prefix).
QStringList staleWorkingFolders(const QString& appRootPath)
{
    const QDir parent = QFileInfo(appRootPath).absoluteDir();
    QStringList folders;
    const QFileInfoList entries = parent.entryInfoList(
        {workingFolderPrefix + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // Only real folders count, not links. A prefixed folder holding none of a journal,
        // "extracted" or "current" is not treated as a working folder.
        if (!entry.isDir() || entry.isSymLink())
            continue;
        const QDir folder(entry.filePath());
        if (folder.exists(journalName) || folder.exists(u"extracted"_s) ||
            folder.exists(u"current"_s))
            folders << entry.filePath();
    }
    return folders;
}

// The working folders of one import beside the root (as a rule one), by their journal; one whose
// journal was lost is put back by the check for a stranded library.
QStringList workingFoldersOf(const QString& appRootPath, const QString& clientRestoreId)
{
    QStringList folders;
    for (const QString& folder : staleWorkingFolders(appRootPath)) {
        // Optionals are compared, so a folder whose journal is missing or unreadable yields
        // nullopt and never equals the id.
        if (readIdFile(QDir(folder).filePath(journalName), u"clientRestoreId"_s) == clientRestoreId)
            folders << folder;
    }
    return folders;
}

bool holdsDatabase(const QString& rootPath)
{
    return existsWithoutFollowing(AppStorageLayout(rootPath).databaseFilePath());
}

// Moves the old library from the working folder back to the root; whatever stands at the root
// is not a library (it holds no database) and goes with the working folder.
void putBackOldRoot(const QString& workingFolderPath, const QString& root)
{
    // The non-library at the root is moved to "displaced" first, because renameWithoutReplacing
    // cannot move "current" onto an existing root.
    if (existsWithoutFollowing(root))
        durable_file::renameWithoutReplacing(root,
                                             QDir(workingFolderPath).filePath(u"displaced"_s));
    durable_file::renameWithoutReplacing(currentPath(workingFolderPath), root);
}

} // namespace

QString extractedPath(const QString& workingFolderPath)
{
    return QDir(workingFolderPath).filePath(u"extracted"_s);
}

QString currentPath(const QString& workingFolderPath)
{
    return QDir(workingFolderPath).filePath(u"current"_s);
}

// Example with working folder "/p/.w1": "/p/.w1/extracted/lib/a.jpg" first becomes "lib/a.jpg",
// and any remaining "/p/.w1/current/x" becomes "a temporary folder of the import". The regex takes
// the escaped folder path plus any "/segment" of word characters, dots or dashes.
QString userFacingMessage(const QString& message, const QString& workingFolderPath)
{
    if (workingFolderPath.isEmpty())
        return message;
    QString text = message;
    text.replace(extractedPath(workingFolderPath) + u'/', QString());
    text.replace(
        QRegularExpression(QRegularExpression::escape(workingFolderPath) + uR"((/[\w.-]+)*)"_s),
        u"a temporary folder of the import"_s);
    return text;
}

void writeJournal(const QString& workingFolderPath, const QString& clientRestoreId)
{
    writeIdFile(QDir(workingFolderPath).filePath(journalName), u"clientRestoreId"_s,
                clientRestoreId);
}

void writeSentinel(const QString& importedRootPath, const QString& clientRestoreId)
{
    writeIdFile(QDir(importedRootPath).filePath(sentinelName), u"clientRestoreId"_s,
                clientRestoreId);
}

// Deletes depth-first without following links. Each entry is reported as "deleted-entry" once its
// subtree is gone, and then the folder itself is removed. A failed removal does not stop the walk,
// so part of the tree can remain.
void removeTree(const QString& path, const StepObserver& observe)
{
    QFileInfo info(path);
    // The link test comes first, so a link to a folder is unlinked, not descended into.
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        QFile::remove(path);
        return;
    }
    if (!info.exists())
        return;
    QDirIterator entries(path,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        removeTree(entries.filePath(), observe);
        step(observe, "deleted-entry");
    }
    QDir().rmdir(path);
}

AppDataImportResult swapInImportedLibrary(const PreparedBackupImport& prepared, AppLogger& logger,
                                          const StepObserver& observe)
{
    const QString root = prepared.appRootPath;
    const QString current = currentPath(prepared.workingFolderPath);
    LocalRestoreResetMarkerStore markers{AppStorageLayout(root)};
    // The flags record which renames took place, so the rollback undoes exactly those.
    bool movedAside = false;
    bool movedIn = false;
    try {
        // Once movedIn is set, nothing here is undone. A later failure leaves the new root in
        // place and the marker in its phase, for recoverInterruptedImport to finish at the next
        // start.
        durable_file::renameWithoutReplacing(root, current);
        movedAside = true;
        step(observe, "renamed-aside");
        durable_file::renameWithoutReplacing(prepared.importedRootPath, root);
        movedIn = true;
        step(observe, "renamed-in");
        carryOver(current, root);
        step(observe, "carried-over");
        advanceMarker(markers);
        step(observe, "marker-advanced");
        removeSentinel(root);
        step(observe, "sentinel-removed");
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // Rollback happens only between the two renames. Whatever now stands at the root is
        // deleted and the old library is renamed back from current. Errors here are logged, not
        // thrown, so the first error still reaches the caller.
        if (movedAside && !movedIn) {
            try {
                if (existsWithoutFollowing(root))
                    removeTree(root, observe);
                if (existsWithoutFollowing(current))
                    durable_file::renameWithoutReplacing(current, root);
            } catch (...) {
                logger.error(u"failed to restore local app data after backup import failure"_s,
                             LogCategory::storage, {{u"appRootPath"_s, root}},
                             errorLogValue(std::current_exception()));
            }
        }
        // Before the imported root arrived no import took effect, so the marker is cleared; after
        // that it is kept for recovery.
        if (!movedIn) {
            try {
                markers.clear();
            } catch (const FileSystemError&) {
            }
        }
        logger.error(u"failed to import local app backup archive"_s, LogCategory::storage,
                     {{u"archivePath"_s, prepared.archivePath},
                      {u"appRootPath"_s, root},
                      {u"currentDatabaseWasClosed"_s, u"true"_s}},
                     errorLogValue(error));
        // The saved error is rethrown to sort it by type. Every handled type reaches the caller as
        // AppDataImportException, and FileSystemError messages have the working folder hidden.
        try {
            std::rethrow_exception(error);
        } catch (const AppDataImportException&) {
            throw;
        } catch (const AppStorageException& failure) {
            throw AppDataImportException(failure.message());
        } catch (const FileSystemError& failure) {
            throw AppDataImportException(
                userFacingMessage(failure.message(), prepared.workingFolderPath));
        } catch (const std::exception& failure) {
            throw AppDataImportException(QString::fromUtf8(failure.what()));
        }
    }
    logger.info(u"imported local app backup archive"_s, LogCategory::storage,
                {{u"archivePath"_s, prepared.archivePath}, {u"appRootPath"_s, root}});
    return AppDataImportResult{prepared.archiveFileName};
}

void recoverInterruptedImport(const QString& appRootPath, AppLogger& logger)
{
    const QString root = QDir::cleanPath(appRootPath);
    LocalRestoreResetMarkerStore markers{AppStorageLayout(root)};
    std::optional<RestoreResetMarker> marker;
    // Reading the marker comes first; while it cannot be read, recovery stops here and leaves the
    // working folders and sentinel as they are.
    try {
        marker = markers.read();
    } catch (const std::exception& error) {
        // An unreadable marker is the restore-reset's to report; nothing here can be decided.
        logger.warning(u"restore marker unreadable during import recovery"_s, LogCategory::storage,
                       {{u"appRootPath"_s, root}}, QString::fromUtf8(error.what()));
        return;
    }
    // Only a marker still in importStarted with an id means a swap may have stopped midway.
    if (marker && marker->phase == RestoreResetMarker::importStarted &&
        !marker->clientRestoreId.isEmpty()) {
        const QString id = marker->clientRestoreId;
        const QStringList folders = workingFoldersOf(root, id);
        // The root counts as imported only when its sentinel carries this marker's id; a missing
        // sentinel or one with another id does not match.
        const bool rootIsImported = readIdFile(QDir(root).filePath(sentinelName),
                                               u"clientRestoreId"_s) == std::optional<QString>(id);
        if (rootIsImported) {
            // Each matching working folder that still holds current hands this installation's own
            // names to the new root; carryOver skips names already there.
            for (const QString& folder : folders) {
                if (existsWithoutFollowing(currentPath(folder)))
                    carryOver(currentPath(folder), root);
            }
            advanceMarker(markers);
            logger.info(u"finished an interrupted backup import"_s, LogCategory::storage,
                        {{u"appRootPath"_s, root}});
        } else {
            // Only the first working folder still holding current is put back.
            const auto withOldRoot =
                std::find_if(folders.cbegin(), folders.cend(), [](const QString& folder) {
                    return existsWithoutFollowing(currentPath(folder));
                });
            // Whatever stands at the root now is not a library the import finished making.
            if (withOldRoot != folders.cend())
                putBackOldRoot(*withOldRoot, root);
            markers.clear();
            logger.info(u"rolled back an interrupted backup import"_s, LogCategory::storage,
                        {{u"appRootPath"_s, root},
                         {u"oldLibraryPutBack"_s, withOldRoot != folders.cend()}});
        }
    }
    // No import is pending from here on, whatever the marker says: a working folder still
    // holding a library while the root holds none is the only copy of the library, never a
    // leftover.
    for (const QString& folder : staleWorkingFolders(root)) {
        if (holdsStrandedLibrary(folder, root)) {
            putBackOldRoot(folder, root);
            logger.warning(u"put back a library left in a backup import working folder"_s,
                           LogCategory::storage,
                           {{u"appRootPath"_s, root}, {u"workingFolderPath"_s, folder}});
            break;
        }
    }
    // With the library root in place, a sentinel and the working folders beside it are
    // leftovers of an import that was finished or undone.
    if (!QFileInfo(root).isDir())
        return;
    removeSentinel(root);
    for (const QString& folder : staleWorkingFolders(root))
        removeTree(folder);
}

bool holdsStrandedLibrary(const QString& workingFolderPath, const QString& appRootPath)
{
    // True when current holds a database entry and the root has none, e.g. a swap killed after the
    // root was moved aside but before the import was renamed in.
    return holdsDatabase(currentPath(workingFolderPath)) && !holdsDatabase(appRootPath);
}

bool removeWorkingFolder(const QString& workingFolderPath, const QString& appRootPath,
                         const StepObserver& observe)
{
    // Keeps a working folder that holds the only copy of the library; false tells the caller
    // nothing was removed.
    if (holdsStrandedLibrary(workingFolderPath, appRootPath))
        return false;
    removeTree(workingFolderPath, observe);
    return true;
}

} // namespace vellora::backup_import
