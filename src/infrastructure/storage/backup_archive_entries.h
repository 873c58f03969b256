#pragma once

#include "infrastructure/storage/zip_archive.h"

#include <QString>

#include <vector>

namespace vellora {

// What the import of a backup archive extracts, decided from the archive's directory alone.
struct BackupArchiveExtractionPlan
{
    struct Item
    {
        qint64 index = 0;
        // "/"-separated, beginning with the top folder; never holds "." or ".." segments.
        QString relativePath;
        bool isDirectory = false;
        quint64 declaredSize = 0;
    };

    // The one top folder: the library root to be.
    QString topFolder;
    // In archive order; this installation's own names directly below the top folder are left
    // out (they come from the live library instead).
    std::vector<Item> items;
    // The sum of the declared sizes of the items.
    quint64 declaredBytes = 0;
};

// "The selected backup ZIP is too large for the free disk space."
QString backupTooLargeMessage();

// Checks the entry names and kinds of a backup archive and plans its extraction. Throws
// AppStorageException with the message the user reads for an empty archive, a link, a name
// that is absolute, has a drive prefix, a "." or ".." segment or no segment at all, two entries
// on one target, more or fewer than one top folder, no "data.sqlite" in it, the live
// "-wal"/"-shm" files beside it, or declared sizes whose sum does not fit 64 bits.
BackupArchiveExtractionPlan
planBackupArchiveExtraction(const std::vector<ZipArchiveReader::Entry>& entries);

} // namespace vellora
