/*
 * Tests the local backup export: how the archive is named from its start time, what goes into the
 * ZIP and in which order, and what a rejected, failed or killed export leaves behind. The fixture
 * opens a real database under a temporary root, drives it through a SyncDatabaseWorker, and builds
 * the AppDataBackupService on both with a ManualClock fixed at exportStartMs, so every archive
 * name is known in advance. A StepObserver passed through Options lets a test act at named steps
 * such as "listed" or "archive-written", to remove a file or throw partway through. Kill tests run
 * the export in a separate executable, then inspect the destination, the temporary folder and the
 * export journal.
 */
#include "application/services/app_data_backup_service.h"

#include "app/recording_log_sink.h"

#include "application/services/local_safety_backup_service.h"
#include "application/services/sync_database_worker.h"
#include "core/logging/app_logger.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/storage/app_storage_exception.h"
#include "infrastructure/storage/app_storage_manager.h"
#include "infrastructure/storage/backup_archive_layout.h"
#include "infrastructure/storage/backup_export_journal.h"
#include "infrastructure/storage/zip_archive.h"
#include "support/future_wait.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using test::waitForFinished;

// 2026-03-02 09:05:03.007 in a zone one hour east of UTC.
const QTimeZone zone(3600);
// The ManualClock starts at this instant, so every export in the fixture is named after it as seen
// in zone; the first naming case below is the same instant.
const qint64 exportStartMs =
    QDateTime(QDate(2026, 3, 2), QTime(9, 5, 3, 7), zone).toMSecsSinceEpoch();

// Each local time becomes the prefix, the date, the time with dashes, then the milliseconds padded
// to three digits, so 42 ms is written as 042 and 7 ms as 007.
TEST(BackupArchiveNameTest, NamesTheArchiveAfterTheLocalStartTime)
{
    struct Case
    {
        QDateTime local;
        const char* name;
    };
    const Case cases[] = {
        {QDateTime(QDate(2026, 3, 2), QTime(9, 5, 3, 7), zone),
         "vellora_backup_2026-03-02_09-05-03_007.zip"},
        {QDateTime(QDate(2026, 6, 22), QTime(14, 5, 9, 42), zone),
         "vellora_backup_2026-06-22_14-05-09_042.zip"},
        {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999), zone),
         "vellora_backup_2026-12-31_23-59-59_999.zip"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(backup_archive::fileNameFor(c.local), QString::fromLatin1(c.name));
}

class AppDataBackupTest : public ::testing::Test
{
protected:
    // The three folders must exist before the database opens inside the root. waitForOpen returns
    // only once the database is open, and the worker and service are built on it afterwards.
    AppDataBackupTest()
    {
        QDir().mkpath(root());
        QDir().mkpath(destination());
        QDir().mkpath(temporary());
        database = std::make_unique<AppDatabase>(QDir(root()).filePath(u"data.sqlite"_s), clock);
        database->waitForOpen();
        worker = std::make_unique<SyncDatabaseWorker>(*database, clock);
        service = makeService(root());
    }
    // The worker holds a reference to *database, so it is stopped before any member is destroyed.
    ~AppDataBackupTest() override { worker->stop(); }

    // Builds a service over rootPath with no folder picker. The temporary folder is always the
    // fixture's, so leftovers() sees whatever any service put there; observe is called with each
    // step name.
    std::unique_ptr<AppDataBackupService>
    makeService(const QString& rootPath, AppDataBackupService::StepObserver observe = {})
    {
        PlatformDirectories directories;
        directories.applicationSupport = rootPath;
        directories.temporary = temporary();
        return std::make_unique<AppDataBackupService>(
            *worker, AppStorageLayout(rootPath), nullptr, directories, clock, logger,
            AppDataBackupService::Options{zone, std::move(observe)});
    }

    // The last segment, space included, becomes the top folder of every archive entry.
    QString root() const { return dir.filePath(u"Vellora Library"_s); }
    QString destination() const { return dir.filePath(u"dest"_s); }
    QString temporary() const { return dir.filePath(u"tmp"_s); }

    // Missing parent folders are made first; the file is flushed and closed when it goes out of
    // scope.
    void put(const QString& relative, const QByteArray& bytes)
    {
        const QString path = QDir(root()).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Waits for the export and returns its result, letting any exception reach the test.
    AppDataBackupResult exportTo(const QString& folder)
    {
        return test::awaitResult(service->createBackupInDirectory(folder));
    }

    // The failure text of an export, or "" when it succeeded.
    std::string failureOf(const QString& folder)
    {
        // The first wait only blocks. Waiting again on a copy rethrows the exception the future
        // holds, because QFuture::waitForFinished rethrows a stored exception. Only
        // AppStorageException is turned into text; any other type propagates to the test.
        const QFuture<AppDataBackupResult> done = service->createBackupInDirectory(folder);
        waitForFinished(done);
        try {
            QFuture<AppDataBackupResult>(done).waitForFinished();
        } catch (const AppStorageException& error) {
            return error.message().toStdString();
        }
        return "";
    }

    // What the export leaves beside an archive: files of the destination and the temporary
    // folder, other than complete archives.
    QStringList leftovers(const QString& folder) const
    {
        // Hidden entries are listed too, so a part file whose name starts with a dot is seen.
        QStringList names =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Only complete archives are dropped. A part file starts with a dot, so it never matches
        // the prefix and always counts as a leftover.
        names.removeIf([](const QString& name) {
            return name.startsWith(u"vellora_backup_"_s) && name.endsWith(u".zip"_s);
        });
        // Every entry of the temporary folder counts, whatever its name.
        return names +
               QDir(temporary()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Exports in a child process that kills itself at `killStep` (none: it runs to the end).
    // The exit code, or -1 when it was killed.
    int runExportChild(const char* killStep = nullptr) const
    {
        // The child takes the root, destination and temporary folder as its first three arguments
        // and the kill step as an optional fourth.
        QStringList arguments{root(), destination(), temporary()};
        if (killStep)
            arguments << QString::fromLatin1(killStep);
        QProcess child;
        // The child's error output appears in the test's own output.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(VELLORA_BACKUP_EXPORT_CHILD), arguments);
        EXPECT_TRUE(child.waitForFinished(120'000));
        // A child that kills itself ends as a crash. That maps to -1 so it cannot be mistaken for
        // any exit code.
        return child.exitStatus() == QProcess::CrashExit ? -1 : child.exitCode();
    }

    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        // A missing or unreadable file gives empty bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The clock moves only when a test advances it, so two exports in one test share a name unless
    // the clock is advanced in between.
    test::ManualClock clock{exportStartMs};
    test::TempDir dir;
    // Both callbacks do nothing: the first returns no object and the second ignores its text.
    AppLogger logger{[] { return nullptr; },
                     [](const QString&) {
                     }};
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<SyncDatabaseWorker> worker;
    std::unique_ptr<AppDataBackupService> service;
};

TEST_F(AppDataBackupTest, ArchivesTheRootTreeUnderItsTopFolderWithTheSnapshotLast)
{
    // thumbnails stays empty, so the archive must still carry a folder entry for it.
    QDir(root()).mkpath(u"attachments"_s);
    QDir(root()).mkpath(u"thumbnails"_s);
    put(u"attachments/ab/file one.png"_s, "png bytes");
    // Only the root's own database files are left out of the tree walk. Files with the same names
    // deeper down are archived as plain files.
    put(u"attachments/ab/data.sqlite"_s, "an attachment named like the database");
    put(u"attachments/ab/data.sqlite-wal"_s, "kept too");
    put(u"notes/.hidden"_s, "hidden");
    put(u"notes/ünïcode.txt"_s, "utf-8 name");
    // Owner read-write only, so the archived mode can be checked exactly.
    ASSERT_EQ(
        ::chmod(QFile::encodeName(QDir(root()).filePath(u"notes/.hidden"_s)).constData(), 0600), 0);
    // An even second: the ZIP format keeps times in steps of two seconds.
    const QDateTime hiddenModified = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 10));
    {
        QFile hidden(QDir(root()).filePath(u"notes/.hidden"_s));
        ASSERT_TRUE(hidden.open(QIODevice::ReadWrite));
        ASSERT_TRUE(hidden.setFileTime(hiddenModified, QFileDevice::FileModificationTime));
    }
    // A symbolic link at the root. No expected entry names it, so links are not archived.
    QFile::link(QDir(root()).filePath(u"notes/.hidden"_s), QDir(root()).filePath(u"link"_s));
    // This installation's own files, the safety backups and an import's working state.
    for (const QString& name : backup_archive::leftOutRootNames())
        if (!name.startsWith(u"data.sqlite"_s))
            put(name + u"/inside"_s, "not archived");
    // Shares the database's prefix but is archived, so exclusion matches whole names rather than
    // prefixes.
    put(u"data.sqlite-journal-like"_s, "kept");
    // The database is open in WAL mode, so its -wal and -shm files exist now.
    database->connection().executeScript(
        u"INSERT INTO projects (id, name, normalized_name, created_at, updated_at)"
        u" VALUES ('p1', 'Just committed', 'just committed', 1, 1)"_s);
    ASSERT_TRUE(QFile::exists(QDir(root()).filePath(u"data.sqlite-wal"_s)));

    const AppDataBackupResult result = exportTo(destination());

    EXPECT_EQ(result.archiveFileName, u"vellora_backup_2026-03-02_09-05-03_007.zip"_s);
    EXPECT_EQ(result.archivePath, QDir(destination()).filePath(result.archiveFileName));
    // The snapshot is added after the tree walk, which is why it is the last name.
    const ZipArchiveReader archive(result.archivePath);
    const QStringList names = archive.entryNames();
    const QString top = u"Vellora Library/"_s;
    EXPECT_EQ(names.last(), top + u"data.sqlite"_s);
    QStringList expected = {top + u"attachments/"_s,
                            top + u"attachments/ab/"_s,
                            top + u"attachments/ab/file one.png"_s,
                            top + u"attachments/ab/data.sqlite"_s,
                            top + u"attachments/ab/data.sqlite-wal"_s,
                            top + u"thumbnails/"_s,
                            top + u"notes/"_s,
                            top + u"notes/.hidden"_s,
                            top + u"notes/ünïcode.txt"_s,
                            top + u"data.sqlite-journal-like"_s,
                            top + u"data.sqlite"_s};
    // Apart from the snapshot coming last and parents coming first, the order is not fixed, so the
    // two lists are compared sorted.
    QStringList sortedNames = names;
    sortedNames.sort();
    expected.sort();
    EXPECT_EQ(sortedNames, expected);
    // Depth first: every entry comes after its folder's entry.
    for (qsizetype at = 0; at < names.size(); ++at) {
        // Dropping the last segment gives the parent folder. A folder entry's trailing slash makes
        // an empty segment, which is skipped: top + "attachments/ab/" gives top + "attachments",
        // and top + "notes/.hidden" gives top + "notes".
        const QString parent = names[at].section(u'/', 0, -2, QString::SectionSkipEmpty);
        // Entries directly under the top folder are skipped, because the top folder has no entry
        // of its own in the expected list.
        if (parent + u'/' != top) {
            EXPECT_LT(names.indexOf(parent + u'/'), at) << names[at].toStdString();
        }
    }

    const qint64 hidden = names.indexOf(top + u"notes/.hidden"_s);
    EXPECT_EQ(archive.read(hidden), "hidden");
    // 0170777 keeps the file-type bits and the permission bits and drops setuid, setgid and
    // sticky, so the entry must be a regular file with mode 0600.
    EXPECT_EQ(archive.entry(hidden).mode & 0170777, unsigned(S_IFREG | 0600));
    EXPECT_EQ(archive.entry(hidden).modified, hiddenModified);
    // 0170000 is the file-type mask on its own.
    EXPECT_EQ(archive.entry(names.indexOf(top + u"thumbnails/"_s)).mode & 0170000,
              unsigned(S_IFDIR));
    EXPECT_EQ(archive.read(names.indexOf(top + u"attachments/ab/data.sqlite"_s)),
              "an attachment named like the database");

    // The snapshot is a whole database that holds the row committed just before.
    const QString snapshot = dir.filePath(u"snapshot.sqlite"_s);
    QFile out(snapshot);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(archive.read(names.size() - 1));
    out.close();
    // integrity_check answers ok only for a sound database file.
    sql::Connection check(snapshot);
    EXPECT_EQ(check.selectValue<QString>(u"PRAGMA integrity_check"_s), u"ok"_s);
    EXPECT_EQ(check.selectValue<QString>(u"SELECT name FROM projects WHERE id = 'p1'"_s),
              u"Just committed"_s);
    // Nothing is left beside the archive and nothing in the temporary folder.
    EXPECT_EQ(leftovers(destination()), QStringList());
}

// An apostrophe in the temporary path. The snapshot must still be made there, and its working
// files must be gone afterwards.
TEST_F(AppDataBackupTest, AnApostropheInTheTemporaryPathStillMakesASnapshot)
{
    PlatformDirectories directories;
    directories.temporary = dir.filePath(u"it's temp"_s);
    QDir().mkpath(*directories.temporary);
    // Options here carries the zone and no observer.
    AppDataBackupService quoted(*worker, AppStorageLayout(root()), nullptr, directories, clock,
                                logger, {zone, {}});
    const AppDataBackupResult result =
        test::awaitResult(quoted.createBackupInDirectory(destination()));
    EXPECT_EQ(ZipArchiveReader(result.archivePath).entryNames().last(),
              u"Vellora Library/data.sqlite"_s);
    EXPECT_TRUE(QDir(*directories.temporary).isEmpty());
}

// The frozen clock gives exactly this name, so the export meets a file of its own final name and
// must refuse rather than overwrite it.
TEST_F(AppDataBackupTest, AnExistingArchiveOfTheSameNameIsLeftByteForByte)
{
    const QString existing =
        QDir(destination()).filePath(u"vellora_backup_2026-03-02_09-05-03_007.zip"_s);
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the user's older archive");
    file.close();

    EXPECT_EQ(failureOf(destination()),
              "A backup archive named vellora_backup_2026-03-02_09-05-03_007.zip already exists"
              " in the selected folder.");
    // The older archive keeps every byte, and no part file is left behind.
    EXPECT_EQ(bytesOf(existing), "the user's older archive");
    EXPECT_EQ(leftovers(destination()), QStringList());
}

TEST_F(AppDataBackupTest, AFailedExportLeavesNoPartFileAndNoTemporaryFolder)
{
    struct Case
    {
        const char* name;
        QString destination;
        std::string message; // empty: any message
    };
    // blank is only spaces, so it trims to nothing. A regular file is reported as unavailable, in
    // the same way as a missing folder. /proc cannot be written into, and its message is not
    // pinned, so any non-empty failure passes.
    const Case cases[] = {
        {"blank", u"   "_s, "Choose a destination folder for the backup archive."},
        {"vanished", dir.filePath(u"gone"_s),
         "The selected backup destination is no longer available."},
        {"a file", QDir(root()).filePath(u"data.sqlite"_s),
         "The selected backup destination is no longer available."},
        {"not writable", u"/proc"_s, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string failure = failureOf(c.destination);
        if (c.message.empty())
            EXPECT_FALSE(failure.empty());
        else
            EXPECT_EQ(failure, c.message);
        // Each case is checked against the fixture's real destination and temporary folder, which
        // stay empty.
        EXPECT_EQ(leftovers(destination()), QStringList());
    }

    // A failure while the archive is written: a listed file is gone when it is read.
    put(u"attachments/vanishing.bin"_s, "x");
    // Removing the file once the tree has been listed makes the listing stale, so the archive
    // writer fails when it comes to read that file.
    service = makeService(root(), [this](std::string_view step) {
        if (step == "listed")
            QFile::remove(QDir(root()).filePath(u"attachments/vanishing.bin"_s));
    });
    EXPECT_FALSE(failureOf(destination()).empty());
    EXPECT_EQ(leftovers(destination()), QStringList());

    // With the root gone, the export fails before it writes anything into the destination.
    QDir(root()).removeRecursively();
    EXPECT_EQ(failureOf(destination()), "The app directory is no longer available.");
    EXPECT_EQ(leftovers(destination()), QStringList());
}

TEST_F(AppDataBackupTest, AFailureAfterTheArchiveWasWrittenLeavesNoFileOfEitherName)
{
    // The observer throws a type other than AppStorageException once the archive has been written
    // under its final name.
    service = makeService(root(), [](std::string_view step) {
        if (step == "archive-written")
            throw std::runtime_error("the disk went away");
    });
    const QFuture<AppDataBackupResult> done = service->createBackupInDirectory(destination());
    waitForFinished(done);
    // The observer's own exception type comes through the future unchanged.
    EXPECT_THROW(QFuture<AppDataBackupResult>(done).waitForFinished(), std::runtime_error);
    // Both folders are empty: neither a part file nor the finished archive remains.
    EXPECT_TRUE(QDir(destination()).isEmpty());
    EXPECT_TRUE(QDir(temporary()).isEmpty());
}

TEST_F(AppDataBackupTest, AnExportKilledAtAnyStepLeavesNoFileOfTheFinalName)
{
    put(u"attachments/ab/one.bin"_s, QByteArray(300'000, 'x'));
    // The worker is stopped before the database it refers to is destroyed.
    worker->stop();
    database.reset(); // the child opens the library itself
    // Each run kills itself at a different step. None may leave a file matching the final archive
    // name; part files are not checked here.
    for (const char* step : {"snapshot", "listed", "archive-written"}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(runExportChild(step), -1);
        const QStringList archives =
            QDir(destination()).entryList({u"vellora_backup_*.zip"_s}, QDir::Files);
        EXPECT_EQ(archives, QStringList());
    }
    // A full run after the killed ones still produces exactly one archive, ending with the
    // snapshot.
    EXPECT_EQ(runExportChild(), 0);
    const QStringList archives =
        QDir(destination()).entryList({u"vellora_backup_*.zip"_s}, QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    EXPECT_EQ(ZipArchiveReader(QDir(destination()).filePath(archives[0])).entryNames().last(),
              u"Vellora Library/data.sqlite"_s);
}

TEST_F(AppDataBackupTest, TheNextStartRemovesWhatAKilledExportLeft)
{
    put(u"attachments/ab/one.bin"_s, QByteArray(300'000, 'x'));
    worker->stop();
    database.reset(); // the child opens the library itself
    // The user's own files beside the archives, and a folder of the prefix that no export of
    // this program made, stay.
    QFile own(QDir(destination()).filePath(u"notes.txt"_s));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    // Shares the prefix but was never recorded by an export, so cleanup must keep it.
    QDir(temporary()).mkdir(u"vellora_backup_someone_else"_s);
    for (const char* step : {"snapshot", "archive-written"}) {
        SCOPED_TRACE(step);
        ASSERT_EQ(runExportChild(step), -1);
    }
    const QStringList parts =
        QDir(destination())
            .entryList({u".vellora_backup_*.zip.part*"_s}, QDir::Files | QDir::Hidden);
    // Between the two killed runs there is one part file in the destination. The temporary folder
    // holds three folders: the planted one plus one from each run.
    ASSERT_EQ(parts.size(), 1);
    ASSERT_EQ(QDir(temporary()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);

    test::RecordingLogger recording;
    // removeLeftovers works from the journal kept in the root, deletes what it lists, and logs
    // each removal to the recording logger.
    BackupExportJournal(root()).removeLeftovers(recording.logger());
    EXPECT_EQ(leftovers(destination()),
              (QStringList{u"notes.txt"_s, u"vellora_backup_someone_else"_s}));
    EXPECT_FALSE(QFileInfo::exists(QDir(root()).filePath(BackupExportJournal::fileName)));
    QStringList removed;
    // Each entry's first detail holds a path. Only its file name is kept, so messages compare
    // without the temporary directory's location.
    for (const AppLogEntry& entry : recording.entries())
        removed << entry.message + u' ' + QFileInfo(entry.details.at(0).second.toText()).fileName();
    // Three entries, matching the part file and the two working folders that are gone afterwards.
    EXPECT_EQ(removed.size(), 3) << removed.join(u", "_s).toStdString();
    EXPECT_TRUE(removed.contains(u"removed the part file of a stopped backup export "_s + parts[0]))
        << removed.join(u", "_s).toStdString();

    // A complete export afterwards records nothing that outlives it.
    EXPECT_EQ(runExportChild(), 0);
    EXPECT_FALSE(QFileInfo::exists(QDir(root()).filePath(BackupExportJournal::fileName)));
}

TEST_F(AppDataBackupTest, ZipWriterFailuresAreLoggedAsWellAsShown)
{
    test::RecordingLogger recording;
    put(u"attachments/vanishing.bin"_s, "x");
    PlatformDirectories directories;
    directories.temporary = temporary();
    // Same setup as the earlier vanishing-file case, but the service logs into a recording logger
    // so the error entry can be inspected.
    service = std::make_unique<AppDataBackupService>(
        *worker, AppStorageLayout(root()), nullptr, directories, clock, recording.logger(),
        AppDataBackupService::Options{zone, [this](std::string_view step) {
                                          if (step == "listed")
                                              QFile::remove(QDir(root()).filePath(
                                                  u"attachments/vanishing.bin"_s));
                                      }});
    EXPECT_FALSE(failureOf(destination()).empty());
    std::vector<AppLogEntry> errors = recording.entries();
    // Other levels may be logged along the way, so only error entries are counted.
    std::erase_if(errors,
                  [](const AppLogEntry& entry) { return entry.level != AppLogLevel::error; });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, u"failed to create local app backup archive"_s);
    EXPECT_EQ(errors[0].category, u"storage"_s);
    // The underlying error is attached to the entry, not only the message text.
    EXPECT_TRUE(errors[0].error.has_value());
}

// Answers with `picked` and remembers what it was asked.
class ScriptedFolderPicker final : public AppStorageManager
{
public:
    // Records the button text and starting folder, then answers at once with picked.
    QFuture<std::optional<QString>>
    pickRootDirectory(const QString& confirmButtonText,
                      const std::optional<QString>& initial) override
    {
        title = confirmButtonText;
        initialDirectory = initial;
        return QtFuture::makeReadyFuture(picked);
    }
    // nullopt or blank text stands for a cancelled dialog.
    std::optional<QString> picked;
    QString title;
    std::optional<QString> initialDirectory;
};

TEST_F(AppDataBackupTest, ThePickerStartsInDownloadsWhenThereIsSuchAFolder)
{
    ScriptedFolderPicker picker;
    PlatformDirectories directories;
    directories.downloads = dir.filePath(u"Downloads"_s);
    directories.documents = dir.filePath(u"Documents"_s);
    const AppDataBackupService picking(*worker, AppStorageLayout(root()), &picker, directories,
                                       clock, logger, {zone, {}});

    picker.picked = destination();
    EXPECT_EQ(picking.pickBackupDestinationDirectory().result(), destination());
    EXPECT_EQ(picker.title, u"Save backup here"_s);
    EXPECT_EQ(picker.initialDirectory, directories.documents); // no downloads folder yet

    // Once the downloads folder exists, it is preferred over documents.
    QDir().mkpath(*directories.downloads);
    // A missing answer and a blank answer both count as cancelled.
    for (const std::optional<QString>& cancelled :
         {std::optional<QString>(), std::optional(u"  "_s)}) {
        picker.picked = cancelled;
        EXPECT_EQ(picking.pickBackupDestinationDirectory().result(), std::nullopt);
        EXPECT_EQ(picker.initialDirectory, directories.downloads);
    }

    // With no picker, the call throws at once instead of returning a future.
    const AppDataBackupService withoutPicker(*worker, AppStorageLayout(root()), nullptr,
                                             directories, clock, logger, {zone, {}});
    try {
        withoutPicker.pickBackupDestinationDirectory();
        ADD_FAILURE() << "picked";
    } catch (const AppStorageException& error) {
        EXPECT_EQ(error.message(), u"Directory selection is not available on this platform."_s);
    }
}

TEST_F(AppDataBackupTest, SafetyBackupsGoBesideEachOtherAndNeverIntoTheNextOne)
{
    // The default configuration: the library root is the application-support folder.
    AppDataSafetyBackupService safety(*service, root());
    // Safety backups are written into a folder inside the root itself.
    const QString first = test::awaitResult(safety.createSafetyBackup()).archivePath;
    EXPECT_EQ(QFileInfo(first).absolutePath(), QDir(root()).filePath(u"Vellora Safety Backups"_s));

    // One millisecond later gives a different name, so the second backup cannot replace the first.
    clock.advance(1);
    const QString second = test::awaitResult(safety.createSafetyBackup()).archivePath;
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(second).absolutePath(), QFileInfo(first).absolutePath());
    EXPECT_TRUE(QFile::exists(first));
    // The second archive holds only the snapshot. The safety folder, which now holds the first
    // archive, is left out of the tree.
    const QStringList names = ZipArchiveReader(second).entryNames();
    EXPECT_EQ(names, QStringList{u"Vellora Library/data.sqlite"_s});
}

} // namespace
} // namespace vellora
