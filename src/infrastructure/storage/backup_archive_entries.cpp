#include "infrastructure/storage/backup_archive_entries.h"

#include "infrastructure/storage/app_storage_exception.h"
#include "infrastructure/storage/backup_archive_layout.h"

#include <QSet>

#include <limits>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

[[noreturn]] void invalidLayout()
{
    throw AppStorageException(u"The selected backup ZIP has an invalid file layout."_s);
}

bool hasDrivePrefix(const QString& name)
{
    return name.size() >= 3 && name[0].isLetter() && name[0].unicode() < 128 && name[1] == u':' &&
           name[2] == u'/';
}

// The entry's segments. Extraction must never resolve a segment: the checks below read the
// name as written, so "." and ".." are refused rather than resolved.
QStringList segmentsOf(const QString& rawName)
{
    QString name = rawName;
    name.replace(u'\\', u'/');
    name = name.trimmed();
    if (name.isEmpty() || name.startsWith(u'/') || hasDrivePrefix(name))
        invalidLayout();
    const QStringList segments = name.split(u'/', Qt::SkipEmptyParts);
    if (segments.isEmpty())
        invalidLayout();
    for (const QString& segment : segments) {
        if (segment == u"."_s || segment == u".."_s)
            invalidLayout();
    }
    return segments;
}

// Names directly below the top folder that the live installation keeps for itself. The
// database snapshot is the one left-out name that an archive must carry.
bool isPerInstallationName(const QString& name)
{
    return name != backup_archive::snapshotName && backup_archive::isLeftOutRootName(name);
}

} // namespace

QString backupTooLargeMessage()
{
    return u"The selected backup ZIP is too large for the free disk space."_s;
}

BackupArchiveExtractionPlan
planBackupArchiveExtraction(const std::vector<ZipArchiveReader::Entry>& entries)
{
    if (entries.empty())
        throw AppStorageException(u"The selected backup ZIP is empty."_s);
    BackupArchiveExtractionPlan plan;
    QSet<QString> topFolders;
    QSet<QString> targets;
    bool hasDatabase = false;
    bool hasLiveWriteAheadFiles = false;
    for (qint64 index = 0; index < static_cast<qint64>(entries.size()); ++index) {
        const ZipArchiveReader::Entry& entry = entries[static_cast<size_t>(index)];
        if (entry.isSymbolicLink())
            throw AppStorageException(
                u"The selected backup ZIP contains unsupported symbolic links."_s);
        const QStringList segments = segmentsOf(entry.name);
        const QString relativePath = segments.join(u'/');
        if (targets.contains(relativePath))
            invalidLayout();
        targets.insert(relativePath);
        topFolders.insert(segments.first());
        if (segments.size() == 2) {
            if (segments[1] == backup_archive::snapshotName)
                hasDatabase = true;
            else if (segments[1] == u"data.sqlite-wal"_s || segments[1] == u"data.sqlite-shm"_s)
                hasLiveWriteAheadFiles = true;
        }
        if (segments.size() >= 2 && isPerInstallationName(segments[1]))
            continue;
        // Archivers on Windows end folder names with a backslash too.
        const bool isDirectory = QString(entry.name).replace(u'\\', u'/').trimmed().endsWith(u'/');
        plan.items.push_back({index, relativePath, isDirectory, entry.size});
        // Declared sizes are the archive's word: a sum that wraps would pass any free space.
        if (entry.size > std::numeric_limits<quint64>::max() - plan.declaredBytes)
            throw AppStorageException(backupTooLargeMessage());
        plan.declaredBytes += entry.size;
    }
    if (topFolders.size() != 1)
        throw AppStorageException(
            u"The selected backup ZIP must contain one Vellora app directory."_s);
    if (!hasDatabase)
        throw AppStorageException(u"The selected backup ZIP is missing data.sqlite."_s);
    if (hasLiveWriteAheadFiles)
        throw AppStorageException(
            u"The selected backup ZIP contains live SQLite WAL files and cannot be imported safely."_s);
    plan.topFolder = *topFolders.cbegin();
    return plan;
}

} // namespace vellora
