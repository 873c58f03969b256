#pragma once

#include <QString>

#include <functional>
#include <string_view>

namespace vellora {

class AppLogger;

// A backup archive checked, extracted and prepared beside the library root, with the
// restore-reset marker written (phase IMPORT_STARTED): all that is left is the swap, which
// runs while nothing of the library is open.
struct PreparedBackupImport
{
    QString archivePath;
    QString archiveFileName;
    QString appRootPath;
    // ".vellora_restore_<time>" beside the root: import.json, `extracted`, later `current`.
    QString workingFolderPath;
    // The extracted top folder, holding the sentinel file.
    QString importedRootPath;
    QString clientRestoreId;
};

struct AppDataImportResult
{
    QString archiveFileName;
};

namespace backup_import {

// Called at each step boundary with the step's name (tests of interrupted imports).
using StepObserver = std::function<void(std::string_view step)>;

inline const QString workingFolderPrefix = QStringLiteral(".vellora_restore_");
// In the working folder: the client restore id of the import that made it.
inline const QString journalName = QStringLiteral("import.json");
// In an imported root until the swap has finished: the client restore id.
inline const QString sentinelName = QStringLiteral(".vellora_import_in_progress");

QString extractedPath(const QString& workingFolderPath);
QString currentPath(const QString& workingFolderPath);

// A file-system message fit for the user: paths in the extracted archive by the entries' own
// names, and other paths in the hidden working folder as "a temporary folder of the import".
QString userFacingMessage(const QString& message, const QString& workingFolderPath);

// Writes the journal (durably) into the working folder.
void writeJournal(const QString& workingFolderPath, const QString& clientRestoreId);
// Writes the sentinel (durably) into the imported root.
void writeSentinel(const QString& importedRootPath, const QString& clientRestoreId);

// Moves the library root aside into the working folder's `current`, puts the imported root in
// its place, moves this installation's own files (preferences, logs, safety backups, ...) from
// the old root into the new one, advances the marker to LOCAL_REPLACED_BACKEND_RESET_REQUIRED
// and removes the sentinel. The working folder stays for the caller to delete (through
// removeWorkingFolder). When the second rename fails, the old root is put back and the marker
// cleared. Every failure is reported as
// AppDataImportException.
AppDataImportResult swapInImportedLibrary(const PreparedBackupImport& prepared, AppLogger& logger,
                                          const StepObserver& observe = {});

// Deletes a folder with everything in it without following links; errors are ignored.
void removeTree(const QString& path, const StepObserver& observe = {});

// Whether the working folder's `current` holds a library (a database) while the root holds
// none: then it is the only copy of the library, never a leftover.
bool holdsStrandedLibrary(const QString& workingFolderPath, const QString& appRootPath);

// Deletes the working folder after a swap, unless it holds a stranded library (a put-back that
// failed), which the next start puts back. Whether it was deleted.
bool removeWorkingFolder(const QString& workingFolderPath, const QString& appRootPath,
                         const StepObserver& observe = {});

// Finishes or undoes an import that the program stopped in the middle of, before anything
// creates or opens the library root: with the marker in IMPORT_STARTED, a root holding the
// import's sentinel is finished, else the old root is put back from the working folder, else
// the marker is cleared. Then, with the root in place, a leftover sentinel and the working
// folders of finished or abandoned imports are deleted; a working folder holding a stranded
// library is put back at the root first. Safe to run again at any point.
void recoverInterruptedImport(const QString& appRootPath, AppLogger& logger);

} // namespace backup_import
} // namespace vellora
