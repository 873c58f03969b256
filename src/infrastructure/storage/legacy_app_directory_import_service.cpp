/*
 * Applies a staged library folder to the live library in the application-support folder. It also
 * recovers from an import that was interrupted part way. applyPendingImportIfPresent runs these
 * steps in order: it recovers from an earlier interrupted run, checks the staged database, moves
 * the live artifacts into a backup layout, writes a marker, runs the copier, commits by renaming
 * the staging folder, and then removes the backup. Each pair of layouts is matched by position in
 * their managedArtifactPaths lists, so entry i of one library always goes to entry i of the other.
 * The file-system helpers turn every failed Qt call into an AppStorageException.
 */
#include "infrastructure/storage/legacy_app_directory_import_service.h"

#include "core/logging/app_logger.h"
#include "infrastructure/database/app_database_connection.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/storage/app_storage_exception.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Tables present since the first schema: a folder without them is not a library.
const QStringList& legacyImportRequiredTables()
{
    // A built staged database is rejected by stagedDatabaseProblem unless it holds every one of
    // these tables. The list is built once, on first call.
    static const QStringList tables{u"projects"_s,        u"conversations"_s, u"dialogs"_s,
                                    u"dialog_versions"_s, u"tags"_s,          u"dialog_tags"_s,
                                    u"snippets"_s,        u"attachments"_s};
    return tables;
}

// Used only to format paths in error messages.
QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// mkpath also succeeds when the folder already exists, so only a real failure throws.
void ensureParentFolder(const QString& path)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        throw AppStorageException(u"Could not create the folder %1."_s.arg(shownPath(parent)));
}

bool pathExists(const QString& path)
{
    // A dangling link still occupies its name.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

void removeEntry(const QString& path)
{
    const QFileInfo info(path);
    // A link to a folder is removed as a file, so the folder it points to is never walked or
    // emptied.
    const bool removed =
        info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
    if (!removed)
        throw AppStorageException(u"Could not delete %1."_s.arg(shownPath(path)));
}

// The target is freed first because QDir::rename fails when the new name is already taken.
void moveEntry(const QString& from, const QString& to)
{
    ensureParentFolder(to);
    if (pathExists(to))
        removeEntry(to);
    if (!QDir().rename(from, to))
        throw AppStorageException(
            u"Could not move %1 to %2."_s.arg(shownPath(from), shownPath(to)));
}

void copyFileTo(const QString& from, const QString& to)
{
    ensureParentFolder(to);
    // QFile::copy does not overwrite, so this throws if the target already exists.
    if (!QFile::copy(from, to))
        throw AppStorageException(
            u"Could not copy %1 to %2."_s.arg(shownPath(from), shownPath(to)));
}

// Links are neither followed nor recreated. Entries that are neither a folder nor a file are
// skipped. For example, with from "/a/lib", the entry "/a/lib/x/y.png" is copied to
// "<to>/x/y.png".
void copyFolderTo(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        throw AppStorageException(u"Could not create the folder %1."_s.arg(shownPath(to)));
    const QDir source(from);
    QDirIterator entries(from,
                         QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        if (entry.isSymLink())
            continue;
        const QString target = QDir(to).filePath(source.relativeFilePath(entry.filePath()));
        if (entry.isDir()) {
            if (!QDir().mkpath(target))
                throw AppStorageException(
                    u"Could not create the folder %1."_s.arg(shownPath(target)));
        } else if (entry.isFile()) {
            copyFileTo(entry.filePath(), target);
        }
    }
}

// Moves the artifacts that exist from one library to the other, in order. On failure the ones
// already moved go back (nothing at their origin is deleted first) before the error propagates.
void moveArtifacts(const AppStorageLayout& from, const AppStorageLayout& to)
{
    const QStringList sources = from.managedArtifactPaths();
    const QStringList targets = to.managedArtifactPaths();
    // When index k throws, moved equals k, so only entries 0 to k-1 are moved back. The failing
    // entry k is left as it is.
    qsizetype moved = 0;
    try {
        for (; moved < sources.size(); ++moved)
            if (pathExists(sources.at(moved)))
                moveEntry(sources.at(moved), targets.at(moved));
    } catch (...) {
        // An entry is put back only when it sits at the target and its origin is free. The rename
        // result is ignored so that the original exception is the one rethrown.
        for (qsizetype i = 0; i < moved; ++i)
            if (pathExists(targets.at(i)) && !pathExists(sources.at(i)))
                QDir().rename(targets.at(i), sources.at(i));
        throw;
    }
}

// Stops at the first failure and leaves the remaining entries in the backup, where the next start
// finds them.
void moveArtifactsBackWithoutRollback(const AppStorageLayout& from, const AppStorageLayout& to)
{
    const QStringList sources = from.managedArtifactPaths();
    const QStringList targets = to.managedArtifactPaths();
    for (qsizetype i = 0; i < sources.size(); ++i)
        if (pathExists(sources.at(i)))
            moveEntry(sources.at(i), targets.at(i));
}

bool holdsAnyArtifact(const AppStorageLayout& layout)
{
    const QStringList paths = layout.managedArtifactPaths();
    return std::any_of(paths.begin(), paths.end(), pathExists);
}

// True when some index i exists in both layouts. For example, both roots holding their database
// file would give true.
bool sharesAnArtifact(const AppStorageLayout& first, const AppStorageLayout& second)
{
    const QStringList firstPaths = first.managedArtifactPaths();
    const QStringList secondPaths = second.managedArtifactPaths();
    for (qsizetype i = 0; i < firstPaths.size(); ++i)
        if (pathExists(firstPaths.at(i)) && pathExists(secondPaths.at(i)))
            return true;
    return false;
}

// Sizes are compared first. The contents are then compared in 1 MiB blocks, so two 3 MiB files
// take three reads each. An empty read before the end counts as a mismatch.
bool haveSameContents(const QString& firstPath, const QString& secondPath)
{
    QFile first(firstPath);
    QFile second(secondPath);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) ||
        first.size() != second.size())
        return false;
    constexpr qint64 blockSize = 1 << 20;
    while (!first.atEnd()) {
        const QByteArray block = first.read(blockSize);
        if (block.isEmpty() || block != second.read(blockSize))
            return false;
    }
    return true;
}

// Throws at the first entry that cannot be deleted and leaves the rest in place.
void deleteArtifacts(const AppStorageLayout& layout)
{
    for (const QString& path : layout.managedArtifactPaths())
        if (pathExists(path))
            removeEntry(path);
}

// A backup that still holds an artifact holds part of the live library: it stays for the next
// start to put back.
void removeBackupIfEmptied(const AppStorageLayout& backup)
{
    for (const QString& path : backup.managedArtifactPaths())
        if (pathExists(path))
            return;
    // This also deletes the copy-started marker. The result of the recursive removal is ignored.
    QDir(backup.appRootPath()).removeRecursively();
}

// A path that is missing or is not a folder is left alone.
void removeFolderIfPresent(const QString& path)
{
    if (QFileInfo(path).isDir() && !QDir(path).removeRecursively())
        throw AppStorageException(u"Could not delete %1."_s.arg(shownPath(path)));
}

void removeFileIfPresent(const QString& path)
{
    if (pathExists(path))
        removeEntry(path);
}

// Creates or truncates the file. It is closed when the QFile goes out of scope.
void createEmptyFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppStorageException(u"Could not write %1."_s.arg(shownPath(path)));
}

} // namespace

// An empty copier is replaced by copyManagedArtifacts. The live layout is rooted at the support
// folder itself.
LegacyAppDirectoryImportService::LegacyAppDirectoryImportService(
    const QString& applicationSupportPath, LibraryCopier copier)
    : m_applicationSupportPath(applicationSupportPath)
    , m_liveLayout(applicationSupportPath)
    , m_copier(copier ? std::move(copier) : LibraryCopier(&copyManagedArtifacts))
{}

void LegacyAppDirectoryImportService::copyManagedArtifacts(const AppStorageLayout& from,
                                                           const AppStorageLayout& to)
{
    const QStringList sources = from.managedArtifactPaths();
    const QStringList targets = to.managedArtifactPaths();
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const QFileInfo source(sources.at(i));
        // A missing artifact is skipped. Anything that reports as a folder is copied by
        // copyFolderTo, and everything else is copied as one file.
        if (!source.exists())
            continue;
        if (source.isDir())
            copyFolderTo(source.filePath(), targets.at(i));
        else
            copyFileTo(source.filePath(), targets.at(i));
    }
}

QString LegacyAppDirectoryImportService::stagingDirectoryPath() const
{
    return QDir(m_applicationSupportPath).filePath(u".vellora_legacy_import"_s);
}

QString LegacyAppDirectoryImportService::stagedLibraryPath() const
{
    return QDir(stagingDirectoryPath()).filePath(u"library"_s);
}

QString LegacyAppDirectoryImportService::backupDirectoryPath() const
{
    return QDir(m_applicationSupportPath).filePath(u".vellora_legacy_import_backup"_s);
}

QString LegacyAppDirectoryImportService::appliedDirectoryPath() const
{
    return QDir(m_applicationSupportPath).filePath(u".vellora_legacy_import_applied"_s);
}

// Written into the backup once the live library is wholly moved aside: from then on, whatever
// the root holds came from the staged library.
QString LegacyAppDirectoryImportService::copyStartedMarkerPath() const
{
    // Kept inside the backup folder, so any removal of the backup also removes the marker.
    return QDir(backupDirectoryPath()).filePath(u".copy_started"_s);
}

bool LegacyAppDirectoryImportService::applyPendingImportIfPresent() const
{
    // Every staging, backup and applied path lies under this folder.
    if (!QDir().mkpath(m_applicationSupportPath))
        throw AppStorageException(
            u"Could not create the folder %1."_s.arg(shownPath(m_applicationSupportPath)));

    // False means a backup must be kept, so nothing new is applied until a later start.
    if (!recoverInterruptedImport())
        return false;

    if (!QFileInfo(stagingDirectoryPath()).isDir())
        return false;
    const AppStorageLayout staged(stagedLibraryPath());
    // A staging folder with no database is discarded rather than retried.
    if (!QFileInfo(staged.databaseFilePath()).isFile()) {
        removeFolderIfPresent(stagingDirectoryPath());
        return false;
    }
    // Nothing has been moved yet at this point, and the staging folder stays in place.
    if (const auto problem = stagedDatabaseProblem(staged.databaseFilePath())) {
        AppLogger::instance().warning(u"staged library import skipped"_s, LogCategory::storage,
                                      {{u"stagedLibrary"_s, stagedLibraryPath()}}, *problem);
        return false;
    }

    const AppStorageLayout backup(backupDirectoryPath());
    // Recovery has already removed any backup it accepted, so this clears only a folder left
    // without artifacts.
    removeFolderIfPresent(backupDirectoryPath());
    if (!QDir().mkpath(backupDirectoryPath()))
        throw AppStorageException(
            u"Could not create the folder %1."_s.arg(shownPath(backupDirectoryPath())));

    try {
        // If the move fails, the rolled-back backup folder is removed only when it is empty.
        // Otherwise it stays for recovery.
        moveArtifacts(m_liveLayout, backup);
    } catch (...) {
        removeBackupIfEmptied(backup);
        throw;
    }

    try {
        // Written before any copy starts, so a crash during the copy is recognised as a half copy
        // at the next start.
        createEmptyFile(copyStartedMarkerPath());
        m_copier(staged, m_liveLayout);
        // The commit point: once the applied folder exists, recovery only cleans up.
        if (!QDir().rename(stagingDirectoryPath(), appliedDirectoryPath()))
            throw AppStorageException(u"Could not move %1 to %2."_s.arg(
                shownPath(stagingDirectoryPath()), shownPath(appliedDirectoryPath())));
    } catch (...) {
        // If this deletion throws, both the marker and the backup stay, so the next start still
        // deletes the root's copies before restoring.
        deleteArtifacts(m_liveLayout);
        // Gone before anything moves back, so that a crash from here on does not take the
        // originals put back for copies.
        removeFileIfPresent(copyStartedMarkerPath());
        moveArtifactsBackWithoutRollback(backup, m_liveLayout);
        removeBackupIfEmptied(backup);
        throw;
    }

    // A crash between these two removals leaves the applied folder, which recoverInterruptedImport
    // finishes.
    removeFolderIfPresent(backupDirectoryPath());
    removeFolderIfPresent(appliedDirectoryPath());
    return true;
}

bool LegacyAppDirectoryImportService::recoverInterruptedImport() const
{
    // The import was committed, so only its leftovers are removed.
    if (QFileInfo(appliedDirectoryPath()).isDir()) {
        removeFolderIfPresent(backupDirectoryPath());
        removeFolderIfPresent(appliedDirectoryPath());
        return true;
    }
    // No backup means no import was in progress.
    if (!QFileInfo(backupDirectoryPath()).isDir())
        return true;

    const AppStorageLayout backup(backupDirectoryPath());
    // The root's artifacts are staged copies, so they are deleted before the originals come back.
    if (rootHoldsOnlyStagedCopies(backup)) {
        deleteArtifacts(m_liveLayout);
        removeFileIfPresent(copyStartedMarkerPath());
    } else if (pathExists(m_liveLayout.databaseFilePath()) &&
               sharesAnArtifact(backup, m_liveLayout)) {
        AppLogger::instance().warning(
            u"staged library import waits: a backup of an earlier import is kept beside the library"_s,
            LogCategory::storage, {{u"backup"_s, backupDirectoryPath()}});
        return false;
    }
    if (holdsAnyArtifact(backup))
        AppLogger::instance().warning(
            u"restoring the library moved aside by an interrupted import"_s, LogCategory::storage,
            {{u"backup"_s, backupDirectoryPath()}});
    // If this throws, the backup stays for the next start.
    moveArtifactsBackWithoutRollback(backup, m_liveLayout);
    removeFolderIfPresent(backupDirectoryPath());
    return true;
}

bool LegacyAppDirectoryImportService::rootHoldsOnlyStagedCopies(
    const AppStorageLayout& backup) const
{
    if (pathExists(copyStartedMarkerPath()))
        return true;
    // Earlier builds left no marker; a database that is a copy of the staged one tells as much.
    const AppStorageLayout staged(stagedLibraryPath());
    // Used when the marker is missing: the backup must hold the original database, and the live
    // database must match the staged one byte for byte. A missing live database fails the
    // comparison.
    return QFileInfo(backup.databaseFilePath()).isFile() &&
           QFileInfo(staged.databaseFilePath()).isFile() &&
           haveSameContents(m_liveLayout.databaseFilePath(), staged.databaseFilePath());
}

std::optional<QString>
LegacyAppDirectoryImportService::stagedDatabaseProblem(const QString& databasePath)
{
    try {
        // Older versions wrote the file encrypted; the live open converts such files, so the
        // staged one is converted the same way before it can be checked.
        prepareAppDatabaseFile(databasePath);
        // createIfMissing is false, so a missing file raises an exception instead of creating a
        // new database.
        sql::Connection connection(databasePath, sql::ConnectionOptions{.createIfMissing = false});
        // quick_check returns a single row "ok" when it finds nothing wrong; otherwise it returns
        // one row for each problem it finds.
        const auto verdicts = connection.select(
            u"PRAGMA quick_check"_s, [](const sql::Statement& row) { return row.text(0); });
        if (verdicts.size() != 1 || verdicts.front() != u"ok")
            return u"the staged database failed its integrity check"_s;
        const auto tables =
            connection.select(u"SELECT name FROM sqlite_schema WHERE type = 'table'"_s,
                              [](const sql::Statement& row) { return row.text(0); });
        for (const QString& required : legacyImportRequiredTables())
            if (std::find(tables.begin(), tables.end(), required) == tables.end())
                return u"the staged database has no table "_s + required;
        return std::nullopt;
    } catch (const std::exception& error) {
        return u"the staged database could not be opened: "_s + QString::fromUtf8(error.what());
    }
}

} // namespace vellora
