#include "infrastructure/storage/app_directory_service.h"
#include "infrastructure/storage/app_storage_exception.h"
#include "infrastructure/storage/app_storage_root.h"
#include "infrastructure/storage/legacy_app_directory_import_service.h"

#include "core/utils/worker_thread.h"
#include "infrastructure/database/sql/connection.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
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
    connection.executeScript(u"CREATE TABLE projects (id TEXT PRIMARY KEY, name TEXT);"
                             "CREATE TABLE conversations (id TEXT PRIMARY KEY);"
                             "CREATE TABLE dialogs (id TEXT PRIMARY KEY);"
                             "CREATE TABLE dialog_versions (id TEXT PRIMARY KEY);"
                             "CREATE TABLE tags (id TEXT PRIMARY KEY);"
                             "CREATE TABLE dialog_tags (dialog_id TEXT, tag_id TEXT);"
                             "CREATE TABLE snippets (id TEXT PRIMARY KEY);"
                             "CREATE TABLE attachments (id TEXT PRIMARY KEY);"_s);
    connection.execute(u"INSERT INTO projects (id, name) VALUES ('p', ?)"_s, {}, marker);
}

QString libraryMarker(const QString& databasePath)
{
    if (!QFileInfo(databasePath).isFile())
        return u"<none>"_s;
    sql::Connection connection(databasePath, sql::ConnectionOptions{.createIfMissing = false});
    return connection.selectValue<QString>(u"SELECT name FROM projects"_s).value_or(u"<empty>"_s);
}

class StagedImportTest : public ::testing::Test
{
protected:
    QString support() const { return m_dir.path(); }
    AppStorageLayout live() const { return AppStorageLayout(support()); }
    AppStorageLayout staged() const
    {
        return AppStorageLayout(support() + u"/.vellora_legacy_import/library"_s);
    }
    AppStorageLayout backup() const
    {
        return AppStorageLayout(support() + u"/.vellora_legacy_import_backup"_s);
    }

    void makeLiveLibrary()
    {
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

    bool exists(const QString& path) const { return QFileInfo::exists(path); }

    test::TempDir m_dir;
};

TEST_F(StagedImportTest, WithoutAStagingFolderNothingHappens)
{
    makeLiveLibrary();
    EXPECT_FALSE(LegacyAppDirectoryImportService(support()).applyPendingImportIfPresent());
    EXPECT_EQ(libraryMarker(live().databaseFilePath()), u"live"_s);
    EXPECT_TRUE(exists(live().attachmentsDirectoryPath() + u"/aa/old.png"_s));
}

TEST_F(StagedImportTest, AStagingFolderWithoutADatabaseIsDeleted)
{
    makeLiveLibrary();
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

// A crash while the live library was being moved aside leaves it in the backup folder only.
TEST_F(StagedImportTest, AnInterruptedImportRestoresTheBackupBeforeAnythingElse)
{
    writeLibraryDatabase(backup().databaseFilePath(), u"live"_s);
    writeBytes(backup().attachmentsDirectoryPath() + u"/aa/old.png"_s, "old");
    writeBytes(live().thumbnailsDirectoryPath() + u"/t.png"_s, "not moved yet");

    EXPECT_FALSE(LegacyAppDirectoryImportService(support()).applyPendingImportIfPresent());
    EXPECT_EQ(libraryMarker(live().databaseFilePath()), u"live"_s);
    EXPECT_TRUE(exists(live().attachmentsDirectoryPath() + u"/aa/old.png"_s));
    EXPECT_TRUE(exists(live().thumbnailsDirectoryPath() + u"/t.png"_s));
    EXPECT_FALSE(exists(backup().appRootPath()));
}

TEST_F(StagedImportTest, AnInterruptedImportWhoseRetryFailsStillKeepsTheOriginal)
{
    writeLibraryDatabase(backup().databaseFilePath(), u"live"_s);
    makeStagedLibrary();
    const LegacyAppDirectoryImportService service(
        support(), [](const AppStorageLayout&, const AppStorageLayout&) {
            throw AppStorageException(u"Disk full."_s);
        });
    EXPECT_THROW(service.applyPendingImportIfPresent(), AppStorageException);
    EXPECT_EQ(libraryMarker(live().databaseFilePath()), u"live"_s);
}

// A crash after the new library was in place and the staging folder gone: the backup is stale.
TEST_F(StagedImportTest, ABackupBesideACompleteLibraryIsNotRestored)
{
    writeLibraryDatabase(live().databaseFilePath(), u"imported"_s);
    writeLibraryDatabase(backup().databaseFilePath(), u"old"_s);
    EXPECT_FALSE(LegacyAppDirectoryImportService(support()).applyPendingImportIfPresent());
    EXPECT_EQ(libraryMarker(live().databaseFilePath()), u"imported"_s);
}

TEST(LibraryRootTest, TheDefaultRootIsTheSupportFolderWithItsLibraryFolders)
{
    test::TempDir dir;
    const QString support = dir.filePath(u"share/Vellora"_s);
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
    writeBytes(dir.filePath(u"blocked"_s), "a file");
    EXPECT_THROW(loadConfiguredAppStorageLayout({dir.filePath(u"blocked/root"_s), {}}),
                 AppStorageException);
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
    EXPECT_EQ(labels, (QStringList{u"App storage root"_s, u"Attachments"_s, u"Thumbnails"_s,
                                   u"Temporary fallback"_s}));
    EXPECT_EQ(listed.last().path, u"/home/me"_s);
}

} // namespace
} // namespace vellora
