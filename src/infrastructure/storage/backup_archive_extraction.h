#pragma once

#include "infrastructure/storage/backup_import_swap.h"

#include <QString>

namespace vellora {

class Clock;

// Checks a backup archive, extracts it into the empty folder `extractedFolder` and prepares its
// database: the entries are planned from the archive's directory before anything is written
// (planBackupArchiveExtraction), their declared sizes must leave `freeSpaceReserve` of
// `bytesAvailable` free, every file is created new inside the folder and bounded by its declared
// size, and the database must pass imported_database::check before it is opened once as the
// library. Returns the extracted top folder. Throws AppStorageException with the message the
// user reads, ZipArchiveError for an archive libzip cannot read and FileSystemError.
QString extractBackupArchive(const QString& archivePath, const QString& extractedFolder,
                             qint64 bytesAvailable, const Clock& clock,
                             const backup_import::StepObserver& observe = {});

// Room an import leaves free on the volume of the library.
inline constexpr qint64 backupImportFreeSpaceReserve = 256LL * 1024 * 1024;

} // namespace vellora
