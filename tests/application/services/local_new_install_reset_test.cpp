/*
 * Tests the reset that runs when a flag file sits in the application-support folder: it wipes the
 * local library and app state so the next start behaves like a fresh install. The fixture builds a
 * full library in the support folder, plus logs, import folders, one preference and three secure
 * values. Each test raises the flag or leaves it down, calls applyPendingResetIfPresent, and uses
 * cleaned() to check which files went and which stayed. Secure-storage failures are simulated by
 * the in-memory secure value store. A selection file can name a second root, which is cleaned only
 * when it passes every check.
 */
#include "application/services/local_new_install_reset_service.h"

#include "infrastructure/preferences/in_memory_preference_store.h"
#include "support/in_memory_secure_value_store.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// What a library root holds that the reset must delete.
const QStringList libraryItems = {
    u"vellora.storage.json"_s,   u"data.sqlite"_s,        u"data.sqlite-wal"_s,
    u"data.sqlite-shm"_s,        u"attachments/a.bin"_s,  u"thumbnails/t.png"_s,
    u"vellora.sqlite"_s,         u"vellora.sqlite-shm"_s, u".vellora_staging_x/part"_s,
    u".vellora_staging_y.tmp"_s,
};
// What stands beside it and must stay.
const QStringList keptItems = {u"notes.txt"_s, u".vellora_stagingx"_s,
                               u"Vellora Safety Backups/vellora_backup_1.zip"_s};

class LocalNewInstallResetTest : public ::testing::Test
{
protected:
    // Every test starts from a library in the support folder, the support-only folders the reset
    // removes, one preference and three secure values; of these, only other.secret must survive a
    // reset.
    LocalNewInstallResetTest()
    {
        makeLibrary(support());
        put(support(), u"preferences.ini"_s);
        put(support(), u"logs/vellora.log"_s);
        put(support(), u".vellora_legacy_import/data.sqlite"_s);
        put(support(), u".vellora_legacy_import_backup/data.sqlite"_s);
        preferences.setString(u"app.selectedTheme"_s, u"dark"_s);
        secureValues.values.insert(u"auth.refresh_token"_s, u"token"_s);
        secureValues.values.insert(u"legal_acceptance.local_record"_s, u"{}"_s);
        secureValues.values.insert(u"other.secret"_s, u"kept"_s);
    }

    // A fake application-support folder inside the temp directory. other() is a second library
    // root that only a valid selection may clean.
    QString support() const { return dir.filePath(u"support/Vellora"_s); }
    QString other() const { return dir.filePath(u"elsewhere/Library"_s); }

    // Writes `bytes` to root/relative, creating the parent folders first. An ASSERT failure inside
    // this void helper only returns from the helper; the calling test carries on.
    static void put(const QString& root, const QString& relative, const QByteArray& bytes = "x")
    {
        const QString path = QDir(root).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Fills `root` with every library item and every kept item. It also puts the reset marker, its
    // temporary twin and an import working folder in the parent, since cleaned() expects those to
    // go too.
    static void makeLibrary(const QString& root)
    {
        for (const QString& item : libraryItems + keptItems)
            put(root, item);
        // The marker, its twin and a working folder of an import beside the root.
        const QString parent = QFileInfo(root).absolutePath();
        put(parent, u".vellora_restore_reset_marker.json"_s);
        put(parent, u".vellora_restore_reset_marker.json.tmp"_s);
        put(parent, u".vellora_restore_2026-06-22_14-05-09_042/import.json"_s);
    }

    // Whether the reset cleaned `root` (and beside it), checking that it kept what it must.
    static bool cleaned(const QString& root)
    {
        // Kept items must survive whether or not the root was cleaned.
        for (const QString& item : keptItems)
            EXPECT_TRUE(QFileInfo::exists(QDir(root).filePath(item))) << item.toStdString();
        const QString parent = QFileInfo(root).absolutePath();
        // Counts leftovers: the ten library items, the attachments folder and three items in the
        // parent. A fully cleaned root leaves 0 and an untouched one leaves 10 + 4 = 14, so any
        // other count means the reset stopped partway.
        int left = 0;
        for (const QString& item : libraryItems)
            left += QFileInfo::exists(QDir(root).filePath(item));
        left += QFileInfo::exists(QDir(root).filePath(u"attachments"_s));
        left += QFileInfo::exists(QDir(parent).filePath(u".vellora_restore_reset_marker.json"_s));
        left +=
            QFileInfo::exists(QDir(parent).filePath(u".vellora_restore_reset_marker.json.tmp"_s));
        left +=
            QFileInfo::exists(QDir(parent).filePath(u".vellora_restore_2026-06-22_14-05-09_042"_s));
        EXPECT_TRUE(left == 0 || left == libraryItems.size() + 4) << "partly cleaned: " << left;
        return left == 0;
    }

    // Writes the storage-selection file, whose selectedRootPath may point the reset at a second
    // library root.
    void select(const QByteArray& json) { put(support(), u"app_storage_selection.json"_s, json); }

    // A new service is made for every call over the same preferences and secure values, so a
    // second reset sees exactly what the first one left behind.
    bool reset() { return service().applyPendingResetIfPresent(); }
    LocalNewInstallResetService service()
    {
        return LocalNewInstallResetService(support(), preferences, secureValues);
    }
    // The flag is an empty file; its presence alone asks for the reset.
    void raiseFlag() { put(support(), u".vellora_start_as_new_install"_s, ""); }

    test::TempDir dir;
    InMemoryPreferenceStore preferences;
    test::InMemorySecureValueStore secureValues;
};

// Without the flag, reset returns false and leaves the library, the selection file, the preference
// and every secure value alone.
TEST_F(LocalNewInstallResetTest, WithoutTheFlagFileNothingIsTouched)
{
    select(R"({"selectedRootPath": "/nowhere"})");
    EXPECT_FALSE(reset());
    EXPECT_FALSE(cleaned(support()));
    EXPECT_TRUE(QFileInfo::exists(QDir(support()).filePath(u"app_storage_selection.json"_s)));
    EXPECT_EQ(preferences.keys(), QStringList{u"app.selectedTheme"_s});
    EXPECT_EQ(secureValues.removes, 0);
}

// With the flag, the support folder loses the library, the logs, both legacy import folders and
// the flag itself, and every preference is removed. Of the secure values only other.secret stays,
// while the kept items, the safety backups among them, are checked inside cleaned().
TEST_F(LocalNewInstallResetTest, StartsOverAndKeepsTheSafetyBackupsAndOtherSecrets)
{
    raiseFlag();
    ASSERT_TRUE(reset());
    EXPECT_TRUE(cleaned(support()));
    for (const QString& gone :
         {u"logs"_s, u".vellora_legacy_import"_s, u".vellora_legacy_import_backup"_s,
          u".vellora_start_as_new_install"_s})
        EXPECT_FALSE(QFileInfo::exists(QDir(support()).filePath(gone))) << gone.toStdString();
    EXPECT_TRUE(preferences.keys().isEmpty());
    EXPECT_EQ(secureValues.values.keys(), QStringList{u"other.secret"_s});
    // Done: the next start finds no flag.
    EXPECT_FALSE(reset());
}

// When the secure store reports itself unavailable, the reset still finishes, and the one
// preference left afterwards is auth.session_cleared set to true.
TEST_F(LocalNewInstallResetTest, AnUnavailableKeyringLeavesOnlyTheClearedSessionMark)
{
    raiseFlag();
    secureValues.failure = test::InMemorySecureValueStore::unavailable();
    ASSERT_TRUE(reset());
    EXPECT_EQ(preferences.keys(), QStringList{u"auth.session_cleared"_s});
    EXPECT_EQ(preferences.boolean(u"auth.session_cleared"_s), std::optional<bool>(true));
    EXPECT_TRUE(cleaned(support()));
}

// Any other secure-storage error propagates out of reset and leaves the flag in place. Once the
// failure is cleared, the next call carries out the whole reset.
TEST_F(LocalNewInstallResetTest, AnotherKeyringFailureStopsTheResetAndTheNextStartFinishesIt)
{
    raiseFlag();
    secureValues.failure =
        PlatformSecureStorageError(u"Other error"_s, u"the keyring refused one call"_s, {});
    EXPECT_THROW(reset(), PlatformSecureStorageError);
    EXPECT_TRUE(QFileInfo::exists(QDir(support()).filePath(u".vellora_start_as_new_install"_s)));

    secureValues.failure.reset();
    ASSERT_TRUE(reset());
    EXPECT_TRUE(cleaned(support()));
}

// Each case rebuilds the support library, writes a selection and raises the flag. The support
// folder is always cleaned. The second root is cleaned only for an absolute, whitespace-trimmed
// path to a real library folder that is not a link, the file-system root, the home folder or the
// support folder itself.
TEST_F(LocalNewInstallResetTest, CleansTheSelectedRootOnlyWhenItIsALibraryFolder)
{
    // HOME is pointed into the temp directory so the home-folder case names a library the reset
    // must refuse. qputenv changes it for the rest of the process.
    qputenv("HOME", QFile::encodeName(dir.filePath(u"home"_s)));
    makeLibrary(dir.filePath(u"home"_s));
    makeLibrary(other());
    const QString notALibrary = dir.filePath(u"plain/Folder"_s);
    // This folder holds names that look like library items but no library files, and nothing in it
    // may be removed.
    put(notALibrary, u"attachments/mine.txt"_s);
    put(notALibrary, u".vellora_staging_x"_s);
    const QString linkedOther = dir.filePath(u"linked"_s);
    // A symbolic link to the second library. Selecting it, in any spelling, must not clean the
    // target.
    ASSERT_TRUE(QFile::link(other(), linkedOther));

    struct Case
    {
        const char* label;
        QByteArray selection;
        bool cleansOther;
    };
    // Builds the selection JSON by placing the encoded path between quotes, with no escaping.
    const auto json = [](const QString& path) -> QByteArray {
        return QByteArray(R"({"selectedRootPath": ")") + QFile::encodeName(path) + "\"}";
    };
    const Case cases[] = {
        {"invalid JSON", "{\"selectedRootPath\": ", false},
        {"an array", "[]", false},
        {"not a text", R"({"selectedRootPath": 7})", false},
        {"a relative path", R"({"selectedRootPath": "elsewhere/Library"})", false},
        {"the file-system root", json(u"/"_s), false},
        {"the home folder", json(dir.filePath(u"home"_s)), false},
        {"a folder without library files", json(notALibrary), false},
        {"the application-support folder itself", json(support()), false},
        {"a link to another library folder", json(linkedOther), false},
        {"the same link with a trailing slash", json(linkedOther + u'/'), false},
        {"the same link followed by a dot", json(linkedOther + u"/."_s), false},
        {"another library folder, padded",
         QByteArray("{\"selectedRootPath\": \"  ") + QFile::encodeName(other()) + "  \"}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The support library is rebuilt each round because the previous reset cleaned it. The
        // second root is not rebuilt, so it stays untouched until the padded case, which comes
        // last.
        makeLibrary(support());
        select(c.selection);
        raiseFlag();
        ASSERT_TRUE(reset());
        EXPECT_TRUE(cleaned(support()));
        EXPECT_EQ(cleaned(other()), c.cleansOther);
        EXPECT_FALSE(cleaned(dir.filePath(u"home"_s)));
        EXPECT_TRUE(QFileInfo::exists(QDir(notALibrary).filePath(u"attachments/mine.txt"_s)));
        EXPECT_TRUE(QFileInfo::exists(QDir(notALibrary).filePath(u".vellora_staging_x"_s)));
        // Every reset also removes the selection file.
        EXPECT_FALSE(QFileInfo::exists(QDir(support()).filePath(u"app_storage_selection.json"_s)));
    }
}

// When attachments is a symbolic link, the reset removes the link itself and leaves the files in
// the linked folder in place.
TEST_F(LocalNewInstallResetTest, ALinkedAttachmentsFolderLosesTheLinkNotItsTarget)
{
    const QString target = dir.filePath(u"precious"_s);
    put(target, u"photo.jpg"_s);
    // The fixture's support library is removed and rebuilt so that its attachments folder can be
    // swapped for a link.
    QDir(support()).removeRecursively();
    makeLibrary(support());
    QDir(QDir(support()).filePath(u"attachments"_s)).removeRecursively();
    ASSERT_TRUE(QFile::link(target, QDir(support()).filePath(u"attachments"_s)));
    raiseFlag();

    ASSERT_TRUE(reset());
    EXPECT_FALSE(QFileInfo(QDir(support()).filePath(u"attachments"_s)).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(QDir(target).filePath(u"photo.jpg"_s)));
}

} // namespace
} // namespace vellora
