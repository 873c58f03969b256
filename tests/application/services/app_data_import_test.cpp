/*
 * Tests the import of a backup ZIP: the checks that reject a bad archive, the swap that replaces
 * the live library with the imported one, the roll-back when the swap fails, and the file picker.
 * The fixture builds a live library under a temporary root, with its own database, preferences, an
 * older safety backup and an attachment, and keeps separate database bytes to put into archives.
 * makeService wires an AppDataImportService whose hand-over callback only records each
 * PreparedBackupImport. Tests then call swapInImportedLibrary and removeTree themselves.
 * Rejections are checked by comparing the root's whole tree before and after, with no restore
 * marker, no working folder and no hand-over left.
 */
#include "application/services/app_data_import_service.h"

#include "application/services/app_data_backup_service.h"
#include "application/services/sync_database_worker.h"
#include "infrastructure/storage/backup_archive_layout.h"

#include "backup_import_fixtures.h"
#include "core/logging/app_logger.h"
#include "core/utils/id_generator.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/storage/app_storage_exception.h"
#include "infrastructure/storage/app_storage_root.h"
#include "infrastructure/storage/backup_archive_picker.h"
#include "infrastructure/storage/restore_reset_marker_store.h"
#include "support/future_wait.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using test::ZipEntry;

// Reader errors append their own text after this, so it is matched as a prefix.
const QString notValidPrefix = u"The selected file is not a valid Vellora backup ZIP: "_s;
const QString invalidLayout = u"The selected backup ZIP has an invalid file layout."_s;
const QString liveWal =
    u"The selected backup ZIP contains live SQLite WAL files and cannot be imported safely."_s;
const QString missingDatabase = u"The selected backup ZIP is missing data.sqlite."_s;
// Raised for a trigger or view the schema does not itself define.
const QString foreignObjects = u"The selected backup ZIP contains a data.sqlite file with "
                               u"triggers or views that Vellora does not create."_s;

class AppDataImportTest : public ::testing::Test
{
public:
    // The live database renames its project to Live, while the archived bytes keep the fixture's
    // own name. A query after the swap therefore shows which database is in place.
    AppDataImportTest()
    {
        QDir().mkpath(root());
        QDir().mkpath(archives());
        liveDatabase =
            test::libraryDatabaseBytes(archives(), u"UPDATE projects SET name = 'Live';"_s);
        put(u"data.sqlite"_s, liveDatabase);
        put(u"preferences.ini"_s, "[General]\ndevice=this-one\n");
        // An older safety backup that the swap must keep.
        put(u"Vellora Safety Backups/vellora_backup_old.zip"_s, "old backup");
        put(u"attachments/ab/live.bin"_s, "live attachment");
        databaseBytes = test::libraryDatabaseBytes(archives());
    }

    QString root() const { return dir.filePath(u"Vellora"_s); }
    QString archives() const { return dir.filePath(u"archives"_s); }
    QString archivePath(const QString& name) const { return QDir(archives()).filePath(name); }

    void put(const QString& relative, const QByteArray& bytes) const
    {
        const QString path = QDir(root()).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A negative freeBytes keeps the service's own free-space check; any other value replaces it
    // with a fixed answer. account supplies the signed-in account, if any. The hand-over callback
    // only records the prepared import, so nothing is swapped until a test does it.
    std::unique_ptr<AppDataImportService>
    makeService(std::function<std::optional<QString>()> account = {}, qint64 freeBytes = -1)
    {
        AppDataImportService::Options options;
        if (freeBytes >= 0)
            options.freeSpace = [freeBytes](const QString&) {
                return freeBytes;
            };
        return std::make_unique<AppDataImportService>(
            AppStorageLayout(root()), PlatformDirectories{},
            AppDataImportService::Dependencies{nullptr, nullptr, clock, ids, logger,
                                               std::move(account),
                                               [this](const PreparedBackupImport& prepared) {
                                                   handedOver.push_back(prepared);
                                               }},
            options);
    }

    // The failure message of an import, or "" when it was handed over.
    QString importFailure(const QString& path, AppDataImportService& service)
    {
        // As in the export tests, the second wait rethrows the stored exception. Only
        // AppStorageException becomes text; an empty result means the import reached the
        // hand-over.
        const QFuture<void> done = service.importBackupArchive(path);
        test::waitForFinished(done);
        try {
            QFuture<void>(done).waitForFinished();
        } catch (const AppStorageException& error) {
            return error.message();
        }
        return {};
    }

    QStringList workingFolders() const
    {
        // The marker file beside the root shares the prefix; working folders are folders.
        return QDir(dir.path())
            .entryList({u".vellora_restore_*"_s}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // A minimal valid archive: the top folder entry, its database and one attachment. top names
    // the archive's only top folder.
    std::vector<ZipEntry> validEntries(const QString& top = u"Vellora"_s) const
    {
        return {{top + u"/"_s},
                {top + u"/data.sqlite"_s, databaseBytes},
                {top + u"/attachments/cd/picture.png"_s, "png bytes"}};
    }

    // Imports and swaps as the shell does, then deletes the working folder.
    AppDataImportResult importAndSwap(const QString& path, AppDataImportService& service)
    {
        // Exactly one hand-over is expected. If there is none, an empty result lets the test go on
        // and report its failed expectations.
        const QString failure = importFailure(path, service);
        EXPECT_EQ(failure, QString());
        EXPECT_EQ(handedOver.size(), 1u);
        if (handedOver.empty())
            return {};
        const PreparedBackupImport prepared = handedOver.back();
        const AppDataImportResult result = backup_import::swapInImportedLibrary(prepared, logger);
        // After the swap the working folder holds the replaced library, so it is deleted only
        // after the result is in hand.
        backup_import::removeTree(prepared.workingFolderPath);
        return result;
    }

    // An import of a valid archive, prepared and handed over for the swap.
    PreparedBackupImport preparedImport()
    {
        const QString path = archivePath(u"backup.zip"_s);
        test::writeZip(path, validEntries());
        EXPECT_EQ(importFailure(path, *makeService()), QString());
        EXPECT_EQ(handedOver.size(), 1u);
        return handedOver.empty() ? PreparedBackupImport{} : handedOver.back();
    }

    // Reads the restore marker from the root; nullopt means none was written.
    std::optional<RestoreResetMarker> marker() const
    {
        return LocalRestoreResetMarkerStore(AppStorageLayout(root())).read();
    }

    test::TempDir dir;
    // A fixed time in milliseconds since the epoch. The lock row written on import carries it.
    test::ManualClock clock{1'750'000'000'000};
    IdGenerator ids;
    AppLogger logger{[] { return nullptr; },
                     [](const QString&) {
                     }};
    // Every prepared import handed over, in order.
    std::vector<PreparedBackupImport> handedOver;
    QByteArray liveDatabase;
    QByteArray databaseBytes;
};

TEST_F(AppDataImportTest, RefusesEveryBadArchiveAndLeavesTheLibraryAsItWas)
{
    struct Case
    {
        const char* label;
        std::function<QString(AppDataImportTest&)> makeArchive; // gives its path
        QString message;                                        // a trailing ": " is a prefix
    };
    // Returns a maker that writes the entries to case.zip. The entries are captured by value, so
    // the maker outlives this scope.
    const auto zipOf = [](std::vector<ZipEntry> entries) {
        return [entries](AppDataImportTest& t) {
            const QString path = t.archivePath(u"case.zip"_s);
            test::writeZip(path, entries);
            return path;
        };
    };
    // Puts a database first under the top folder and appends more. A null argument means the
    // fixture's bytes. QByteArray("") is empty but not null, so the empty-database case still gets
    // its empty file.
    const auto withDatabase = [this](std::vector<ZipEntry> more, const QByteArray& database = {}) {
        std::vector<ZipEntry> entries{
            {u"Vellora/data.sqlite"_s, database.isNull() ? databaseBytes : database}};
        entries.insert(entries.end(), more.begin(), more.end());
        return entries;
    };
    const auto databaseWith = [this](const QString& extra) {
        return test::libraryDatabaseBytes(archives(), extra);
    };
    // Writes a valid archive, then rewrites it in place after damage is applied to its bytes.
    // Resizing to zero first means a shorter result leaves no stale tail.
    const auto damaged = [this](std::function<void(QByteArray&)> damage) {
        return [this, damage](AppDataImportTest& t) {
            const QString path = t.archivePath(u"case.zip"_s);
            test::writeZip(path, validEntries());
            QFile file(path);
            file.open(QIODevice::ReadWrite);
            QByteArray bytes = file.readAll();
            damage(bytes);
            file.resize(0);
            file.write(bytes);
            return path;
        };
    };

    // Cases run in order against one service. Each maker writes its archive, and the file is
    // removed after its checks so the next case starts clean.
    const std::vector<Case> cases = {
        {"no path", [](AppDataImportTest&) { return u"  "_s; },
         u"Choose a backup ZIP file to import."_s},
        {"missing file", [](AppDataImportTest& t) { return t.archivePath(u"gone.zip"_s); },
         u"The selected backup ZIP file is no longer available."_s},
        {"empty archive", zipOf({}), u"The selected backup ZIP is empty."_s},
        {"two top folders",
         zipOf({{u"a/data.sqlite"_s, databaseBytes}, {u"b/notes.txt"_s, "notes"}}),
         u"The selected backup ZIP must contain one Vellora app directory."_s},
        {"live wal", zipOf(withDatabase({{u"Vellora/data.sqlite-wal"_s, "wal"}})), liveWal},
        {"live shm", zipOf(withDatabase({{u"Vellora/data.sqlite-shm"_s, "shm"}})), liveWal},
        {"parent segment", zipOf(withDatabase({{u"../x"_s, "x"}})), invalidLayout},
        {"absolute name", zipOf(withDatabase({{u"/abs/data.sqlite"_s, "x"}})), invalidLayout},
        {"drive prefix", zipOf(withDatabase({{u"C:/x/data.sqlite"_s, "x"}})), invalidLayout},
        {"single point", zipOf(withDatabase({{u"."_s, "x"}})), invalidLayout},
        {"blank name", zipOf(withDatabase({{u"   "_s, "x"}})), invalidLayout},
        {"wal behind a point segment",
         zipOf(withDatabase({{u"Vellora/./data.sqlite-wal"_s, "wal"}})), invalidLayout},
        {"shm behind a climbing segment",
         zipOf(withDatabase({{u"Vellora/a/../data.sqlite-shm"_s, "shm"}})), invalidLayout},
        {"duplicate targets",
         zipOf(withDatabase({{u"Vellora/notes.txt"_s, "one"}, {u"Vellora\\notes.txt"_s, "two"}})),
         invalidLayout},
        {"symbolic link", zipOf(withDatabase({{u"Vellora/link"_s, "/etc/passwd", S_IFLNK | 0777}})),
         u"The selected backup ZIP contains unsupported symbolic links."_s},
        {"database only in a sub-folder", zipOf({{u"Vellora/sub/data.sqlite"_s, databaseBytes}}),
         missingDatabase},
        {"text file named .zip",
         [](AppDataImportTest& t) {
             // Plain text under a .zip name, so the reader rejects its format.
             const QString path = t.archivePath(u"notes.zip"_s);
             QFile file(path);
             file.open(QIODevice::WriteOnly);
             file.write("just some text, not an archive\n");
             return path;
         },
         notValidPrefix},
        {"cut in half", damaged([](QByteArray& bytes) { bytes.truncate(bytes.size() / 2); }),
         notValidPrefix},
        {"flipped data byte", damaged([this](QByteArray& bytes) {
             // Inside the stored database, past its header and the entry's name.
             const qsizetype at = bytes.indexOf(databaseBytes.left(64)) + 5000;
             // XOR with a non-zero byte always changes the byte, so the stored data no longer
             // matches the entry's CRC-32.
             bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
         }),
         notValidPrefix},
        {"entry larger than the free space",
         [](AppDataImportTest& t) {
             const QString path = t.archivePath(u"case.zip"_s);
             test::writeZip(path, t.validEntries());
             // A declared size of almost 4 GiB exceeds the 1 GiB the service is told is free, so
             // the check fails before anything is extracted.
             test::patchDeclaredSize(path, "Vellora/attachments/cd/picture.png", 0xfffffff0u);
             return path;
         },
         u"The selected backup ZIP is too large for the free disk space."_s},
        {"entry inflating past its declared size",
         [](AppDataImportTest& t) {
             const QString path = t.archivePath(u"case.zip"_s);
             test::writeZip(path, t.validEntries());
             // Declares 3 bytes for 9 bytes of content, so inflating runs past the declared size.
             test::patchDeclaredSize(path, "Vellora/attachments/cd/picture.png", 3);
             return path;
         },
         notValidPrefix},
        {"declared sizes whose sum wraps",
         [this](AppDataImportTest& t) {
             const QString path = t.archivePath(u"case.zip"_s);
             // Two entries of 2^63 bytes each sum to 2^64. That wraps a 64-bit total to just the
             // database's size, yet the service must still report it as too large.
             const quint64 half = quint64{1} << 63;
             test::writeZipDeclaring(path, {{"Vellora/data.sqlite", databaseBytes,
                                             static_cast<quint64>(databaseBytes.size())},
                                            {"Vellora/attachments/a.bin", "a", half},
                                            {"Vellora/attachments/b.bin", "b", half}});
             return path;
         },
         u"The selected backup ZIP is too large for the free disk space."_s},
        {"two entries of one name",
         [withDatabase](AppDataImportTest& t) {
             const QString path = t.archivePath(u"case.zip"_s);
             test::writeZip(path, withDatabase({{u"Vellora/notes.txt"_s, "one"},
                                                {u"Vellora/notez.txt"_s, "two"}}));
             QFile file(path);
             file.open(QIODevice::ReadWrite);
             // notez.txt and notes.txt have the same length, so the byte replacement keeps every
             // offset valid and yields two entries with one name.
             const QByteArray bytes = file.readAll().replace("notez.txt", "notes.txt");
             file.seek(0);
             file.write(bytes);
             return path;
         },
         invalidLayout},
        {"a file where a folder must go",
         zipOf(withDatabase({{u"Vellora/notes"_s, "a file"}, {u"Vellora/notes/a.txt"_s, "x"}})),
         u"Could not create the folder Vellora/notes."_s},
        {"empty database", zipOf(withDatabase({}, QByteArray(""))),
         u"The selected backup ZIP contains an empty data.sqlite file."_s},
        {"database that is not SQLite",
         zipOf(withDatabase({}, QByteArray("this is no database at all").repeated(200))),
         u"The selected backup ZIP contains a data.sqlite file that cannot be opened: "_s},
        {"database without projects",
         zipOf(withDatabase({}, databaseWith(u"DROP TABLE projects;"_s))),
         u"The selected backup ZIP does not look like a Vellora backup."_s},
        {"foreign trigger",
         zipOf(withDatabase({}, databaseWith(u"CREATE TRIGGER spy AFTER INSERT ON dialogs BEGIN "
                                             u"DELETE FROM projects; END;"_s))),
         foreignObjects},
        {"view",
         zipOf(withDatabase(
             {}, databaseWith(u"CREATE VIEW every_project AS SELECT * FROM projects;"_s))),
         foreignObjects},
        {"newer schema", zipOf(withDatabase({}, databaseWith(u"PRAGMA user_version = 99;"_s))),
         u"The selected backup ZIP was made by a newer version of Vellora and cannot be imported."_s},
    };

    // The root's whole tree, bytes included, captured once to compare after every rejection.
    const QMap<QString, QByteArray> before = test::treeOf(root());
    // Free space fixed at 1 GiB, so the size cases do not depend on the real disk.
    const auto service = makeService({}, 1LL << 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = c.makeArchive(*this);
        const QString failure = importFailure(path, *service);
        // A message ending in ": " is a prefix. The reader's own non-empty text must follow it.
        if (c.message.endsWith(u": "_s)) {
            EXPECT_TRUE(failure.startsWith(c.message)) << failure.toStdString();
            EXPECT_GT(failure.size(), c.message.size()) << "the reader's own text follows";
        } else {
            EXPECT_EQ(failure, c.message);
        }
        // Each rejection leaves the live tree unchanged, with no marker, no working folder and no
        // hand-over.
        EXPECT_EQ(test::treeOf(root()), before);
        EXPECT_EQ(marker(), std::nullopt);
        EXPECT_TRUE(workingFolders().isEmpty()) << workingFolders().join(u", "_s).toStdString();
        EXPECT_TRUE(handedOver.empty());
        // Removed so the next case cannot pick up this one's archive.
        QFile::remove(path);
    }
}

// Reads an SQL script from the migration fixture folder. A missing file throws, naming the file.
QString fixtureScript(const QString& name)
{
    QFile file(QStringLiteral(VELLORA_MIGRATION_FIXTURES) + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name.toStdString());
    return QString::fromUtf8(file.readAll());
}

int schemaVersionOf(const QString& path)
{
    sql::Connection connection(path);
    return connection.selectValue<int>(u"PRAGMA user_version;"_s).value_or(-1);
}

TEST_F(AppDataImportTest, SwapsInTheArchiveAndKeepsThisInstallationsOwnFiles)
{
    std::vector<ZipEntry> entries = validEntries();
    // Another device's own files travel in the archive but must not replace this one's.
    entries.push_back({u"Vellora/preferences.ini"_s, "[General]\ndevice=other-device\n"});
    // The marker files, foreign safety backups and logs in the archive are all dropped, and the
    // local preferences stay.
    entries.push_back({u"Vellora/.vellora_start_as_new_install"_s, ""});
    entries.push_back({u"Vellora/Vellora Safety Backups/theirs.zip"_s, "their backup"});
    entries.push_back({u"Vellora/logs/other.log"_s, "their log"});
    const QString path = archivePath(u"vellora_backup_2026.zip"_s);
    test::writeZip(path, entries);

    // The account id arrives padded with spaces; the marker and the lock hold it trimmed.
    const auto service = makeService([] { return std::optional<QString>(u" account-1 "_s); });
    const AppDataImportResult result = importAndSwap(path, *service);

    EXPECT_EQ(result.archiveFileName, u"vellora_backup_2026.zip"_s);
    const QMap<QString, QByteArray> tree = test::treeOf(root());
    EXPECT_TRUE(tree.contains(u"attachments/cd/picture.png"_s));
    EXPECT_FALSE(tree.contains(u"attachments/ab/live.bin"_s)) << "the old library is gone";
    // thumbnails exists even though the archive has no such entry.
    EXPECT_TRUE(tree.contains(u"thumbnails/"_s));
    EXPECT_FALSE(tree.contains(u".vellora_start_as_new_install"_s));
    EXPECT_FALSE(tree.contains(u".vellora_import_in_progress"_s));
    EXPECT_FALSE(tree.contains(u"logs/other.log"_s));
    EXPECT_FALSE(tree.contains(u"Vellora Safety Backups/theirs.zip"_s));
    EXPECT_TRUE(tree.contains(u"Vellora Safety Backups/vellora_backup_old.zip"_s));
    QFile preferences(QDir(root()).filePath(u"preferences.ini"_s));
    ASSERT_TRUE(preferences.open(QIODevice::ReadOnly));
    EXPECT_EQ(preferences.readAll(), QByteArray("[General]\ndevice=this-one\n"));
    EXPECT_TRUE(workingFolders().isEmpty());

    const std::optional<RestoreResetMarker> written = marker();
    ASSERT_TRUE(written);
    // The expected counts come from the archived database: one project, one conversation, one
    // dialog and no snippets.
    EXPECT_EQ(written->phase, RestoreResetMarker::localReplacedBackendResetRequired);
    EXPECT_EQ(written->accountId, std::optional<QString>(u"account-1"_s));
    EXPECT_EQ(
        written->expectedCounts,
        (RestoreResetExpectedCounts{
            {u"projects"_s, 1}, {u"conversations"_s, 1}, {u"dialogs"_s, 1}, {u"snippets"_s, 0}}));
    // The fingerprint is "sha256:" followed by the lowercase hex SHA-256 of the archive file's
    // bytes.
    QFile archive(path);
    archive.open(QIODevice::ReadOnly);
    EXPECT_EQ(
        written->backupFingerprint,
        u"sha256:"_s +
            QString::fromLatin1(
                QCryptographicHash::hash(archive.readAll(), QCryptographicHash::Sha256).toHex()));
    // The creation time is written in UTC, ending in Z.
    EXPECT_TRUE(written->backupCreatedAt && written->backupCreatedAt->endsWith(u'Z'));

    sql::Connection connection(QDir(root()).filePath(u"data.sqlite"_s));
    // One lock row for the signed-in account, owned by the marker's client restore id and stamped
    // with the clock's current time.
    const auto locks = connection.select(
        u"SELECT lock_key, operation, account_id, owner_id, acquired_at FROM "
        u"local_library_operation_locks;"_s,
        [](const sql::Statement& row) {
            return QStringList{row.get<QString>(0), row.get<QString>(1), row.get<QString>(2),
                               row.get<QString>(3), QString::number(row.get<qint64>(4))};
        });
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks[0],
              (QStringList{u"exclusive_library_mutation"_s, u"restore_reset"_s, u"account-1"_s,
                           written->clientRestoreId, QString::number(clock.nowMs())}));
    // The project carries the archive's name, not the live database's Live.
    EXPECT_EQ(connection.selectValue<QString>(u"SELECT name FROM projects WHERE id = 'p_1';"_s),
              std::optional<QString>(u"Alpha"_s));
}

TEST_F(AppDataImportTest, ClearsTheSyncBookkeepingAndWritesNoLockWhenSignedOut)
{
    const QString path = archivePath(u"backup.zip"_s);
    // The archived database carries a lock row and sync state from an old account; the import
    // clears both.
    test::writeZip(
        path,
        {{u"Vellora/data.sqlite"_s,
          test::libraryDatabaseBytes(
              archives(),
              u"INSERT INTO local_library_operation_locks VALUES ('exclusive_library_"
              u"mutation', 'restore_reset', 'old-account', 'old-owner', 5);"
              u"INSERT INTO sync_state (account_id, created_at, updated_at) VALUES ('old-account', "
              u"1, 1);"_s)}});
    // A blank account reads as signed out: the marker has no account and no new lock is written.
    const auto service = makeService([] { return std::optional<QString>(u"  "_s); });
    importAndSwap(path, *service);

    ASSERT_TRUE(marker());
    EXPECT_EQ(marker()->accountId, std::nullopt);
    sql::Connection connection(QDir(root()).filePath(u"data.sqlite"_s));
    EXPECT_EQ(connection.selectValue<int>(u"SELECT COUNT(*) FROM local_library_operation_locks;"_s),
              std::optional<int>(0));
    EXPECT_EQ(connection.selectValue<int>(u"SELECT COUNT(*) FROM sync_state;"_s),
              std::optional<int>(0));
}

TEST_F(AppDataImportTest, ImportsOlderAndUnusuallyWrittenArchives)
{
    struct Case
    {
        const char* label;
        std::vector<ZipEntry> entries;
    };
    // Three triggers an older version created. Unlike the foreign-trigger case, these are
    // accepted, and none remain after import.
    const QString legacyTriggers =
        u"CREATE TRIGGER dialogs_sync_conversation_status_after_insert AFTER INSERT ON dialogs "
        u"BEGIN SELECT 1; END;"
        u"CREATE TRIGGER dialogs_sync_conversation_status_after_update AFTER UPDATE ON dialogs "
        u"BEGIN SELECT 1; END;"
        u"CREATE TRIGGER dialogs_sync_conversation_status_after_delete AFTER DELETE ON dialogs "
        u"BEGIN SELECT 1; END;"_s;
    // A database built from the schema 8 fixture script, which the import must migrate to the
    // current version.
    const QString olderSchemaPath = QDir(archives()).filePath(u"schema8.sqlite"_s);
    {
        sql::Connection connection(olderSchemaPath);
        connection.executeScript(fixtureScript(u"schema_v8.sql"_s));
    }
    QFile olderSchema(olderSchemaPath);
    olderSchema.open(QIODevice::ReadOnly);
    // The last case also maps backslashes to folder separators and keeps a WAL-named file that is
    // not beside the root database.
    const std::vector<Case> cases = {
        {"the three triggers of an older version",
         {{u"Vellora/data.sqlite"_s, test::libraryDatabaseBytes(archives(), legacyTriggers)}}},
        {"schema version 8", {{u"Vellora/data.sqlite"_s, olderSchema.readAll()}}},
        {"backslash separators and a deeper WAL file",
         {{u"Vellora\\data.sqlite"_s, databaseBytes},
          {u"Vellora\\notes\\data.sqlite-wal"_s, "kept as a plain file"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = archivePath(u"case.zip"_s);
        test::writeZip(path, c.entries);
        // A fresh service and an empty hand-over list for each case, so importAndSwap sees exactly
        // one hand-over.
        handedOver.clear();
        const auto service = makeService();
        importAndSwap(path, *service);
        const QString database = QDir(root()).filePath(u"data.sqlite"_s);
        // No -wal file next to the imported database; the schema is current and no trigger is
        // left.
        EXPECT_FALSE(QFileInfo::exists(database + u"-wal"_s));
        EXPECT_EQ(schemaVersionOf(database), AppDatabase::currentSchemaVersion);
        sql::Connection connection(database);
        EXPECT_EQ(connection.selectValue<int>(
                      u"SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger';"_s),
                  std::optional<int>(0));
        QFile::remove(path);
    }
    // The nested WAL-named file from the last case was restored as an ordinary file.
    EXPECT_TRUE(QFileInfo::exists(QDir(root()).filePath(u"notes/data.sqlite-wal"_s)));

    // Folder entries written with backslashes, as some archivers on Windows make them.
    const QString path = archivePath(u"backslashes.zip"_s);
    test::writeZip(path, {{u"Vellora\\"_s},
                          {u"Vellora\\attachments\\"_s},
                          {u"Vellora\\attachments\\ab\\"_s},
                          {u"Vellora\\attachments\\ab\\picture.png"_s, "png bytes"},
                          {u"Vellora\\data.sqlite"_s, databaseBytes}});
    handedOver.clear();
    importAndSwap(path, *makeService());
    EXPECT_TRUE(QFileInfo(QDir(root()).filePath(u"attachments/ab"_s)).isDir());
    QFile picture(QDir(root()).filePath(u"attachments/ab/picture.png"_s));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_EQ(picture.readAll(), "png bytes");
}

TEST_F(AppDataImportTest, PutsTheOldLibraryBackWhenTheImportedOneCannotTakeItsPlace)
{
    // A valid import stops at the hand-over, leaving the live root untouched until the swap.
    const PreparedBackupImport prepared = preparedImport();
    ASSERT_FALSE(prepared.workingFolderPath.isEmpty());
    const QMap<QString, QByteArray> before = test::treeOf(root());
    // The second rename finds nothing to move.
    backup_import::removeTree(prepared.importedRootPath);

    // The swap throws, and the roll-back restores the old tree byte for byte with no marker
    // written.
    EXPECT_THROW(backup_import::swapInImportedLibrary(prepared, logger), AppDataImportException);
    EXPECT_EQ(test::treeOf(root()), before);
    EXPECT_EQ(marker(), std::nullopt);
}

TEST_F(AppDataImportTest, AFailedPutBackKeepsTheOldLibraryForTheNextStart)
{
    const PreparedBackupImport prepared = preparedImport();
    ASSERT_FALSE(prepared.workingFolderPath.isEmpty());
    QDir().mkpath(QDir(root()).filePath(u"thumbnails"_s)); // as any start makes it
    const QMap<QString, QByteArray> before = test::treeOf(root());
    // The log sink makes the root anew for its folder as soon as the old one is moved aside,
    // and writes into it again while the roll-back clears it: both renames fail.
    const QString logFile = QDir(root()).filePath(u"logs/vellora.log"_s);
    // Recreates the logs folder and appends a line, as the log sink would.
    const auto logLine = [&] {
        QDir().mkpath(QFileInfo(logFile).absolutePath());
        QFile file(logFile);
        file.open(QIODevice::WriteOnly | QIODevice::Append);
        file.write("a line\n");
    };
    // The line is written right after the root is moved aside and again while the roll-back
    // deletes entries, so the root never stays empty long enough to rename.
    EXPECT_THROW(backup_import::swapInImportedLibrary(prepared, logger,
                                                      [&](std::string_view step) {
                                                          if (step == "renamed-aside" ||
                                                              step == "deleted-entry")
                                                              logLine();
                                                      }),
                 AppDataImportException);
    // The root has no database now; the old library sits only inside the working folder.
    ASSERT_FALSE(QFileInfo::exists(QDir(root()).filePath(u"data.sqlite"_s)));

    // What the shell does after the swap must not delete the only copy of the old library.
    EXPECT_FALSE(backup_import::removeWorkingFolder(prepared.workingFolderPath, root()));
    ASSERT_TRUE(QFileInfo::exists(
        QDir(backup_import::currentPath(prepared.workingFolderPath)).filePath(u"data.sqlite"_s)));

    // The next start puts it back, the root's new log folder going with the working folder.
    loadConfiguredAppStorageLayout(AppStorageRootSource{root(), dir.path()});
    EXPECT_EQ(test::treeOf(root()), before);
    EXPECT_EQ(marker(), std::nullopt);
    EXPECT_TRUE(workingFolders().isEmpty()) << workingFolders().join(u", "_s).toStdString();
}

// Answers the file dialog as a user would and remembers the folder it opened in.
class ScriptedArchivePicker final : public BackupArchivePicker
{
public:
    QFuture<std::optional<QString>>
    pickArchive(const std::optional<QString>& initialDirectory) override
    {
        // Records the starting folder, then answers at once with answer.
        openedIn = initialDirectory;
        return QtFuture::makeReadyFuture(answer);
    }

    std::optional<QString> answer;
    std::optional<QString> openedIn;
};

TEST_F(AppDataImportTest, PicksAnArchiveStartingInDownloadsWhenThereIsOne)
{
    ScriptedArchivePicker picker;
    PlatformDirectories directories;
    directories.documents = dir.filePath(u"Documents"_s);
    directories.downloads = dir.filePath(u"Downloads"_s);
    // Builds a service where only the picker varies, with no account source and no hand-over
    // callback.
    const auto serviceWith = [&](BackupArchivePicker* chosen) {
        return std::make_unique<AppDataImportService>(
            AppStorageLayout(root()), directories,
            AppDataImportService::Dependencies{nullptr, chosen, clock, ids, logger, {}, {}},
            AppDataImportService::Options{});
    };
    const auto service = serviceWith(&picker);

    // Surrounding spaces are trimmed from the chosen path.
    picker.answer = u"  /backups/vellora_backup_1.zip  "_s;
    EXPECT_EQ(service->pickBackupArchiveFile().result(),
              std::optional<QString>(u"/backups/vellora_backup_1.zip"_s));
    EXPECT_EQ(picker.openedIn, directories.documents) << "no downloads folder on disk";
    QDir().mkpath(*directories.downloads);
    picker.answer = std::nullopt;
    EXPECT_EQ(service->pickBackupArchiveFile().result(), std::nullopt);
    EXPECT_EQ(picker.openedIn, directories.downloads);
    // A blank answer counts as cancelled, the same as no answer.
    picker.answer = u"   "_s;
    EXPECT_EQ(service->pickBackupArchiveFile().result(), std::nullopt);

    try {
        // With no picker, the call throws at once instead of through the future.
        serviceWith(nullptr)->pickBackupArchiveFile();
        ADD_FAILURE() << "no picker, no choice";
    } catch (const AppStorageException& error) {
        EXPECT_EQ(error.message(), u"Choosing a backup file is not available on this platform."_s);
    }
}

// Every row of the content tables, as text.
QStringList contentRows(const QString& databasePath)
{
    sql::Connection connection(databasePath);
    QStringList rows;
    for (const QString& table : {u"projects"_s, u"conversations"_s, u"dialogs"_s, u"tags"_s,
                                 u"dialog_tags"_s, u"attachments"_s, u"snippets"_s}) {
        const auto tableRows = connection.select(
            u"SELECT * FROM "_s + table + u" ORDER BY 1, 2;"_s,
            [&table](const sql::Statement& row) -> QString {
                QStringList values;
                for (int column = 0; column < row.columnCount(); ++column)
                    values << (row.isNull(column) ? u"NULL"_s
                                                  : QString::fromUtf8(row.blob(column)));
                return table + u": "_s + values.join(u" | "_s);
            });
        for (const QString& row : tableRows)
            rows << row;
    }
    return rows;
}

TEST_F(AppDataImportTest, AnExportedLibraryImportsWithEveryFileAndRow)
{
    // The library to export, beside the live one the import replaces.
    const QString source = dir.filePath(u"source/Vellora"_s);
    const auto write = [&source](const QString& relative, const QByteArray& bytes) {
        const QString path = QDir(source).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    };
    write(u"attachments/ab/Grüße – 日本語.txt"_s, "utf-8 names");
    write(u"attachments/cd/empty.bin"_s, "");
    // Shares the database's file name deeper in the tree, so it must travel as a plain file.
    write(u"attachments/ef/data.sqlite"_s, "a nested file that only shares the name");
    // An empty folder must survive both export and import.
    QDir().mkpath(QDir(source).filePath(u"thumbnails/empty folder"_s));
    {
        AppDatabase database(QDir(source).filePath(u"data.sqlite"_s), clock);
        database.waitForOpen();
        database.connection().executeScript(
            u"INSERT INTO projects (id, name, normalized_name, created_at, updated_at) VALUES "
            u"('p_9', 'Ünïcode project', 'ünïcode project', 1, 2);"
            u"INSERT INTO conversations (id, project_id, title, created_at, updated_at, "
            u"last_activity_at) VALUES ('c_9', 'p_9', 'Task', 3, 4, 5);"
            u"INSERT INTO dialogs (id, conversation_id, created_at, updated_at) VALUES "
            u"('d_9', 'c_9', 6, 7);"_s);
        // The worker and backup service exist only for the export. The worker is stopped and the
        // database closed before the import, so the exported library is no longer in use.
        SyncDatabaseWorker worker(database, clock);
        PlatformDirectories directories;
        directories.temporary = dir.filePath(u"tmp"_s);
        QDir().mkpath(*directories.temporary);
        // Empty Options: no zone and no step observer.
        AppDataBackupService backups(worker, AppStorageLayout(source), nullptr, directories, clock,
                                     logger, {});
        const AppDataBackupResult exported =
            test::awaitResult(backups.createBackupInDirectory(archives()));
        worker.stop();
        database.close();

        const auto service = makeService();
        importAndSwap(exported.archivePath, *service);
    }

    QMap<QString, QByteArray> expected = test::treeOf(source);
    QMap<QString, QByteArray> imported = test::treeOf(root());
    // Both trees drop the root names the export leaves out and the import keeps per installation,
    // so only library content is compared.
    for (QMap<QString, QByteArray>* tree : {&expected, &imported}) {
        tree->removeIf([](const auto& entry) {
            return backup_archive::isLeftOutRootName(entry.key().section(u'/', 0, 0));
        });
    }
    // Keys are compared first, so a missing or extra path is reported before any difference in
    // bytes.
    EXPECT_EQ(imported.keys(), expected.keys());
    EXPECT_EQ(imported, expected);
    // The imported database holds every content row of the source, value for value.
    EXPECT_EQ(contentRows(QDir(root()).filePath(u"data.sqlite"_s)),
              contentRows(QDir(source).filePath(u"data.sqlite"_s)));
}

} // namespace
} // namespace vellora
