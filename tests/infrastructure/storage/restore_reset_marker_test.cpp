/*
 * Tests the restore reset marker: its compact JSON encoding with a fixed key order, its strict
 * decoding, its phase predicates and copyWith. Tests also cover the file store, which keeps the
 * marker beside the library root and writes it through a ".tmp" twin file. The store tests write
 * both files directly to reproduce what an interrupted write leaves behind. They then check what
 * read returns, whether the twin survives, and what the marker file holds afterwards.
 */
#include "infrastructure/storage/restore_reset_marker_store.h"

#include "infrastructure/storage/app_storage_layout.h"

#include "support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Sets every field except failureReason, which therefore always encodes as null.
RestoreResetMarker fullMarker()
{
    RestoreResetMarker marker;
    marker.restoreResetRequired = true;
    marker.clientRestoreId = u"c-1"_s;
    marker.phase = RestoreResetMarker::backendResetStarted;
    // The zero count for snippets checks that zero entries are written, not dropped.
    marker.expectedCounts = {
        {u"projects"_s, 1}, {u"conversations"_s, 2}, {u"dialogs"_s, 3}, {u"snippets"_s, 0}};
    marker.accountId = u"acc"_s;
    marker.backupFingerprint = u"fp"_s;
    marker.backupCreatedAt = u"2026-03-02T09:05:03.007Z"_s;
    marker.restoreId = u"r-1"_s;
    marker.syncGenerationId = u"g-1"_s;
    return marker;
}

TEST(RestoreResetMarkerTest, WritesEveryKeyInOrderAsCompactJson)
{
    // Keys come out in a fixed order with no whitespace, and the unset failureReason is written as
    // null rather than omitted.
    EXPECT_EQ(fullMarker().encode(),
              R"({"restoreResetRequired":true,"clientRestoreId":"c-1","phase":)"
              R"("BACKEND_RESET_STARTED","expectedCounts":{"projects":1,"conversations":2,)"
              R"("dialogs":3,"snippets":0},"accountId":"acc","backupFingerprint":"fp",)"
              R"("backupCreatedAt":"2026-03-02T09:05:03.007Z","restoreId":"r-1",)"
              R"("syncGenerationId":"g-1","failureReason":null})");
    // Decoding the encoded text gives back an equal marker.
    EXPECT_EQ(RestoreResetMarker::decode(fullMarker().encode()), fullMarker());

    // A default marker encodes its flag as false, its counts as {} and every unset optional string
    // as null.
    RestoreResetMarker bare;
    bare.clientRestoreId = u"c"_s;
    bare.phase = RestoreResetMarker::failed;
    EXPECT_EQ(bare.encode(), R"({"restoreResetRequired":false,"clientRestoreId":"c","phase":)"
                             R"("FAILED","expectedCounts":{},"accountId":null,)"
                             R"("backupFingerprint":null,"backupCreatedAt":null,"restoreId":null,)"
                             R"("syncGenerationId":null,"failureReason":null})");
}

// Text around a member: `member` is spliced into an otherwise valid marker.
QByteArray withMember(const char* member)
{
    // An empty member adds nothing, leaving only the three required fields; withMember("\"a\":1")
    // gives {"restoreResetRequired":true,"clientRestoreId":"c","phase":"X","a":1}. The unknown
    // phase X still decodes.
    return QByteArray(R"({"restoreResetRequired":true,"clientRestoreId":"c","phase":"X")") +
           (*member ? QByteArray(",") + member : QByteArray()) + "}";
}

TEST(RestoreResetMarkerTest, ReadsMembersStrictlyAndIgnoresUnknownKeys)
{
    struct Case
    {
        const char* name;
        QByteArray text;
        const char* error; // nullptr: decodes
        std::function<void(const RestoreResetMarker&)> check = {};
    };
    // Counts accept integral floats such as 3.0 but reject 3.5 or "3"; missing, null or non-object
    // counts decode as empty. accountId keeps its raw text, while normalizedAccountId trims it and
    // maps blank to nullopt. A blank clientRestoreId gets the "must be a string" message, and
    // malformed text gets the same message as a non-object.
    const Case cases[] = {
        {"integral float count", withMember(R"("expectedCounts":{"dialogs":3.0})"), nullptr,
         [](const RestoreResetMarker& m) {
             EXPECT_EQ(m.expectedCounts.value(u"dialogs"_s), 3);
         }},
        {"fractional count", withMember(R"("expectedCounts":{"projects":1,"dialogs":3.5})"),
         "restore marker count \"dialogs\" must be an integer."},
        {"count as text", withMember(R"("expectedCounts":{"dialogs":"3"})"),
         "restore marker count \"dialogs\" must be an integer."},
        {"counts missing", withMember(""), nullptr,
         [](const RestoreResetMarker& m) {
             EXPECT_TRUE(m.expectedCounts.isEmpty());
         }},
        {"counts null", withMember(R"("expectedCounts":null)"), nullptr,
         [](const RestoreResetMarker& m) {
             EXPECT_TRUE(m.expectedCounts.isEmpty());
         }},
        {"counts not an object", withMember(R"("expectedCounts":[1])"), nullptr,
         [](const RestoreResetMarker& m) {
             EXPECT_TRUE(m.expectedCounts.isEmpty());
         }},
        {"blank account id", withMember(R"("accountId":"  ")"), nullptr,
         [](const RestoreResetMarker& m) {
             EXPECT_EQ(m.accountId, u"  "_s);
             EXPECT_EQ(m.normalizedAccountId(), std::nullopt);
         }},
        {"padded account id", withMember(R"("accountId":" acc ")"), nullptr,
         [](const RestoreResetMarker& m) {
             EXPECT_EQ(m.normalizedAccountId(), u"acc"_s);
         }},
        {"unknown key", withMember(R"("extra":[1,2])"), nullptr,
         [](const RestoreResetMarker& m) {
             EXPECT_EQ(m.clientRestoreId, u"c"_s);
         }},
        {"account id a number", withMember(R"("accountId":5)"),
         "restore marker field \"accountId\" must be a string."},
        {"failure reason an object", withMember(R"("failureReason":{})"),
         "restore marker field \"failureReason\" must be a string."},
        {"blank client restore id",
         R"({"restoreResetRequired":true,"clientRestoreId":"   ","phase":"X"})",
         "restore marker field \"clientRestoreId\" must be a string."},
        {"phase missing", R"({"restoreResetRequired":true,"clientRestoreId":"c"})",
         "restore marker field \"phase\" must be a string."},
        {"flag as text", R"({"restoreResetRequired":"true","clientRestoreId":"c","phase":"X"})",
         "restore marker field \"restoreResetRequired\" must be a boolean."},
        {"a list", "[]", "restore reset marker must be a JSON object."},
        {"malformed", "{\"restoreResetRequired\":", "restore reset marker must be a JSON object."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An error case must throw RestoreResetMarkerFormatException with exactly the listed
        // message; returning normally is a failure.
        if (c.error) {
            try {
                RestoreResetMarker::decode(c.text);
                ADD_FAILURE() << "decoded";
            } catch (const RestoreResetMarkerFormatException& error) {
                EXPECT_STREQ(error.what(), c.error);
            }
        } else {
            c.check(RestoreResetMarker::decode(c.text));
        }
    }
}

TEST(RestoreResetMarkerTest, ActiveAndRunnableFollowTheFlagAndThePhase)
{
    struct Case
    {
        bool required;
        QString phase;
        bool active;
        bool runnable;
        bool importPreparation;
    };
    // Active means the flag is set and the phase is neither completed nor failed, so an unknown
    // phase counts as active. Runnable covers only the three phases from the local replacement on,
    // import preparation only importStarted, and a cleared flag makes all three false.
    const Case cases[] = {
        {true, RestoreResetMarker::importStarted, true, false, true},
        {true, RestoreResetMarker::localReplacedBackendResetRequired, true, true, false},
        {true, RestoreResetMarker::backendResetStarted, true, true, false},
        {true, RestoreResetMarker::baselineUploading, true, true, false},
        {true, RestoreResetMarker::completed, false, false, false},
        {true, RestoreResetMarker::failed, false, false, false},
        {true, u"SOMETHING_NEW"_s, true, false, false},
        {false, RestoreResetMarker::baselineUploading, false, false, false},
        {false, RestoreResetMarker::importStarted, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase.toStdString() + (c.required ? " required" : " not required"));
        RestoreResetMarker marker = fullMarker();
        marker.restoreResetRequired = c.required;
        marker.phase = c.phase;
        EXPECT_EQ(marker.isActive(), c.active);
        EXPECT_EQ(marker.isRunnable(), c.runnable);
        EXPECT_EQ(marker.isImportPreparation(), c.importPreparation);
    }
}

TEST(RestoreResetMarkerTest, CopyWithReplacesOnlyWhatIsGiven)
{
    // Only the named fields change; every other field is kept from the source marker.
    const RestoreResetMarker copy = fullMarker().copyWith(
        {.phase = RestoreResetMarker::completed, .restoreResetRequired = false});
    RestoreResetMarker expected = fullMarker();
    expected.phase = RestoreResetMarker::completed;
    expected.restoreResetRequired = false;
    EXPECT_EQ(copy, expected);
}

class RestoreResetMarkerStoreTest : public ::testing::Test
{
protected:
    QString root() const { return dir.filePath(u"Library"_s); }
    // The marker lives in the temp dir itself, which is the parent of the Library root.
    QString markerPath() const { return dir.filePath(u".vellora_restore_reset_marker.json"_s); }
    // The twin takes the marker's name plus ".tmp".
    QString twinPath() const { return markerPath() + u".tmp"_s; }

    void put(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    std::optional<QByteArray> contents(const QString& path) const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

    test::TempDir dir;
    LocalRestoreResetMarkerStore store{AppStorageLayout(root())};
};

TEST_F(RestoreResetMarkerStoreTest, KeepsTheMarkerBesideTheLibraryRoot)
{
    EXPECT_EQ(store.markerPath(), markerPath());
    store.write(fullMarker());
    EXPECT_EQ(contents(markerPath()), fullMarker().encode());
    // A finished write leaves no twin behind.
    EXPECT_FALSE(QFile::exists(twinPath()));
    // Writing the marker does not create the root folder.
    EXPECT_FALSE(QFile::exists(root())); // beside the root, never inside it
    EXPECT_EQ(store.read(), fullMarker());

    store.clear();
    EXPECT_FALSE(QFile::exists(markerPath()));
    EXPECT_EQ(store.read(), std::nullopt);
}

TEST_F(RestoreResetMarkerStoreTest, WriteCreatesTheFolderAndReplacesTheMarker)
{
    // Neither a nor a/b exist yet, so write must create them; the second write then replaces the
    // first marker.
    LocalRestoreResetMarkerStore nested(AppStorageLayout(dir.filePath(u"a/b/Library"_s)));
    nested.write(fullMarker());
    RestoreResetMarker next =
        fullMarker().copyWith({.phase = RestoreResetMarker::baselineUploading});
    nested.write(next);
    EXPECT_EQ(contents(dir.filePath(u"a/b/.vellora_restore_reset_marker.json"_s)), next.encode());
    EXPECT_EQ(nested.read(), next);
}

// What a crash leaves between the two files, and what the next read makes of it.
TEST_F(RestoreResetMarkerStoreTest, ReadRecoversFromEveryCrashWindowOfAWrite)
{
    const QByteArray older = fullMarker().encode();
    const RestoreResetMarker newer = fullMarker().copyWith({.phase = u"BASELINE_UPLOADING"_s});
    // The first 30 bytes of a valid encoding, which do not parse as a JSON object.
    const QByteArray broken = newer.encode().left(30);
    struct Case
    {
        const char* name;
        std::optional<QByteArray> marker;
        std::optional<QByteArray> twin;
        std::optional<RestoreResetMarker> read; // when it does not fail
        const char* error = nullptr;
        std::optional<QByteArray> markerAfter{};
    };
    // A complete twin wins over the old marker and becomes the marker; a broken twin next to a
    // marker is discarded. A lone broken twin, or a broken marker on its own, makes read throw,
    // and the broken marker is left in place.
    const Case cases[] = {
        {"no files", {}, {}, std::nullopt, nullptr, std::nullopt},
        {"only the marker", older, {}, fullMarker(), nullptr, older},
        {"a lone complete twin", {}, newer.encode(), newer, nullptr, newer.encode()},
        {"a complete twin beside the old marker", older, newer.encode(), newer, nullptr,
         newer.encode()},
        {"a broken twin beside the marker", older, broken, fullMarker(), nullptr, older},
        {"a lone broken twin",
         {},
         broken,
         std::nullopt,
         "restore reset marker must be a JSON object.",
         std::nullopt},
        {"a broken marker",
         "{}",
         {},
         std::nullopt,
         "restore marker field \"restoreResetRequired\" must be a boolean.",
         "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are removed before each case, so cases do not see each other's leftovers.
        QFile::remove(markerPath());
        QFile::remove(twinPath());
        if (c.marker)
            put(markerPath(), *c.marker);
        if (c.twin)
            put(twinPath(), *c.twin);
        if (c.error) {
            try {
                store.read();
                ADD_FAILURE() << "read";
            } catch (const RestoreResetMarkerFormatException& error) {
                EXPECT_STREQ(error.what(), c.error);
            }
        } else {
            EXPECT_EQ(store.read(), c.read);
            // Whenever read succeeds, the twin has been either promoted or removed.
            EXPECT_FALSE(QFile::exists(twinPath()));
        }
        EXPECT_EQ(contents(markerPath()), c.markerAfter);
    }
}

TEST_F(RestoreResetMarkerStoreTest, ClearRemovesBothFilesAndIsQuietWithoutThem)
{
    // Clearing with neither file present must not throw.
    EXPECT_NO_THROW(store.clear());
    put(markerPath(), "x");
    put(twinPath(), "y");
    store.clear();
    EXPECT_FALSE(QFile::exists(markerPath()));
    EXPECT_FALSE(QFile::exists(twinPath()));
}

} // namespace
} // namespace vellora
