// A backup export of a large library (the generated 10,000-task library and an attachments
// folder of about 1 GB: files of 16 KiB to 8 MiB, half compressible text, half random bytes,
// all from a fixed seed) through AppDataBackupService, beside `zip -r -q -6` of the same tree in
// the same run; then the import of that archive up to the swap (checks, extraction, the
// database's checks and preparation, the archive's digest and the marker) through
// AppDataImportService, beside `unzip -q` of the same archive. Runs alternate, three of each;
// the ratios of the best times are printed with their goals. Prints the archive sizes too.
//
// Usage: backup_archive_bench [<megabytes of attachments>]   (default 1024)

#include "library_generator.h"

#include "application/services/app_data_backup_service.h"
#include "application/services/app_data_import_service.h"
#include "application/services/sync_database_worker.h"
#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
#include "infrastructure/database/app_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

using namespace Qt::StringLiterals;
using namespace vellora;

namespace {

// Highest allowed ratio of the best export time to the best zip time.
constexpr double goal = 1.25;
// Highest allowed ratio of the best import time (up to the swap) to the best unzip time.
constexpr double importGoal = 1.5;
// Rounds for the export and zip pair, and again for the import and unzip pair.
constexpr int rounds = 3;

// Attachment files of 16 KiB to 8 MiB until `totalBytes`: even ones word-like text, odd ones
// random bytes.
void writeAttachments(const QString& folder, qint64 totalBytes)
{
    // A fixed seed, so file sizes, words and random bytes are the same on every run.
    std::mt19937_64 random(20'261'215);
    // File sizes are drawn from 16 KiB to 8 MiB, both ends included.
    std::uniform_int_distribution<qint64> size(16 * 1024, 8 * 1024 * 1024);
    const char* words[] = {"parser ", "token ",  "stream ", "layout ", "prompt ",
                           "cache ",  "vector ", "module ", "buffer ", "signal "};
    qint64 written = 0;
    for (int index = 0; written < totalBytes; ++index) {
        // The last file is cut to the remaining budget, so the total is exactly totalBytes. For
        // example, with 100 KiB left and 3 MiB drawn, it writes 100 KiB.
        const qint64 bytes = std::min(size(random), totalBytes - written);
        QByteArray data;
        data.reserve(bytes);
        if (index % 2 == 0) {
            // Words are appended until the text reaches at least the size; truncate then cuts the
            // last word to hit it exactly.
            while (data.size() < bytes)
                data.append(words[random() % std::size(words)]);
            data.truncate(bytes);
        } else {
            data.resize(bytes);
            for (qint64 at = 0; at + 8 <= bytes; at += 8) {
                const std::uint64_t value = random();
                std::memcpy(data.data() + at, &value, 8);
            }
        }
        // The file's index modulo 64, as two hex digits, spreads the files over 64 subfolders. For
        // example, index 75 gives 75 % 64 = 11, that is "0b", and the file "0b/file_75.bin".
        const QString bucket = u"%1"_s.arg(index % 64, 2, 16, QChar(u'0'));
        QDir(folder).mkpath(bucket);
        QFile file(QDir(folder).filePath(bucket + u"/file_%1.bin"_s.arg(index)));
        // A failed open or a short write ends the run, since the timings would describe a smaller
        // tree.
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            qFatal("could not write the attachments");
        written += bytes;
    }
}

// Waits for a future while letting this thread's events run, at most 10 ms per pass, then returns
// the future's result.
template<typename T>
T await(const QFuture<T>& future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return QFuture<T>(future).result();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;

    QTemporaryDir dir;
    const QString root = dir.filePath(u"Vellora"_s);
    // The thumbnails folder exists but stays empty, so both archivers see it.
    QDir().mkpath(root + u"/thumbnails"_s);
    std::printf("generating %lld MB of attachments and the library...\n",
                static_cast<long long>(megabytes));
    writeAttachments(root + u"/attachments"_s, megabytes * 1024 * 1024);
    SystemClock clock;
    AppDatabase database(QDir(root).filePath(u"data.sqlite"_s), clock);
    database.waitForOpen();
    // The generated library fills data.sqlite beside the attachments. It is checkpointed before
    // the rounds, so both the export and zip start from the same files on disk.
    bench::generateLibrary(database);
    database.checkpoint();

    // The backups run their database work through this worker. It is stopped once the last archive
    // exists, since the imports do not use it.
    SyncDatabaseWorker worker(database, clock);
    // A logger with no sink and a callback that ignores its text.
    AppLogger logger([] { return nullptr; }, [](const QString&) {});
    PlatformDirectories directories;
    // The backup's scratch files go under the temporary directory and are removed with it.
    directories.temporary = dir.filePath(u"tmp"_s);
    QDir().mkpath(*directories.temporary);
    AppDataBackupService backups(worker, AppStorageLayout(root), nullptr, directories, clock,
                                 logger, {});

    qint64 bestExport = std::numeric_limits<qint64>::max();
    qint64 bestZip = std::numeric_limits<qint64>::max();
    qint64 exportSize = 0;
    qint64 zipSize = 0;
    // Export and zip alternate within each round, so changing load on the machine affects both
    // alike.
    for (int round = 0; round < rounds; ++round) {
        const QString exportFolder = dir.filePath(u"export%1"_s.arg(round));
        QDir().mkpath(exportFolder);
        QElapsedTimer timer;
        timer.start();
        const AppDataBackupResult result = await(backups.createBackupInDirectory(exportFolder));
        bestExport = std::min(bestExport, timer.elapsed());
        // Only the last round's archive size is kept for the final line. Each archive is deleted
        // at once so archives do not pile up on disk.
        exportSize = QFileInfo(result.archivePath).size();
        QFile::remove(result.archivePath);

        const QString zipPath = dir.filePath(u"baseline%1.zip"_s.arg(round));
        QProcess zip;
        // Run from the parent folder, zip stores every path under "Vellora/", like the tree the
        // export reads.
        zip.setWorkingDirectory(dir.path());
        timer.restart();
        zip.start(u"zip"_s, {u"-r"_s, u"-q"_s, u"-6"_s, zipPath, u"Vellora"_s});
        if (!zip.waitForFinished(-1) || zip.exitCode() != 0)
            qFatal("zip failed");
        bestZip = std::min(bestZip, timer.elapsed());
        zipSize = QFileInfo(zipPath).size();
        QFile::remove(zipPath);
        // The times printed are the best so far, not this round's own.
        std::printf("round %d: export %lld ms, zip -r -q -6 %lld ms\n", round + 1,
                    static_cast<long long>(bestExport), static_cast<long long>(bestZip));
    }
    // One archive of the library for the imports.
    const QString archiveFolder = dir.filePath(u"archive"_s);
    QDir().mkpath(archiveFolder);
    // One more archive, kept for all import rounds.
    const QString archive = await(backups.createBackupInDirectory(archiveFolder)).archivePath;
    worker.stop();

    IdGenerator ids;
    qint64 bestImport = std::numeric_limits<qint64>::max();
    qint64 bestUnzip = std::numeric_limits<qint64>::max();
    for (int round = 0; round < rounds; ++round) {
        // A small live library that the import would replace.
        const QString target = dir.filePath(u"target%1/Vellora"_s.arg(round));
        QDir().mkpath(target);
        {
            AppDatabase live(QDir(target).filePath(u"data.sqlite"_s), clock);
            live.waitForOpen();
        }
        // Set by the handover callback when the import reaches the swap. If it is still empty
        // after the future finishes, the import stopped short.
        std::optional<PreparedBackupImport> prepared;
        AppDataImportService importer(
            AppStorageLayout(target), PlatformDirectories{},
            AppDataImportService::Dependencies{nullptr,
                                               nullptr,
                                               clock,
                                               ids,
                                               logger,
                                               {},
                                               [&prepared](const PreparedBackupImport& ready) {
                                                   prepared = ready;
                                               }},
            {});
        QElapsedTimer timer;
        timer.start();
        // Timing ends when the future finishes, that is at the handover before the swap. The swap
        // itself is not timed.
        const QFuture<void> handedOver = importer.importBackupArchive(archive);
        while (!handedOver.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QFuture<void>(handedOver).waitForFinished(); // rethrows a failure
        bestImport = std::min(bestImport, timer.elapsed());
        if (!prepared)
            qFatal("the import was not handed over");
        // The working folder the import prepared holds the extracted library. It is removed so
        // disk use does not grow from round to round.
        QDir(prepared->workingFolderPath).removeRecursively();

        const QString unzipFolder = dir.filePath(u"unzip%1"_s.arg(round));
        QProcess unzip;
        timer.restart();
        // unzip creates its target folder itself, so no mkpath is needed first.
        unzip.start(u"unzip"_s, {u"-q"_s, archive, u"-d"_s, unzipFolder});
        if (!unzip.waitForFinished(-1) || unzip.exitCode() != 0)
            qFatal("unzip failed");
        bestUnzip = std::min(bestUnzip, timer.elapsed());
        QDir(unzipFolder).removeRecursively();
        std::printf("round %d: import %lld ms, unzip -q %lld ms\n", round + 1,
                    static_cast<long long>(bestImport), static_cast<long long>(bestUnzip));
    }

    // The best import and the best unzip may come from different rounds.
    const double importRatio = double(bestImport) / double(bestUnzip);
    std::printf("import up to the swap / unzip -q: %.2fx (%lld / %lld ms); goal <= %.2fx: %s\n",
                importRatio, static_cast<long long>(bestImport), static_cast<long long>(bestUnzip),
                importGoal, importRatio <= importGoal ? "holds" : "missed");

    // Archive sizes are printed in MiB: bytes divided by 1048576.
    const double ratio = double(bestExport) / double(bestZip);
    std::printf("export / zip -r -q -6: %.2fx (%lld / %lld ms), archives %.1f / %.1f MB; goal"
                " <= %.2fx: %s\n",
                ratio, static_cast<long long>(bestExport), static_cast<long long>(bestZip),
                exportSize / 1048576.0, zipSize / 1048576.0, goal,
                ratio <= goal ? "holds" : "missed");
    return 0;
}
