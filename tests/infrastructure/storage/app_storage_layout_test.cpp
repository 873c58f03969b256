/*
 * Checks how AppStorageLayout turns one root folder into its fixed file and folder paths, and how
 * it normalizes, resolves and relativizes the paths a library stores. It also checks how it builds
 * an attachment's stored path from a token and an original file name. Most tests share one layout,
 * kLibrary, and compare exact strings, so any change to separators, case or cutting shows up as a
 * mismatch. The cases are tables that stream their input on failure, so each failing row names
 * itself.
 */
#include "infrastructure/storage/app_storage_layout.h"

#include "infrastructure/storage/app_storage_exception.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Shared root for the whole file: every expected absolute path below is this string plus a suffix.
const AppStorageLayout kLibrary(u"/home/me/.local/share/Vellora"_s);

TEST(AppStorageLayoutTest, DerivesTheFixedLayoutFromTheRoot)
{
    EXPECT_EQ(kLibrary.databaseFilePath(), u"/home/me/.local/share/Vellora/data.sqlite"_s);
    EXPECT_EQ(kLibrary.metadataFilePath(), u"/home/me/.local/share/Vellora/vellora.storage.json"_s);
    EXPECT_EQ(kLibrary.attachmentsDirectoryPath(), u"/home/me/.local/share/Vellora/attachments"_s);
    EXPECT_EQ(kLibrary.thumbnailsDirectoryPath(), u"/home/me/.local/share/Vellora/thumbnails"_s);
    EXPECT_EQ(kLibrary.rootFolderName(), u"Vellora"_s);
    // A trailing slash does not make the name empty: the last real segment is taken.
    EXPECT_EQ(AppStorageLayout(u"/srv/lib/"_s).rootFolderName(), u"lib"_s);
    // The filesystem root has no last segment, so its name is the root itself.
    EXPECT_EQ(AppStorageLayout(u"/"_s).rootFolderName(), u"/"_s);
    // The order is part of the contract: metadata, database, the database's -wal and -shm
    // companions, attachments, thumbnails. crashingCopier in library_root_test.cpp copies a prefix
    // of this list by count, so "copied 2" there means through the database and 5 means through
    // attachments.
    EXPECT_EQ(kLibrary.managedArtifactPaths(),
              (QStringList{u"/home/me/.local/share/Vellora/vellora.storage.json"_s,
                           u"/home/me/.local/share/Vellora/data.sqlite"_s,
                           u"/home/me/.local/share/Vellora/data.sqlite-wal"_s,
                           u"/home/me/.local/share/Vellora/data.sqlite-shm"_s,
                           u"/home/me/.local/share/Vellora/attachments"_s,
                           u"/home/me/.local/share/Vellora/thumbnails"_s}));
}

TEST(AppStorageLayoutTest, NormalizesStoredPaths)
{
    // Backslashes become slashes; leading slashes, doubled slashes and "." segments go; ".."
    // cancels the segment before it. A leading ".." stays on a relative path but is dropped after
    // a leading slash ("/../x" gives "x"); ".", "/" and "" all give the empty path.
    const std::pair<QString, QString> cases[] = {
        {u"attachments/ab/x.png"_s, u"attachments/ab/x.png"_s},
        {u"attachments\\ab\\x.png"_s, u"attachments/ab/x.png"_s},
        {u"/attachments//ab/./x.png"_s, u"attachments/ab/x.png"_s},
        {u"attachments/../x"_s, u"x"_s},
        {u"../x"_s, u"../x"_s},
        {u"/../x"_s, u"x"_s},
        {u"."_s, u""_s},
        {u"/"_s, u""_s},
        {u""_s, u""_s},
    };
    for (const auto& [stored, normalized] : cases)
        EXPECT_EQ(AppStorageLayout::normalizeStoragePath(stored), normalized)
            << stored.toStdString();
}

// Relative input is normalized, then joined under the root; an empty result resolves to the root
// itself, and an absolute input is only cleaned, not moved under the root.
TEST(AppStorageLayoutTest, ResolvesStoredPathsUnderTheRoot)
{
    const QString root = u"/home/me/.local/share/Vellora"_s;
    const std::pair<QString, QString> cases[] = {
        {u"attachments/ab/x.png"_s, root + u"/attachments/ab/x.png"_s},
        {u"attachments\\ab\\x.png"_s, root + u"/attachments/ab/x.png"_s},
        {u""_s, root},
        {u"."_s, root},
        {u"./"_s, root},
        {u"attachments/../x"_s, root + u"/x"_s},
        {u"/elsewhere//x.pdf"_s, u"/elsewhere/x.pdf"_s},
    };
    for (const auto& [stored, resolved] : cases)
        EXPECT_EQ(kLibrary.resolveStoragePath(stored), resolved) << stored.toStdString();
}

TEST(AppStorageLayoutTest, RefusesPathsThatClimbOutOfTheRoot)
{
    // Each of these normalizes to a path that still starts with "..", including the backslash
    // form, so each must throw; ADD_FAILURE runs only if no exception came.
    for (const QString& stored : {u"../x"_s, u".."_s, u"attachments/../../x"_s, u"..\\x"_s}) {
        try {
            kLibrary.resolveStoragePath(stored);
            ADD_FAILURE() << "resolved " << stored.toStdString();
        } catch (const StoragePathOutsideRootError& error) {
            EXPECT_STREQ(error.what(), "Storage paths must stay within the app directory.");
            // The error carries a fixed argument name as well as a fixed message.
            EXPECT_EQ(StoragePathOutsideRootError::argumentName(), u"storagePath"_s);
        }
    }
}

// The inverse of resolveStoragePath: the root prefix is stripped, and the root itself maps to the
// empty path that resolves back to it.
TEST(AppStorageLayoutTest, StoresAbsolutePathsRelativeToTheRoot)
{
    EXPECT_EQ(
        kLibrary.toStoredRelativePath(u"/home/me/.local/share/Vellora/attachments/ab/x.png"_s),
        u"attachments/ab/x.png"_s);
    EXPECT_EQ(kLibrary.toStoredRelativePath(u"/home/me/.local/share/Vellora"_s), u""_s);
}

TEST(AppStorageLayoutTest, BuildsAttachmentStoragePaths)
{
    struct Case
    {
        QString token;
        QString fileName;
        QString expected;
    };
    // Traced rules: the token is lowercased and its first two characters name the subfolder, with
    // "0" padding a one-character token ("a" gives "a0"). A token with no letters or digits
    // becomes "file", so its folder is "fi". Folder parts of the name are dropped. Runs of other
    // characters become one "_", and a leading or trailing one is dropped, so "(final)" gives
    // "final" and "Ü" vanishes. Only the extension is lowercased. ".env" has no stem left and
    // keeps "env" as its name. A stem of only replaced characters becomes "file".
    const Case cases[] = {
        {u"3F2A9C1E-7B4D-4C2A-9E1F-0A1B2C3D4E5F"_s, u"Q3 Report (final).PDF"_s,
         u"attachments/3f/3f2a9c1e-7b4d-4c2a-9e1f-0a1b2c3d4e5f_Q3_Report_final.pdf"_s},
        {u"a"_s, u"x.png"_s, u"attachments/a0/a_x.png"_s},
        {u""_s, u"x.png"_s, u"attachments/fi/file_x.png"_s},
        {u" %$# "_s, u"x.png"_s, u"attachments/fi/file_x.png"_s},
        {u"ab"_s, u".env"_s, u"attachments/ab/ab_env"_s},
        {u"ab"_s, u"photo.JPG "_s, u"attachments/ab/ab_photo.jpg"_s},
        {u"ab"_s, u"###"_s, u"attachments/ab/ab_file"_s},
        {u"ab"_s, u"###.txt"_s, u"attachments/ab/ab_file.txt"_s},
        {u"ab"_s, u"../../etc/passwd"_s, u"attachments/ab/ab_passwd"_s},
        {u"ab"_s, u"..\\evil.sh"_s, u"attachments/ab/ab_evil.sh"_s},
        {u"ab"_s, u"Überblick__v2.tar.gz"_s, u"attachments/ab/ab_berblick_v2.tar.gz"_s},
        {u"ab"_s, u"README"_s, u"attachments/ab/ab_README"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppStorageLayout::buildAttachmentStoragePath(c.token, c.fileName), c.expected)
            << c.token.toStdString() << " / " << c.fileName.toStdString();
}

// The cap is counted on the stored file's own name. With a 36-character token, "_" and ".pdf", 255
// − 41 leaves 214 stem bytes, so a 246-character stem is cut to 214.
TEST(AppStorageLayoutTest, CapsTheStoredNameOfLongFileNamesTo255Bytes)
{
    const QString token = u"3f2a9c1e-7b4d-4c2a-9e1f-0a1b2c3d4e5f"_s;
    const QString a = QString(300, u'a');
    struct Case
    {
        const char* name;
        QString fileName;
        QString expectedName; // the stored file's own name
    };
    // Third case: "aaa… (draft)" cleans to 213 a's plus "_draft", the cut at 214 ends on that "_",
    // and it is dropped. Last case: each é is two UTF-8 bytes, but the whole run becomes one "_"
    // that is then dropped, leaving "file".
    const Case cases[] = {
        {"a 250-byte name keeps its extension and the start of its stem", a.left(246) + u".pdf"_s,
         token + u'_' + a.left(214) + u".pdf"_s},
        {"a stem exactly at the limit stays whole", a.left(214) + u".pdf"_s,
         token + u'_' + a.left(214) + u".pdf"_s},
        {"a cut that ends on a replaced character drops it", a.left(213) + u" (draft).txt"_s,
         token + u'_' + a.left(213) + u".txt"_s},
        {"an absurd extension is cut so a stem still fits", u"x."_s + QString(252, u'e'),
         token + u"_x."_s + QString(213, u'e')},
        {"letters outside ASCII become one _ and need no cut",
         QString(120, QChar(0x00E9)) + u".txt"_s, token + u"_file.txt"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString stored = AppStorageLayout::buildAttachmentStoragePath(token, c.fileName);
        // Segment 2 onward is the file name; segments 0 and 1 are "attachments" and the
        // token-prefix folder.
        const QString name = stored.section(u'/', 2);
        EXPECT_EQ(name, c.expectedName);
        // Measured in UTF-8 bytes, the unit the cap is stated in, not in QString characters.
        EXPECT_LE(name.toUtf8().size(), 255);
        EXPECT_EQ(stored.section(u'/', 0, 1), u"attachments/3f"_s);
    }
}

} // namespace
} // namespace vellora
