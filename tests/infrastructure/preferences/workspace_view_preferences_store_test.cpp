/*
 * Tests the store that keeps workspace view state under a preferences key chosen per namespace.
 * The key is checked on its own first. Then a bundle is written and read back through a settings
 * file, malformed stored text is fed in through an in-memory store, and a failing store shows how
 * refused writes surface. Each test compares whole bundles, and the default-constructed bundle
 * stands for nothing usable being stored.
 */
#include "infrastructure/preferences/workspace_view_preferences_store.h"

#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/preferences/settings_preference_store.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

using namespace Qt::StringLiterals;

// Builds a one-project bundle whose search query holds an unpaired UTF-16 surrogate and whose
// sidebar offset is fractional, so a round trip must keep both exactly; the function is called
// again wherever an equal bundle is needed.
WorkspaceViewStateBundle sampleBundle()
{
    WorkspaceProjectViewState state;
    state.search.query = u"lone \xD800 surrogate"_s;
    state.sidebar.conversationListOffset = 42.5;
    return WorkspaceViewStateBundle{.selectedProjectId = u"p1"_s}.withProjectState(u"p1"_s, state);
}

// The namespace is trimmed first, so blank input falls back to the default suffix and " team\t"
// gives the same key as "team"; what remains is encoded, non-ASCII text included.
TEST(WorkspaceViewPreferencesStoreTest, KeyEndsInTheNamespaceOrDefault)
{
    const std::pair<QString, QString> cases[] = {
        {u""_s, u"workspace.viewState.default"_s},
        {u"   "_s, u"workspace.viewState.default"_s},
        {u"team"_s, u"workspace.viewState.dGVhbQ=="_s},
        {u" team\t"_s, u"workspace.viewState.dGVhbQ=="_s},
        {u"?\?>"_s, u"workspace.viewState.Pz8-"_s}, // "+" and "/" of Base64 become "-" and "_"
        {u"\u00e9"_s, u"workspace.viewState.w6k="_s},
    };
    for (const auto& [keyNamespace, expected] : cases) {
        SCOPED_TRACE(keyNamespace.toStdString());
        EXPECT_EQ(
            SharedPreferencesWorkspaceViewPreferencesStore::storageKeyForNamespace(keyNamespace),
            expected);
    }
}

TEST(WorkspaceViewPreferencesStoreTest, WrittenBundleSurvivesAReopenedSettingsFile)
{
    test::TempDir dir;
    const QString path = dir.filePath(u"prefs.ini"_s);
    {
        SettingsPreferenceStore preferences(path);
        SharedPreferencesWorkspaceViewPreferencesStore store(preferences, u"team"_s);
        EXPECT_EQ(store.read(), WorkspaceViewStateBundle{});
        store.write(sampleBundle());
    }
    SettingsPreferenceStore reopened(path);
    EXPECT_EQ(SharedPreferencesWorkspaceViewPreferencesStore(reopened, u"team"_s).read(),
              sampleBundle());
    // Keys differ per namespace, so another namespace in the same file sees nothing.
    EXPECT_EQ(SharedPreferencesWorkspaceViewPreferencesStore(reopened, u"other"_s).read(),
              WorkspaceViewStateBundle{});
}

// Empty text, broken JSON, trailing text, non-object values, an object with unknown fields and a
// field of the wrong type all read back as the empty bundle instead of throwing; the null
// namespace uses the default key, taken here from storageKey().
TEST(WorkspaceViewPreferencesStoreTest, UnreadableValuesReadAsTheEmptyBundle)
{
    const QString stored[] = {u""_s,         u"[]"_s,
                              u"null"_s,     u"{"_s,
                              u"{}"_s,       u"\"{}\""_s,
                              u"not json"_s, u"{\"a\":1}trailing"_s,
                              u"42"_s,       u"{\"projectStatesByScopeKey\":7}"_s};
    InMemoryPreferenceStore preferences;
    SharedPreferencesWorkspaceViewPreferencesStore store(preferences, QString());
    for (const QString& text : stored) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_TRUE(preferences.setString(store.storageKey(), text));
        EXPECT_EQ(store.read(), WorkspaceViewStateBundle{});
    }
}

TEST(WorkspaceViewPreferencesStoreTest, RefusedWriteThrows)
{
    InMemoryPreferenceStore preferences;
    SharedPreferencesWorkspaceViewPreferencesStore store(preferences, QString());
    store.write(sampleBundle());
    // From here the in-memory store refuses writes, which the store turns into
    // WorkspaceViewStateWriteError with a fixed message; once writes are allowed again the earlier
    // bundle is still read, so the refused write changed nothing.
    preferences.setFailing(true);
    try {
        store.write(WorkspaceViewStateBundle{});
        FAIL() << "write did not throw";
    } catch (const WorkspaceViewStateWriteError& error) {
        EXPECT_STREQ(error.what(), "Could not save the workspace view state.");
    }
    preferences.setFailing(false);
    EXPECT_EQ(store.read(), sampleBundle());
}

} // namespace
} // namespace vellora
