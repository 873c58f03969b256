/*
 * Covers the start-up swap of a staged legacy import into the live library, recovery from every
 * point where that swap can be cut short, loading of the configured root, and the list of app
 * folders. StagedImportTest keeps a support folder whose root is the live library, with the staged
 * library under .vellora_legacy_import/library and the moved-aside backup under
 * .vellora_legacy_import_backup. A crash is simulated by copying the whole support folder
 * mid-copy, throwing, and restoring that copy. The next service then sees the disk exactly as
 * power loss would leave it. libraryMarker reads back each database's project name to show which
 * library ended up where.
 */
#include "infrastructure/storage/app_directory_service.h"
#include "infrastructure/storage/app_storage_exception.h"
#include "infrastructure/storage/app_storage_root.h"
#include "infrastructure/storage/legacy_app_directory_import_service.h"

#include "core/utils/worker_thread.h"
#include "infrastructure/database/sql/connection.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    // Parent folders are made first. An ASSERT failure here only returns from this helper; the
    // calling test keeps running.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A small library database with the tables of the first schema and one project named `marker`,
// so a test can tell which library sits where.
void writeLibraryDatabase(const QString& path, const QString& marker)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    sql::Connection connection(path);
    // One transaction: the same file as a commit per statement, without a sync for each.
    connection.transaction([&] {
        connection.executeScript(u"CREATE TABLE projects (id TEXT PRIMARY KEY, name TEXT);"
                                 "CREATE TABLE conversations (id TEXT PRIMARY KEY);"
                                 "CREATE TABLE dialogs (id TEXT PRIMARY KEY);"
                                 "CREATE TABLE dialog_versions (id TEXT PRIMARY KEY);"
                                 "CREATE TABLE tags (id TEXT PRIMARY KEY);"
                                 "CREATE TABLE dialog_tags (dialog_id TEXT, tag_id TEXT);"
                                 "CREATE TABLE snippets (id TEXT PRIMARY KEY);"
                                 "CREATE TABLE attachments (id TEXT PRIMARY KEY);"_s);
        connection.execute(u"INSERT INTO projects (id, name) VALUES ('p', ?)"_s, {}, marker);
    });
}

QString libraryMarker(const QString& databasePath)
{
    if (!QFileInfo(databasePath).isFile())
        return u"<none>"_s;
    sql::Connection connection(databasePath, sql::ConnectionOptions{.createIfMissing = false});
    return connection.selectValue<QString>(u"SELECT name FROM projects"_s).value_or(u"<empty>"_s);
}

// Copies a file, or a folder with everything in it (hidden entries too).
void copyTree(const QString& from, const QString& to)
{
    if (!QFileInfo(from).isDir()) {
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile::copy(from, to);
        return;
    }
    // Hidden is needed so that dotfiles such as bb/.hidden and the .vellora_* folders are copied
    // too; NoDotAndDotDot keeps the iterator from walking upward.
    QDir().mkpath(to);
    QDirIterator entries(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        // Each entry's path relative to `from` is rebuilt under `to`, so the tree keeps its shape.
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(entry.filePath()));
        if (entry.isDir())
            QDir().mkpath(target);
        else
            QFile::copy(entry.filePath(), target);
    }
}

// A type the service cannot know, so EXPECT_THROW can tell the crash apart from
// AppStorageException; the tests expect it to leave applyPendingImportIfPresent unchanged.
struct SimulatedCrash
{};

// The copier of a retry that runs out of room.
LegacyAppDirectoryImportService::LibraryCopier diskFullCopier()
{
    // Throws before copying anything, so a retry using it fails with nothing of the staged library
    // written.
    return [](const AppStorageLayout&, const AppStorageLayout&) {
        throw AppStorageException(u"Disk full."_s);
    };
}

class StagedImportTest : public ::testing::Test
{
protected:
    QString support() const { return m_dir.path(); }
    AppStorageLayout live() const { return AppStorageLayout(support()); }
    AppStorageLayout staged() const
    {
        // The staging folder and the backup both sit inside the live root, beside the managed
        // artifacts.
        return AppStorageLayout(support() + u"/.vellora_legacy_import/library"_s);
    }
    AppStorageLayout backup() const
    {
        return AppStorageLayout(support() + u"/.vellora_legacy_import_backup"_s);
    }

    void makeLiveLibrary()
    {
        // Gives the live library one of each managed artifact (database, metadata, an attachment,
        // a thumbnail), so a test can see each one survive or go.
        writeLibraryDatabase(live().databaseFilePath(), u"live"_s);
        writeBytes(live().metadataFilePath(), "{}");
        writeBytes(live().attachmentsDirectoryPath() + u"/aa/old.png"_s, "old");
        writeBytes(live().thumbnailsDirectoryPath() + u"/t.png"_s, "thumb");
    }
    // No metadata file and no thumbnails: missing items are skipped.
    void makeStagedLibrary()
    {
        writeLibraryDatabase(staged().databaseFilePath(), u"staged"_s);
        writeBytes(staged().attachmentsDirectoryPath() + u"/bb/new.png"_s, "new");
        writeBytes(staged().attachmentsDirectoryPath() + u"/bb/.hidden"_s, "h");
    }

    QString stagingDirectory() const { return support() + u"/.vellora_legacy_import"_s; }
    bool exists(const QString& path) const { return QFileInfo::exists(path); }

    // A copier that loses power part way: it copies the first `copied` managed artifacts (those
    // the staged library has), then the support folder is photographed as the crash leaves it.
    // The exception that follows only unwinds the call; putTheCrashBack() restores the photograph.
    LegacyAppDirectoryImportService::LibraryCopier crashingCopier(int copied)
    {
        return [this, copied](const AppStorageLayout& from, const AppStorageLayout& to) {
            // `copied` counts a prefix of managedArtifactPaths: 0 copies nothing, 2 reaches the
            // database, 5 reaches attachments and 6 reaches everything. Items the staged library
            // lacks (metadata, -wal, -shm) are skipped but still counted.
            for (int i = 0; i < copied; ++i)
                if (exists(from.managedArtifactPaths().at(i)))
                    copyTree(from.managedArtifactPaths().at(i), to.managedArtifactPaths().at(i));
            // Taken after the partial copy, while the backup and staging folders are exactly as
            // the service left them mid-swap.
            copyTree(support(), m_crashImage.path());
            throw SimulatedCrash{};
        };
    }
    void putTheCrashBack()
    {
        // The support folder is cleared first, so nothing written after the crash photo survives
        // the restore.
        QDir(support()).removeRecursively();
        copyTree(m_crashImage.path(), support());
    }

    test::TempDir m_dir;
    // Kept outside the support folder, so photographing and restoring never copy the photo into
    // itself.
    test::TempDir m_crashImage;
};

TEST_F(StagedImportTest, WithoutAStagingFolderNothingHappens)
{
    makeLiveLibrary();
    // No staging folder means false and no change to the live library.
    EXPECT_FALSE(LegacyAppDirectoryImportService(support()).applyPendingImportIfPresent());
    EXPECT_EQ(libraryMarker(live().databaseFilePath()), u"live"_s);
    EXPECT_TRUE(exists(live().attachmentsDirectoryPath() + u"/aa/old.png"_s));
}

TEST_F(StagedImportTest, AStagingFolderWithoutADatabaseIsDeleted)
{
    makeLiveLibrary();
    // Only attachments are staged, with no database: the staging folder is deleted, not applied,
    // and the live library is untouched.
    writeBytes(staged().attachmentsDirectoryPath() + u"/bb/new.png"_s, "new");
    EXPECT_FALSE(LegacyAppDirectoryImportService(support()).applyPendingImportIfPresent());
    EXPECT_FALSE(exists(support() + u"/.vellora_legacy_import"_s));
    EXPECT_EQ(libraryMarker(live().databaseFilePath()), u"live"_s);
    EXPECT_TRUE(exists(live().attachmentsDirectoryPath() + u"/aa/old.png"_s));
}

TEST_F(StagedImportTest, ReplacesTheLiveLibraryWithTheStagedOne)
{
    makeLiveLibrary();
    makeStagedLibrary();
    // A full replace. Live artifacts the staged library lacks (metadata, thumbnails) are removed
    // rather than kept, old attachments go, hidden files come across, and both the staging folder
    // and the backup are gone afterwards.
    EXPECT_TRUE(LegacyAppDirectoryImportService(support()).applyPendingImportIfPresent());

    EXPECT_EQ(libraryMarker(live().databaseFilePath()), u"staged"_s);
    EXPECT_EQ(test::readFileBytes(live().attachmentsDirectoryPath() + u"/bb/new.png"_s), "new");
    EXPECT_TRUE(exists(live().attachmentsDirectoryPath() + u"/bb/.hidden"_s));
    EXPECT_FALSE(exists(live().attachmentsDirectoryPath() + u"/aa/old.png"_s));
    EXPECT_FALSE(exists(live().metadataFilePath()));
    EXPECT_FALSE(exists(live().thumbnailsDirectoryPath()));
    EXPECT_FALSE(exists(support() + u"/.vellora_legacy_import"_s));
    EXPECT_FALSE(exists(backup().appRootPath()));
}

TEST_F(StagedImportTest, IntoAnEmptyRoot)
{
    makeStagedLibrary();
    EXPECT_TRUE(LegacyAppDirectoryImportService(support()).applyPendingImportIfPresent());
    EXPECT_EQ(libraryMarker(live().databaseFilePath()), u"staged"_s);
}

// One link to a file and one to a folder outside the library; after the import, neither the links
// nor what they point to appear in the live attachments.
TEST_F(StagedImportTest, LinksInTheStagedLibraryAreNotFollowed)
{
    test::TempDir outside;
    writeBytes(outside.filePath(u"secret.txt"_s), "secret");
    makeStagedLibrary();
    ASSERT_TRUE(QFile::link(outside.filePath(u"secret.txt"_s),
                            staged().attachmentsDirectoryPath() + u"/bb/link.txt"_s));
    ASSERT_TRUE(QFile::link(outside.path(), staged().attachmentsDirectoryPath() + u"/dirlink"_s));

    EXPECT_TRUE(LegacyAppDirectoryImportService(support()).applyPendingImportIfPresent());
    EXPECT_FALSE(QFileInfo(live().attachmentsDirectoryPath() + u"/bb/link.txt"_s).isSymLink());
    EXPECT_FALSE(exists(live().attachmentsDirectoryPath() + u"/bb/link.txt"_s));
    EXPECT_FALSE(exists(live().attachmentsDirectoryPath() + u"/dirlink"_s));
}

TEST_F(StagedImportTest, AStagedDatabaseThatFailsItsChecksReplacesNothing)
{
    // Two ways to fail the checks: bytes that are not SQLite, and valid SQLite without the library
    // tables. Unlike a missing database, a failing one keeps its staging folder, and
    // stagedDatabaseProblem reports a problem for both.
    const std::pair<const char*, std::function<void(const QString&)>> brokenDatabases[] = {
        {"not a database",
         [](const QString& path) {
             writeBytes(path, QByteArray(4096, 'x'));
         }},
        {"no library tables",
         [](const QString& path) {
             sql::Connection connection(path);
             connection.executeScript(u"CREATE TABLE unrelated (x);"_s);
         }},
    };
    for (const auto& [name, write] : brokenDatabases) {
        SCOPED_TRACE(name);
        // Each case gets its own folder, so the first case's staging cannot affect the second.
        test::TempDir dir;
        const AppStorageLayout root(dir.path());
        const AppStorageLayout stagedLibrary(dir.path() + u"/.vellora_legacy_import/library"_s);
        writeLibraryDatabase(root.databaseFilePath(), u"live"_s);
        QDir().mkpath(stagedLibrary.appRootPath());
        write(stagedLibrary.databaseFilePath());

        EXPECT_FALSE(LegacyAppDirectoryImportService(dir.path()).applyPendingImportIfPresent());
        EXPECT_EQ(libraryMarker(root.databaseFilePath()), u"live"_s);
        EXPECT_TRUE(QFileInfo::exists(stagedLibrary.databaseFilePath()));
        EXPECT_TRUE(
            LegacyAppDirectoryImportService::stagedDatabaseProblem(stagedLibrary.databaseFilePath())
                .has_value());
    }
}

TEST_F(StagedImportTest, AFailedCopyPutsTheLiveLibraryBack)
{
    makeLiveLibrary();
    makeStagedLibrary();
    // Copies the database, then fails. The roll-back must remove that copy, move the original
    // artifacts back and delete the backup, while staging stays for the next start.
    const LegacyAppDirectoryImportService service(
        support(), [](const AppStorageLayout& from, const AppStorageLayout& to) {
            QFile::copy(from.databaseFilePath(), to.databaseFilePath());
            throw AppStorageException(u"Could not copy attachments."_s);
        });
    EXPECT_THROW(service.applyPendingImportIfPresent(), AppStorageException);

    EXPECT_EQ(libraryMarker(live().databaseFilePath()), u"live"_s);
    EXPECT_TRUE(exists(live().metadataFilePath()));
    EXPECT_TRUE(exists(live().attachmentsDirectoryPath() + u"/aa/old.png"_s));
    EXPECT_TRUE(exists(live().thumbnailsDirectoryPath() + u"/t.png"_s));
    EXPECT_FALSE(exists(backup().appRootPath()));
    EXPECT_TRUE(exists(staged().databaseFilePath())); // tried again at the next start
}

// A crash while the live library was being moved aside leaves part of it in the backup folder
// only: it goes back before anything else, whether or not the import is still staged.
TEST_F(StagedImportTest, AnInterruptedMoveAsideIsPutBackBeforeAnythingElse)
{
    // databaseMoved puts the database and attachments in the backup or still live. Metadata is
    // always in the backup and thumbnails always live, which is the state partway through the
    // move-aside.
    struct Case
    {
        const char* name;
        bool databaseMoved;
        bool importStaged;
    };
    for (const auto [name, databaseMoved, importStaged] :
         {Case{"database moved", true, false}, Case{"database moved, staged", true, true},
          Case{"metadata moved, staged", false, true}}) {
        SCOPED_TRACE(name);
        QDir(support()).removeRecursively();
        writeBytes(backup().metadataFilePath(), "original metadata");
        writeLibraryDatabase((databaseMoved ? backup() : live()).databaseFilePath(), u"live"_s);
        writeBytes((databaseMoved ? backup() : live()).attachmentsDirectoryPath() +
                       u"/aa/old.png"_s,
                   "old");
        writeBytes(live().thumbnailsDirectoryPath() + u"/t.png"_s, "not moved yet");
        if (importStaged)
            makeStagedLibrary();

        // The retry of a staged import fails, so what is left is the library put back.
        const LegacyAppDirectoryImportService service(support(), diskFullCopier());
        // Staged: the library is put back, then the retry's disk-full copier throws. Not staged:
        // only the put-back happens, and the result is false.
        if (importStaged)
            EXPECT_THROW(service.applyPendingImportIfPresent(), AppStorageException);
        else
            EXPECT_FALSE(service.applyPendingImportIfPresent());
        EXPECT_EQ(libraryMarker(live().databaseFilePath()), u"live"_s);
        EXPECT_EQ(test::readFileBytes(live().metadataFilePath()), "original metadata");
        EXPECT_TRUE(exists(live().attachmentsDirectoryPath() + u"/aa/old.png"_s));
        EXPECT_TRUE(exists(live().thumbnailsDirectoryPath() + u"/t.png"_s));
        EXPECT_FALSE(exists(backup().appRootPath()));
    }
}

// A crash while the staged library was being copied in leaves the original in the backup folder
// only. The next start puts it back first, whatever the retry then does.
TEST_F(StagedImportTest, ACrashWhileCopyingKeepsTheOriginalThroughTheRetry)
{
    struct Case
    {
        const char* name;
        int copied; // managed artifacts, in order, the crashed copier got through
        bool retrySucceeds;
    };
    // Counts follow the managedArtifactPaths order: 2 ends after the database, 5 after
    // attachments, 6 after thumbnails.
    const Case cases[] = {
        {"crash before copying, retry fails", 0, false},
        {"crash after the database, retry fails", 2, false},
        {"crash after the attachments, retry fails", 5, false},
        {"crash after everything, retry fails", 6, false},
        {"crash after the database, retry succeeds", 2, true},
        {"crash after everything, retry succeeds", 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(support()).removeRecursively();
        QDir(m_crashImage.path()).removeRecursively();
        makeLiveLibrary();
        // The live library has no thumbnails but the staged one does, so any thumbnails folder
        // left after a failed retry can only come from the copy.
        QDir(live().thumbnailsDirectoryPath()).removeRecursively();
        makeStagedLibrary();
        writeBytes(staged().thumbnailsDirectoryPath() + u"/t.png"_s, "staged thumb");

        EXPECT_THROW(LegacyAppDirectoryImportService(support(), crashingCopier(c.copied))
                         .applyPendingImportIfPresent(),
                     SimulatedCrash);
        // The support folder now holds exactly what the crash left: part of the staged library
        // copied over the root, and the original only in the backup.
        putTheCrashBack();

        // The retry uses the real copier when it is meant to succeed, or the disk-full copier when
        // it is meant to fail.
        const LegacyAppDirectoryImportService retry =
            c.retrySucceeds ? LegacyAppDirectoryImportService(support())
                            : LegacyAppDirectoryImportService(support(), diskFullCopier());
        if (c.retrySucceeds) {
            EXPECT_TRUE(retry.applyPendingImportIfPresent());
            EXPECT_EQ(libraryMarker(live().databaseFilePath()), u"staged"_s);
            EXPECT_TRUE(exists(live().attachmentsDirectoryPath() + u"/bb/new.png"_s));
            EXPECT_FALSE(exists(live().attachmentsDirectoryPath() + u"/aa/old.png"_s));
            EXPECT_FALSE(exists(live().metadataFilePath()));
            EXPECT_FALSE(exists(stagingDirectory()));
        } else {
            EXPECT_THROW(retry.applyPendingImportIfPresent(), AppStorageException);
            EXPECT_EQ(libraryMarker(live().databaseFilePath()), u"live"_s);
            EXPECT_TRUE(exists(live().metadataFilePath()));
            EXPECT_TRUE(exists(live().attachmentsDirectoryPath() + u"/aa/old.png"_s));
            EXPECT_FALSE(exists(live().attachmentsDirectoryPath() + u"/bb/new.png"_s));
            EXPECT_FALSE(exists(live().thumbnailsDirectoryPath())); // nothing of the copy is left
            EXPECT_TRUE(exists(staged().databaseFilePath()));
        }
        EXPECT_FALSE(exists(backup().appRootPath()));
    }
}

// A crash while a failed copy was being rolled back, after the copied database was deleted but
// before the copied thumbnails were: the next start finishes the roll-back.
TEST_F(StagedImportTest, ARollbackCutShortIsFinishedAtTheNextStart)
{
    makeLiveLibrary();
    QDir(live().thumbnailsDirectoryPath()).removeRecursively();
    makeStagedLibrary();
    writeBytes(staged().thumbnailsDirectoryPath() + u"/t.png"_s, "staged thumb");
    // Crashes after copying every artifact, with the staged thumbnails among them.
    EXPECT_THROW(
        LegacyAppDirectoryImportService(support(), crashingCopier(6)).applyPendingImportIfPresent(),
        SimulatedCrash);
    putTheCrashBack();
    // Deleting the copied database stands in for a roll-back that got that far and no further,
    // leaving the staged thumbnails behind.
    ASSERT_TRUE(QFile::remove(live().databaseFilePath()));

    const LegacyAppDirectoryImportService retry(support(), diskFullCopier());
    EXPECT_THROW(retry.applyPendingImportIfPresent(), AppStorageException);
    // The original database returns from the backup, and the staged thumbnails left by the
    // cut-short roll-back are removed.
    EXPECT_EQ(libraryMarker(live().databaseFilePath()), u"live"_s);
    EXPECT_TRUE(exists(live().attachmentsDirectoryPath() + u"/aa/old.png"_s));
    EXPECT_FALSE(exists(live().thumbnailsDirectoryPath()));
}

// A library that an earlier build left half-copied, without the note that the copy had begun:
// its database being a copy of the staged one shows what it is.
TEST_F(StagedImportTest, AHalfCopiedLibraryWithoutANoteIsRecognisedByItsDatabase)
{
    // The support folder holds staged data, a backup holding "live", and a live database that is a
    // byte copy of the staged one, but no note. The copy marks the root as half-copied, so the
    // backup is restored before the failing retry.
    makeStagedLibrary();
    writeLibraryDatabase(backup().databaseFilePath(), u"live"_s);
    ASSERT_TRUE(QFile::copy(staged().databaseFilePath(), live().databaseFilePath()));
    const LegacyAppDirectoryImportService service(support(), diskFullCopier());
    EXPECT_THROW(service.applyPendingImportIfPresent(), AppStorageException);
    EXPECT_EQ(libraryMarker(live().databaseFilePath()), u"live"_s);
}

// A crash after the import was committed, before its backup was deleted: the clean-up finishes
// and the imported library stays.
TEST_F(StagedImportTest, ACommittedImportFinishesItsCleanUp)
{
    // The .vellora_legacy_import_applied folder holding the imported database marks a committed
    // import, so its backup can be deleted.
    writeLibraryDatabase(live().databaseFilePath(), u"imported"_s);
    writeLibraryDatabase(backup().databaseFilePath(), u"old"_s);
    writeLibraryDatabase(support() + u"/.vellora_legacy_import_applied/library/data.sqlite"_s,
                         u"imported"_s);
    // Only clean-up happens here, so the result is false, and both the backup and the applied
    // marker are removed.
    EXPECT_FALSE(LegacyAppDirectoryImportService(support()).applyPendingImportIfPresent());
    EXPECT_EQ(libraryMarker(live().databaseFilePath()), u"imported"_s);
    EXPECT_FALSE(exists(backup().appRootPath()));
    EXPECT_FALSE(exists(support() + u"/.vellora_legacy_import_applied"_s));
}

// A backup beside a complete library that is not a copy of a staged one (an earlier build's
// crash after its import): which library is wanted is unknown, so neither is deleted or
// replaced, and a staged import waits.
TEST_F(StagedImportTest, ABackupBesideAnUnrelatedLibraryIsLeftAlone)
{
    for (const bool importStaged : {false, true}) {
        SCOPED_TRACE(importStaged ? "staged" : "not staged");
        QDir(support()).removeRecursively();
        // No applied marker, and the live database is not a copy of any staged one, so nothing
        // identifies the backup as disposable.
        writeLibraryDatabase(live().databaseFilePath(), u"imported"_s);
        writeLibraryDatabase(backup().databaseFilePath(), u"old"_s);
        if (importStaged)
            makeStagedLibrary();
        EXPECT_FALSE(LegacyAppDirectoryImportService(support()).applyPendingImportIfPresent());
        EXPECT_EQ(libraryMarker(live().databaseFilePath()), u"imported"_s);
        EXPECT_EQ(libraryMarker(backup().databaseFilePath()), u"old"_s);
        // A staged import, if present, is left untouched.
        EXPECT_EQ(exists(staged().databaseFilePath()), importStaged);
    }
}

TEST(LibraryRootTest, TheDefaultRootIsTheSupportFolderWithItsLibraryFolders)
{
    test::TempDir dir;
    const QString support = dir.filePath(u"share/Vellora"_s);
    // The first field is the override and the second the support folder. An override of only
    // spaces counts as none, and the attachments and thumbnails folders are created.
    const AppStorageLayout layout = loadConfiguredAppStorageLayout({u"  "_s, support});
    EXPECT_EQ(layout.appRootPath(), support);
    EXPECT_TRUE(QFileInfo(layout.attachmentsDirectoryPath()).isDir());
    EXPECT_TRUE(QFileInfo(layout.thumbnailsDirectoryPath()).isDir());
}

TEST(LibraryRootTest, TheDefaultRootAppliesAStagedImport)
{
    test::TempDir dir;
    writeLibraryDatabase(dir.filePath(u".vellora_legacy_import/library/data.sqlite"_s),
                         u"staged"_s);
    // The default root applies a staged import before returning, and the layout folders exist
    // afterwards.
    const AppStorageLayout layout = loadConfiguredAppStorageLayout({{}, dir.path()});
    EXPECT_EQ(libraryMarker(layout.databaseFilePath()), u"staged"_s);
    EXPECT_TRUE(QFileInfo(layout.thumbnailsDirectoryPath()).isDir());
}

TEST(LibraryRootTest, AnOverrideIsUsedAsItStandsAndIgnoresStagedImports)
{
    test::TempDir dir;
    writeLibraryDatabase(dir.filePath(u"support/.vellora_legacy_import/library/data.sqlite"_s),
                         u"staged"_s);
    const AppStorageLayout layout = loadConfiguredAppStorageLayout(
        {u" "_s + dir.filePath(u"custom//root/"_s) + u" "_s, dir.filePath(u"support"_s)});
    EXPECT_EQ(layout.appRootPath(), dir.filePath(u"custom/root"_s));
    EXPECT_TRUE(QFileInfo(layout.attachmentsDirectoryPath()).isDir());
    EXPECT_FALSE(QFileInfo::exists(layout.databaseFilePath()));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(u"support/.vellora_legacy_import"_s)));
}

TEST(LibraryRootTest, AFolderThatCannotBeMadeFailsWithAStorageError)
{
    test::TempDir dir;
    // "blocked" is a file, so no folder can be made beneath it.
    writeBytes(dir.filePath(u"blocked"_s), "a file");
    EXPECT_THROW(loadConfiguredAppStorageLayout({dir.filePath(u"blocked/root"_s), {}}),
                 AppStorageException);
    // The same failure arrives through the worker thread's future, and the thread still serves a
    // later, valid request.
    WorkerThread thread(u"storage-root"_s);
    auto future =
        startLoadingConfiguredAppStorageLayout(thread, {dir.filePath(u"blocked/root"_s), {}});
    EXPECT_THROW(future.waitForFinished(), AppStorageException);
    EXPECT_EQ(
        startLoadingConfiguredAppStorageLayout(thread, {dir.filePath(u"root"_s), {}}).result(),
        AppStorageLayout(dir.filePath(u"root"_s)));
}

TEST(AppDirectoryServiceTest, ListsTheFoldersInDrawerOrder)
{
    const AppDirectoryService service(AppStorageLayout(u"/lib"_s),
                                      {.applicationSupport = u"/support"_s,
                                       .logs = u"/support/logs"_s,
                                       .downloads = u"/home/me/Downloads"_s,
                                       .documents = u"/home/me/Documents"_s,
                                       .temporary = u"/tmp"_s});
    // Drawer order: library root and its two folders first, then the platform folders from support
    // to the temporary fallback.
    const QList<AppDirectoryDescriptor> expected{
        {u"/lib"_s, u"App storage root"_s,
         u"Local library root that contains data.sqlite and app metadata"_s},
        {u"/lib/attachments"_s, u"Attachments"_s,
         u"Managed attachment files copied into the local library"_s},
        {u"/lib/thumbnails"_s, u"Thumbnails"_s,
         u"Generated or cached preview images stored beside the library"_s},
        {u"/support"_s, u"Platform app support"_s,
         u"OS-managed app directory for storage settings, logs, and staged imports"_s},
        {u"/support/logs"_s, u"Logs"_s,
         u"Rotating application logs stored in the private app data directory"_s},
        {u"/home/me/Downloads"_s, u"Downloads"_s, u"Primary destination when saving attachments"_s},
        {u"/home/me/Documents"_s, u"Documents fallback"_s,
         u"Fallback destination if Downloads is unavailable"_s},
        {u"/tmp"_s, u"Temporary fallback"_s,
         u"Last-resort destination if attachment downloads cannot be saved elsewhere"_s},
    };
    EXPECT_EQ(service.listDirectories(), expected);
}

TEST(AppDirectoryServiceTest, DropsTheSupportFolderWhenItIsTheRootAndMergesRepeats)
{
    // Downloads missing; documents and the temporary folder are the same folder.
    const AppDirectoryService service(AppStorageLayout(u"/support"_s),
                                      {.applicationSupport = u"/support/"_s,
                                       .logs = std::nullopt,
                                       .downloads = std::nullopt,
                                       .documents = u"/home/me"_s,
                                       .temporary = u"/home/me/"_s});
    const QList<AppDirectoryDescriptor> listed = service.listDirectories();
    QStringList labels;
    for (const auto& entry : listed)
        labels << entry.label;
    // The merged entry keeps the later label, "Temporary fallback", and the path without its
    // trailing slash.
    EXPECT_EQ(labels, (QStringList{u"App storage root"_s, u"Attachments"_s, u"Thumbnails"_s,
                                   u"Temporary fallback"_s}));
    EXPECT_EQ(listed.last().path, u"/home/me"_s);
}

} // namespace
} // namespace vellora
