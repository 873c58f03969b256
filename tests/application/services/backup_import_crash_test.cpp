#include "backup_import_fixtures.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/storage/app_storage_root.h"
#include "infrastructure/storage/restore_reset_marker_store.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

const QByteArray livePreferences = "[General]\ndevice=this-one\n";

// Attachment files of `count` × `size` seeded random bytes under `folder`.
std::vector<test::ZipEntry> attachmentEntries(const QString& folder, int count, qsizetype size,
                                              quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<test::ZipEntry> entries;
    for (int i = 0; i < count; ++i) {
        QByteArray bytes(size, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
        entries.push_back({folder + u"/file_%1.bin"_s.arg(i), bytes});
    }
    return entries;
}

// "path hash" of every file below attachments/, readable when a comparison fails.
std::vector<std::string> attachmentsOf(const QMap<QString, QByteArray>& tree)
{
    std::vector<std::string> attachments;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        if (it.key().startsWith(u"attachments/"_s) && !it.key().endsWith(u'/'))
            attachments.push_back(it.key().toStdString() + ' ' +
                                  it.value().toHex().left(12).toStdString());
    }
    return attachments;
}

// A live library and an archive of another; a child process imports the archive and is killed
// at one point; then the program's start-up runs over what it left.
class BackupImportCrashTest : public ::testing::Test
{
protected:
    QString root() const { return dir.filePath(u"Vellora"_s); }
    QString archive() const { return dir.filePath(u"backup.zip"_s); }

    void writeArchive(int files, qsizetype fileSize)
    {
        std::vector<test::ZipEntry> entries{
            {u"Vellora/data.sqlite"_s, test::libraryDatabaseBytes(dir.path())}};
        const auto attachments =
            attachmentEntries(u"Vellora/attachments/imported"_s, files, fileSize, 7);
        entries.insert(entries.end(), attachments.begin(), attachments.end());
        test::writeZip(archive(), entries);
        QMap<QString, QByteArray> tree;
        for (const test::ZipEntry& entry : attachments)
            tree.insert(entry.name.mid(u"Vellora/"_s.size()),
                        QCryptographicHash::hash(entry.content, QCryptographicHash::Sha256));
        importedAttachments = attachmentsOf(tree);
    }

    // The live library as it stands before every run.
    void resetLiveLibrary()
    {
        QDir(root()).removeRecursively();
        const QFileInfoList beside =
            QDir(dir.path())
                .entryInfoList({u".vellora_restore_*"_s},
                               QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : beside) {
            if (entry.isDir())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
        // Made once and copied: every run starts from the same bytes.
        if (liveDatabase.isEmpty())
            liveDatabase =
                test::libraryDatabaseBytes(dir.path(), u"UPDATE projects SET name = 'Live';"_s);
        put(u"data.sqlite"_s, liveDatabase);
        put(u"preferences.ini"_s, livePreferences);
        put(u"Vellora Safety Backups/vellora_backup_old.zip"_s, "old backup");
        for (const test::ZipEntry& entry : attachmentEntries(u"attachments/live"_s, 3, 4096, 3))
            put(entry.name, entry.content);
        liveAttachments = attachmentsOf(test::treeOf(root()));
    }

    void put(const QString& relative, const QByteArray& bytes) const
    {
        const QString path = QDir(root()).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

    // Runs the child; true when it killed itself.
    bool runChild(const QString& step, long occurrence, QByteArray* output = nullptr) const
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(VELLORA_BACKUP_IMPORT_CHILD),
                    {root(), archive(), step, QString::number(occurrence)});
        EXPECT_TRUE(child.waitForFinished(300'000));
        if (output)
            *output = child.readAllStandardOutput();
        return child.exitStatus() == QProcess::CrashExit;
    }

    // The program's start-up over what the child left; then either library must stand whole.
    // Gives true for the imported library, false for the old one.
    bool startAndCheck() const
    {
        loadConfiguredAppStorageLayout(AppStorageRootSource{root(), dir.path()});
        const QString database = QDir(root()).filePath(u"data.sqlite"_s);
        bool imported = false;
        {
            sql::Connection connection(database);
            EXPECT_EQ(connection.selectValue<QString>(u"PRAGMA integrity_check;"_s),
                      std::optional<QString>(u"ok"_s));
            const auto project =
                connection.selectValue<QString>(u"SELECT name FROM projects WHERE id = 'p_1';"_s);
            EXPECT_TRUE(project == u"Live"_s || project == u"Alpha"_s);
            imported = project == u"Alpha"_s;
        }
        const QMap<QString, QByteArray> tree = test::treeOf(root());
        EXPECT_EQ(attachmentsOf(tree), imported ? importedAttachments : liveAttachments);
        const std::optional<RestoreResetMarker> marker =
            LocalRestoreResetMarkerStore(AppStorageLayout(root())).read();
        if (imported) {
            EXPECT_TRUE(marker &&
                        marker->phase == RestoreResetMarker::localReplacedBackendResetRequired);
        } else {
            EXPECT_EQ(marker, std::nullopt);
        }
        QFile preferences(QDir(root()).filePath(u"preferences.ini"_s));
        EXPECT_TRUE(preferences.open(QIODevice::ReadOnly));
        EXPECT_EQ(preferences.readAll(), livePreferences);
        EXPECT_TRUE(tree.contains(u"Vellora Safety Backups/vellora_backup_old.zip"_s));
        EXPECT_FALSE(tree.contains(u".vellora_import_in_progress"_s));
        const QStringList leftovers =
            QDir(dir.path())
                .entryList({u".vellora_restore_*"_s},
                           QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(u", "_s).toStdString();
        return imported;
    }

    test::TempDir dir;
    QByteArray liveDatabase;
    std::vector<std::string> liveAttachments;
    std::vector<std::string> importedAttachments;
};

TEST_F(BackupImportCrashTest, EveryStepLeavesTheOldOrTheImportedLibraryWhole)
{
    struct Case
    {
        const char* step;
        long occurrence;
        bool imported;
    };
    const Case cases[] = {
        {"extracted-entry", 2, false}, {"journal-written", 1, false}, {"marker-written", 1, false},
        {"closed", 1, false},          {"renamed-aside", 1, false},   {"renamed-in", 1, true},
        {"carried-over", 1, true},     {"marker-advanced", 1, true},  {"sentinel-removed", 1, true},
        {"deleted-entry", 3, true},
    };
    writeArchive(4, 64 * 1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        resetLiveLibrary();
        ASSERT_TRUE(runChild(QString::fromLatin1(c.step), c.occurrence)) << "never reached";
        EXPECT_EQ(startAndCheck(), c.imported);
        // A second start finds nothing more to do.
        EXPECT_EQ(startAndCheck(), c.imported);
    }
}

TEST_F(BackupImportCrashTest, AKillBetweenTheRenamesWithALostJournalPutsTheOldLibraryBack)
{
    // Killed with the old library moved aside and nothing in its place; then the journal or the
    // marker is lost, and the log sink of the next start may make the root anew for its folder.
    struct Case
    {
        const char* label;
        bool removeJournal;
        QByteArray journal; // written when not removed
        bool removeMarker;
        bool logFolderAtRoot;
    };
    const Case cases[] = {
        {"missing journal", true, {}, false, true},
        {"damaged journal", false, "{\"clientRestoreId\": tr", false, true},
        {"journal of no import", false, "[]", false, true},
        {"missing journal, no root", true, {}, false, false},
        {"missing journal and marker", true, {}, true, true},
        {"missing marker, no root", false, {}, true, false},
    };
    writeArchive(2, 4096);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        resetLiveLibrary();
        ASSERT_TRUE(runChild(u"renamed-aside"_s, 1)) << "never reached";
        const QStringList folders =
            QDir(dir.path())
                .entryList({u".vellora_restore_*"_s},
                           QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        ASSERT_EQ(folders.size(), 1);
        const QString journal = QDir(dir.filePath(folders[0])).filePath(u"import.json"_s);
        if (c.removeJournal) {
            ASSERT_TRUE(QFile::remove(journal));
        } else if (!c.journal.isNull()) {
            QFile file(journal);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.journal);
        }
        if (c.removeMarker)
            LocalRestoreResetMarkerStore(AppStorageLayout(root())).clear();
        if (c.logFolderAtRoot)
            put(u"logs/vellora.log"_s, "a line of the next start\n");
        EXPECT_FALSE(startAndCheck());
        EXPECT_FALSE(startAndCheck());
    }
}

TEST_F(BackupImportCrashTest, SeededRandomKillsOfALargeImportLeaveOneLibraryWhole)
{
    // 48 files: kills land inside long extraction and deletion runs. The kill points are the
    // boundaries between entries, so the files' size moves none of them: small files keep the
    // twenty runs cheap under the sanitizers.
    writeArchive(48, 16 * 1024);
    resetLiveLibrary();
    QByteArray output;
    ASSERT_FALSE(runChild(u"count"_s, 0, &output));
    const long steps = output.trimmed().toLong();
    ASSERT_GT(steps, 48) << "a step per extracted file at least";
    ASSERT_TRUE(startAndCheck());

    QRandomGenerator random(20260622);
    for (int run = 0; run < 20; ++run) {
        const long point = 1 + static_cast<long>(random.bounded(static_cast<quint32>(steps)));
        SCOPED_TRACE(point);
        resetLiveLibrary();
        ASSERT_TRUE(runChild(u"any"_s, point));
        startAndCheck();
    }
}

} // namespace
} // namespace vellora
