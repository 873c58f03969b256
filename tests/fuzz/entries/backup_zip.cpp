#include "fuzz_entries.h"
#include "fuzz_input.h"

#include "core/utils/clock.h"
#include "infrastructure/storage/backup_archive_extraction.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace vellora::fuzz {

namespace {

// Free space beyond the reserve: what the archive may declare, and so the most it may write.
constexpr qint64 spareBytes = 16LL * 1024 * 1024;

// The bytes under `folder`, links not followed; fails on anything but files and folders.
qint64 bytesUnder(const QString& folder)
{
    qint64 total = 0;
    QDirIterator files(folder,
                       QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo info(files.next());
        require(!info.isSymLink(), "the extraction made a link", info.filePath());
        if (info.isFile())
            total += info.size();
    }
    return total;
}

} // namespace

void backupZip(QByteArrayView bytes)
{
    static const QTemporaryDir folder;
    static const SystemClock clock;
    const QString archive = folder.filePath(u"backup.zip"_s);
    const QString work = folder.filePath(u"work"_s);
    const QString extracted = QDir(work).filePath(u"extracted"_s);
    {
        QFile file(archive);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the archive");
        file.write(bytes.data(), bytes.size());
    }
    QDir(work).removeRecursively();
    QDir().mkpath(extracted);

    try {
        (void)extractBackupArchive(archive, extracted, backupImportFreeSpaceReserve + spareBytes,
                                   clock);
    } catch (const std::exception&) {
        // The import fails with whatever stopped it (its own errors, libzip's, SQLite's), logs
        // it and shows its message; only what happened on disk matters here.
    }

    // Nothing lands beside the folder it was given, and no more than the free space allowed.
    const QStringList beside =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    require(beside == QStringList({u"backup.zip"_s, u"work"_s}), "the extraction left its folder",
            beside.join(u", "_s));
    require(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) ==
                QStringList{u"extracted"_s},
            "the extraction left its folder");
    // The library's own files (the database's journal, the folders it makes) come on top of
    // what the archive declared; a megabyte is far more than they take.
    require(bytesUnder(extracted) <= spareBytes + 1024 * 1024,
            "the extraction wrote more than the archive declared");
    QDir(work).removeRecursively();
}

} // namespace vellora::fuzz
