/*
 * Tests the store that keeps an update reminder as one JSON string under a key built from a
 * suffix, in whichever preference store it is given. The reminder holds a postponed version and a
 * postponed-until time in milliseconds. An in-memory preference store checks the JSON round trip,
 * the tolerant reading of malformed entries and a refused write. An INI-backed settings store
 * checks that each key stays one flat entry, whatever separators the library path holds.
 * keySuffixFor builds the suffix from a library root, a feed address and the running version.
 */
#include "application/services/update_notification_store.h"

#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/preferences/settings_preference_store.h"
#include "support/temp_dir.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace vellora {
namespace {

// One suffix serves every test; each test makes its own preference store, so entries written under
// it never carry over between tests.
const QString suffix = SharedPreferencesUpdateNotificationStore::keySuffixFor(
    QStringLiteral("/home/ada/Vellora"),
    QStringLiteral("https://example.org/php/windows_downloads.php"), QStringLiteral("2.0.0+4"));

TEST(UpdateNotificationStoreTest, WritesBothKeysAndReadsThemBack)
{
    InMemoryPreferenceStore preferences;
    SharedPreferencesUpdateNotificationStore store(suffix, preferences);
    // A store whose key holds nothing reads as the default state, with no version and no time.
    EXPECT_EQ(store.read(), UpdateNotificationState{});

    // 2023-11-14T22:13:20.123Z
    const UpdateNotificationState state{QStringLiteral("2.1.0+7"), 1'700'000'000'123};
    // The time of 1,700,000,000,123 ms is written as UTC ISO text that keeps its .123
    // milliseconds, and it reads back as the same number.
    store.write(state);
    EXPECT_EQ(preferences.string(store.key()),
              QStringLiteral(
                  R"({"postponedVersion":"2.1.0+7","postponedUntil":"2023-11-14T22:13:20.123Z"})"));
    EXPECT_EQ(store.read(), state);

    // Writing the empty state keeps the key, with both fields set to JSON null, and that text also
    // reads back as the default state.
    store.write({});
    EXPECT_EQ(preferences.string(store.key()),
              QStringLiteral(R"({"postponedVersion":null,"postponedUntil":null})"));
    EXPECT_EQ(store.read(), UpdateNotificationState{});
}

TEST(UpdateNotificationStoreTest, UnreadableEntriesReadAsEmptyOrWithoutTime)
{
    struct Case
    {
        const char* stored;
        UpdateNotificationState expected;
    };
    // Text that is not JSON, JSON that is not an object, a non-string version or a non-string time
    // all read as the empty state. A time string that cannot be parsed keeps the version and drops
    // only the time. A time without milliseconds reads as whole seconds: 1,700,000,000 s gives
    // 1,700,000,000,000 ms.
    const Case cases[] = {
        {"not json", {}},
        {"[1]", {}},
        {R"({"postponedVersion":7,"postponedUntil":null})", {}},
        {R"({"postponedVersion":"2.1.0+7","postponedUntil":5})", {}},
        {R"({"postponedVersion":"2.1.0+7","postponedUntil":"tomorrow"})",
         {QStringLiteral("2.1.0+7"), std::nullopt}},
        {R"({"postponedVersion":"2.1.0+7","postponedUntil":"2023-11-14T22:13:20Z"})",
         {QStringLiteral("2.1.0+7"), 1'700'000'000'000}},
    };
    for (const Case& c : cases) {
        InMemoryPreferenceStore preferences;
        SharedPreferencesUpdateNotificationStore store(suffix, preferences);
        // The raw text goes straight under the store's key without calling write, so read sees
        // exactly the case's characters.
        preferences.setString(store.key(), QString::fromUtf8(c.stored));
        EXPECT_EQ(store.read(), c.expected) << c.stored;
    }
}

TEST(UpdateNotificationStoreTest, ARefusedWriteFailsWithItsMessage)
{
    InMemoryPreferenceStore preferences;
    // The preference store refuses every write, so write must throw std::runtime_error carrying
    // the message checked below.
    preferences.setFailing(true);
    SharedPreferencesUpdateNotificationStore store(suffix, preferences);
    try {
        store.write({QStringLiteral("2.1.0+7"), 1});
        // Reached only if write returned instead of throwing.
        FAIL() << "a refused write must fail";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Could not save update reminder preferences.");
    }
}

TEST(UpdateNotificationStoreTest, ThePathInTheKeyNeverNestsSettingsGroups)
{
    test::TempDir dir;
    const QString file = dir.filePath(QStringLiteral("prefs.ini"));
    const QString windowsSuffix = SharedPreferencesUpdateNotificationStore::keySuffixFor(
        QStringLiteral("C:\\Users\\ada\\Vellora"), QStringLiteral("https://example.org/feed"),
        QStringLiteral("2.0.0+4"));
    {
        // The inner scope ends the writing store before the raw QSettings opens the same file.
        SettingsPreferenceStore preferences(file);
        SharedPreferencesUpdateNotificationStore(suffix, preferences)
            .write({QStringLiteral("1.0.0+1"), {}});
        // QSettings treats slashes and backslashes in key names as group separators, so a
        // backslash path is the case most likely to create groups.
        SharedPreferencesUpdateNotificationStore(windowsSuffix, preferences)
            .write({QStringLiteral("2.0.0+1"), {}});
    }
    QSettings raw(file, QSettings::IniFormat);
    // No child groups and exactly two root keys: one flat entry per suffix.
    EXPECT_TRUE(raw.childGroups().isEmpty()) << raw.childGroups().join(u',').toStdString();
    EXPECT_EQ(raw.childKeys().size(), 2);

    // A store reopened from the file finds the entry for the backslash path under the same suffix.
    SettingsPreferenceStore reopened(file);
    EXPECT_EQ(
        SharedPreferencesUpdateNotificationStore(windowsSuffix, reopened).read().postponedVersion,
        QStringLiteral("2.0.0+1"));
    // Another library root, feed or version starts afresh.
    const QString otherVersion = SharedPreferencesUpdateNotificationStore::keySuffixFor(
        QStringLiteral("/home/ada/Vellora"),
        QStringLiteral("https://example.org/php/windows_downloads.php"), QStringLiteral("2.0.0+5"));
    EXPECT_EQ(SharedPreferencesUpdateNotificationStore(otherVersion, reopened).read(),
              UpdateNotificationState{});
}

} // namespace
} // namespace vellora
