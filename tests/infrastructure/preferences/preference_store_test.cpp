/*
 * Checks the PreferenceStore contract on both the settings-file store and the in-memory store with
 * one parameterized suite, then tests behaviour that only one of them has. The contract covers
 * typed values that read back only as the type they were written with, removal, and keys built
 * with encodePreferenceKeyPart staying single keys. The settings store must persist across
 * instances, report failed writes, and skip writing values it already holds; the in-memory store
 * can be switched to refuse writes.
 */
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/preferences/settings_preference_store.h"

#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vellora {
namespace {

using namespace Qt::StringLiterals;

// Both stores must behave alike: the in-memory one stands in for the real one in tests.
class PreferenceStoreContract : public ::testing::TestWithParam<bool>
{
protected:
    std::unique_ptr<PreferenceStore> makeStore()
    {
        // true selects the settings store over a file in the test's own folder; false selects the
        // in-memory one.
        if (GetParam())
            return std::make_unique<SettingsPreferenceStore>(m_dir.filePath(u"prefs.ini"_s));
        return std::make_unique<InMemoryPreferenceStore>();
    }

    test::TempDir m_dir;
};

TEST_P(PreferenceStoreContract, ValuesRoundTripAndKeepTheirType)
{
    auto store = makeStore();
    EXPECT_EQ(store->string(u"app.selectedTheme"_s), std::nullopt);

    ASSERT_TRUE(store->setString(u"app.selectedTheme"_s, u"neon"_s));
    // A null string is stored as a value and reads back, unlike a missing key, which reads as
    // nullopt.
    ASSERT_TRUE(store->setString(u"empty"_s, QString()));
    ASSERT_TRUE(store->setString(u"looksBoolean"_s, u"true"_s));
    ASSERT_TRUE(store->setBoolean(u"workspace.showFullPrompt"_s, false));

    EXPECT_EQ(store->string(u"app.selectedTheme"_s), u"neon"_s);
    EXPECT_EQ(store->string(u"empty"_s), QString());
    // A string "true" does not read as a boolean, and a boolean does not read as a string.
    EXPECT_EQ(store->boolean(u"looksBoolean"_s), std::nullopt);
    EXPECT_EQ(store->string(u"looksBoolean"_s), u"true"_s);
    EXPECT_EQ(store->boolean(u"workspace.showFullPrompt"_s), false);
    EXPECT_EQ(store->string(u"workspace.showFullPrompt"_s), std::nullopt);

    ASSERT_TRUE(store->remove(u"app.selectedTheme"_s));
    EXPECT_EQ(store->string(u"app.selectedTheme"_s), std::nullopt);
}

TEST_P(PreferenceStoreContract, EncodedPathKeysStayOneKey)
{
    auto store = makeStore();
    // Slashes and backslashes in the path are encoded, so the settings store cannot split the key
    // into groups; only the whole key reads back.
    const QString key =
        u"updateNotifications."_s + encodePreferenceKeyPart(u"/home/u/lib|C:\\x\\y|2.1.0"_s);
    EXPECT_FALSE(key.contains(u'/'));
    EXPECT_FALSE(key.contains(u'\\'));
    ASSERT_TRUE(store->setString(key, u"{}"_s));
    EXPECT_EQ(store->string(key), u"{}"_s);
    // A prefix of the encoded key is a different key and holds nothing.
    EXPECT_EQ(store->string(u"updateNotifications.%2Fhome"_s), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Stores, PreferenceStoreContract, ::testing::Bool(),
                         [](const auto& paramInfo) {
                             // Names the instances by store type in the test output.
                             return paramInfo.param ? "Settings" : "InMemory";
                         });

TEST(SettingsPreferenceStoreTest, ValuesSurviveANewStoreOnTheSameFile)
{
    test::TempDir dir;
    const QString path = dir.filePath(u"prefs.ini"_s);
    {
        SettingsPreferenceStore store(path);
        ASSERT_TRUE(store.setString(u"app.selectedBackgroundImage"_s, u"none"_s));
        ASSERT_TRUE(store.setBoolean(u"flag"_s, true));
    }
    SettingsPreferenceStore reopened(path);
    EXPECT_EQ(reopened.string(u"app.selectedBackgroundImage"_s), u"none"_s);
    EXPECT_EQ(reopened.boolean(u"flag"_s), true);
}

TEST(SettingsPreferenceStoreTest, WriteToAnUnwritableLocationReportsFailure)
{
    test::TempDir dir;
    // A folder where the file should be: nothing can be written there.
    const QString path = dir.filePath(u"prefs.ini"_s);
    // Making a folder at the file's path leaves nowhere to write the file.
    ASSERT_TRUE(QDir().mkpath(path));
    SettingsPreferenceStore store(path);
    EXPECT_FALSE(store.setString(u"a"_s, u"b"_s));
}

TEST(SettingsPreferenceStoreTest, WritingTheValueAlreadyHeldLeavesTheFileAlone)
{
    test::TempDir dir;
    const QString path = dir.filePath(u"prefs.ini"_s);
    SettingsPreferenceStore store(path);
    ASSERT_TRUE(store.setString(u"placement"_s, u"{\"left\":1}"_s));
    ASSERT_TRUE(store.setBoolean(u"flag"_s, true));
    // Deleting the file shows whether the calls that follow write it again.
    ASSERT_TRUE(QFile::remove(path));

    // Nothing changes, so nothing is written (start-up restores and stores the same values).
    EXPECT_TRUE(store.setString(u"placement"_s, u"{\"left\":1}"_s));
    EXPECT_TRUE(store.setBoolean(u"flag"_s, true));
    EXPECT_TRUE(store.remove(u"absent"_s));
    EXPECT_FALSE(QFile::exists(path));

    // A change is written.
    EXPECT_TRUE(store.setString(u"placement"_s, u"{\"left\":2}"_s));
    SettingsPreferenceStore reopened(path);
    EXPECT_EQ(reopened.string(u"placement"_s), u"{\"left\":2}"_s);
}

TEST(InMemoryPreferenceStoreTest, FailingStoreRefusesWritesAndKeepsOldValues)
{
    InMemoryPreferenceStore store;
    ASSERT_TRUE(store.setString(u"k"_s, u"old"_s));
    // While the store is failing, writes and removes return false and leave the stored value as it
    // was.
    store.setFailing(true);
    EXPECT_FALSE(store.setString(u"k"_s, u"new"_s));
    EXPECT_FALSE(store.remove(u"k"_s));
    EXPECT_EQ(store.string(u"k"_s), u"old"_s);
}

} // namespace
} // namespace vellora
