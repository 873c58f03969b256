/*
 * Tests how PersistentAuthSessionStore splits a session between a secure value store, which holds
 * only the refresh token, and a preference store, which holds the metadata and a cleared marker.
 * The tests check how reads, writes and clears behave when either side is missing, malformed or
 * failing. A fixture wires an in-memory secure store and preference store into the session store.
 * Further tests cover key namespacing, a save cut off between its secure write and its preference
 * writes, the rule that classifies platform errors as unavailable, and the device id provider that
 * shares one generated id across callers.
 */
#include "infrastructure/preferences/persistent_auth_session_store.h"

#include "core/utils/id_generator.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/preferences/platform_secure_value_store.h"
#include "infrastructure/preferences/settings_preference_store.h"
#include "infrastructure/preferences/sync_device_id_provider.h"
#include "support/future_wait.h"
#include "support/in_memory_secure_value_store.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace vellora {
namespace {

// Builds a stored session in which only the account id varies, so two calls with the same account
// compare equal; the read-back checks rely on that.
AuthStoredSession aSession(const QString& account = u"acc-1"_s)
{
    AuthStoredSession stored;
    stored.refreshToken = u"refresh-1"_s;
    stored.user = Json::parse(R"({"email":"a@b.c"})");
    stored.account = Json{{"id", account.toStdString()}};
    stored.device = Json::parse(R"({"clientDeviceId":"device-1"})");
    return stored;
}

template<typename T>
std::string failureOf(QFuture<T> future)
{
    try {
        test::waitForFinished(future);
        future.waitForFinished();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no failure";
}

class AuthSessionStoreTest : public ::testing::Test
{
protected:
    // Runs the fixture store's read to completion and returns its result, so each check sees the
    // session as persisted so far.
    std::optional<AuthStoredSession> read() { return test::awaitResult(store.read()); }

    test::InMemorySecureValueStore secure;
    InMemoryPreferenceStore preferences;
    // Declared after its two stores because members are built in declaration order, and it is
    // built from references to them.
    PersistentAuthSessionStore store{secure, preferences};
};

TEST_F(AuthSessionStoreTest, ASavedSessionReadsBackAndAClearLeavesNone)
{
    test::waitForFinished(store.write(aSession()));
    EXPECT_EQ(read(), aSession());
    // A successful write leaves the cleared marker false and keeps the refresh token out of the
    // metadata string.
    EXPECT_FALSE(preferences.boolean(u"auth.session_cleared"_s));
    EXPECT_FALSE(preferences.string(u"auth.session_metadata"_s)->contains(u"refresh-1"_s))
        << "the token stays out of the preferences";

    test::waitForFinished(store.clear());
    // With secure storage working, a clear removes both the session and the token and does not
    // leave the marker set.
    EXPECT_FALSE(read());
    EXPECT_FALSE(secure.values.contains(u"auth.refresh_token"_s));
    EXPECT_FALSE(preferences.boolean(u"auth.session_cleared"_s));
}

TEST_F(AuthSessionStoreTest, WhatIsStoredDecidesWhatReadsBack)
{
    // Each row seeds a fresh pair of stores with an optional token and an optional cleared marker.
    // It then checks whether a session reads back and how many times secure storage was read.
    const struct
    {
        const char* name;
        std::optional<QString> token;
        std::optional<QString> metadata;
        bool marker;
        bool session;
        int secureReads;
    } cases[] = {
        {"marker with a token", u"rt"_s, {}, true, false, 0},
        {"token of blanks", u"   "_s, {}, false, false, 1},
        {"no token", {}, {}, false, false, 1},
        {"token without metadata", u"rt"_s, {}, false, true, 1},
    };
    // For "marker with a token", the marker alone yields no session without touching secure
    // storage (0 reads). For "token of blanks", one read finds the token but treats it as no
    // token.
    for (const auto& row : cases) {
        test::InMemorySecureValueStore freshSecure;
        InMemoryPreferenceStore freshPreferences;
        if (row.token)
            freshSecure.values.insert(u"auth.refresh_token"_s, *row.token);
        if (row.marker)
            freshPreferences.setBoolean(u"auth.session_cleared"_s, true);
        PersistentAuthSessionStore fresh(freshSecure, freshPreferences);
        const std::optional<AuthStoredSession> stored = test::awaitResult(fresh.read());
        EXPECT_EQ(stored.has_value(), row.session) << row.name;
        EXPECT_EQ(freshSecure.reads, row.secureReads) << row.name;
        // A token without metadata still yields a session, but one that has no account id, email
        // or access-token expiry.
        if (stored) {
            const AuthRuntimeSession session = AuthRuntimeSession::fromStoredSession(*stored);
            EXPECT_FALSE(session.accountId()) << row.name;
            EXPECT_FALSE(session.userEmail()) << row.name;
            EXPECT_FALSE(session.accessTokenExpiresAt) << row.name;
        }
    }

    // Back on the fixture's stores: a token paired with metadata that is not JSON makes the read
    // fail instead of returning nothing.
    secure.values.insert(u"auth.refresh_token"_s, u"rt"_s);
    preferences.setString(u"auth.session_metadata"_s, u"{not json"_s);
    EXPECT_NE(failureOf(store.read()), "no failure");
}

TEST_F(AuthSessionStoreTest, UnavailableSecureStorageLeavesNoSessionBehind)
{
    test::waitForFinished(store.write(aSession()));
    // From here on, every secure call fails as unavailable.
    secure.failure = test::InMemorySecureValueStore::unavailable();

    // The failed save of another account still sets the cleared marker and drops the acc-1
    // metadata, so the earlier session cannot be paired with whatever secure storage still holds.
    EXPECT_EQ(failureOf(store.write(aSession(u"acc-2"_s))), "Secure storage is unavailable.");
    EXPECT_EQ(preferences.boolean(u"auth.session_cleared"_s), true);
    EXPECT_FALSE(preferences.string(u"auth.session_metadata"_s));

    // A failed clear passes the same message on and keeps the marker set.
    EXPECT_EQ(failureOf(store.clear()), "Secure storage is unavailable.");
    EXPECT_EQ(preferences.boolean(u"auth.session_cleared"_s), true) << "the marker stays";

    // Once storage works again, the marker left by the failed calls is what makes the read return
    // nothing.
    secure.failure.reset();
    EXPECT_FALSE(read()) << "the old token is never read back";
}

// A read that fails in any way leaves the storage unavailable for now, never a session to
// clear; a save or a clear hands other failures on unchanged.
TEST_F(AuthSessionStoreTest, AFailedReadIsUnavailableOtherPlatformErrorsPassUnchanged)
{
    // The same error is tried on each operation, so only the operation decides the outcome: the
    // read reports unavailable, while the save and the clear report the error as it came.
    secure.failure = PlatformSecureStorageError(u"OtherError"_s, u"bus hiccup"_s, 7);
    EXPECT_EQ(failureOf(store.read()), "Secure storage is unavailable.");
    EXPECT_EQ(failureOf(store.write(aSession(u"acc-2"_s))), "OtherError: bus hiccup");
    EXPECT_EQ(failureOf(store.clear()), "OtherError: bus hiccup");
}

TEST(AuthSessionStoreKeys, TheNamespaceSuffixesEveryKeyOrRefusesBadText)
{
    test::InMemorySecureValueStore secure;
    InMemoryPreferenceStore preferences;
    // Surrounding blanks are trimmed, and the namespace is appended after a dot to each of the
    // three keys; an all-blank namespace counts as none.
    const PersistentAuthSessionStore spaced(secure, preferences, u" team.a "_s);
    EXPECT_EQ(spaced.refreshTokenKey(), u"auth.refresh_token.team.a"_s);
    EXPECT_EQ(spaced.metadataKey(), u"auth.session_metadata.team.a"_s);
    EXPECT_EQ(spaced.clearedKey(), u"auth.session_cleared.team.a"_s);
    EXPECT_EQ(PersistentAuthSessionStore(secure, preferences, u"  "_s).refreshTokenKey(),
              u"auth.refresh_token"_s);
    // A space inside the namespace is refused with invalid_argument, whose message starts with the
    // parameter name.
    try {
        PersistentAuthSessionStore(secure, preferences, u"a b"_s);
        ADD_FAILURE() << "accepted a namespace with a space";
    } catch (const std::invalid_argument& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(u"keyNamespace:"_s));
    }
}

TEST(AuthSessionStoreRestart, ASaveStoppedAfterTheSecureWriteReadsAsNoSession)
{
    const test::TempDir folder;
    const QString ini = folder.filePath(u"preferences.ini"_s);
    test::InMemorySecureValueStore secure;
    {
        SettingsPreferenceStore preferences(ini);
        PersistentAuthSessionStore first(secure, preferences);
        test::waitForFinished(first.write(aSession()));
        // Holding writes lets the next save reach secure storage while the rest of that save never
        // runs.
        secure.holdWrites = true;
        // The token of another account reaches secure storage; the program stops there.
        const QFuture<void> interrupted = first.write(aSession(u"acc-2"_s));
        QCoreApplication::processEvents();
        // The save is still pending when the preferences are flushed.
        EXPECT_FALSE(interrupted.isFinished());
        // Writes to the ini file whatever the interrupted save had already put into the
        // preferences, as a stopped program would have left it.
        preferences.sync();
    }
    // A new store over the reopened file and the same secure values models the next start of the
    // program.
    SettingsPreferenceStore reopened(ini);
    PersistentAuthSessionStore second(secure, reopened);
    // Reading nothing shows that what the save wrote to the preferences before stopping is enough
    // to keep the acc-1 metadata from pairing with the acc-2 token.
    EXPECT_FALSE(test::awaitResult(second.read()))
        << "the new token must not pair with the old account";
}

TEST(SecureStorageUnavailableRule, DecidesByNumberMessageOrKnownName)
{
    // Each row gives the error's name, an optional message and a code that may be a number or
    // text. The rule answers unavailable on listed numbers in the code or the message, on certain
    // messages under a given name, or on certain names alone.
    const struct
    {
        PlatformSecureStorageError error;
        bool unavailable;
    } cases[] = {
        {{u"OtherError"_s, std::nullopt, -25308}, true},
        {{u"OtherError"_s, u"failed with -34018 status"_s, {}}, true},
        {{u"OtherError"_s, u"code -128"_s, u"text"_s}, true},
        {{u"Libsecret error"_s, u"Failed to unlock the keyring"_s, {}}, true},
        {{u"Libsecret error"_s, u"Something else"_s, {}}, false},
        {{u"NoBackendAvailable"_s, std::nullopt, 5}, true},
        {{u"AccessDeniedByUser"_s, std::nullopt, 3}, true},
        {{u"OtherError"_s, u"bus hiccup"_s, 7}, false},
        {{u"CouldNotDeleteEntry"_s, std::nullopt, u"-25308x"_s}, false},
    };
    // A textual code that only contains a listed number, such as "-25308x", does not count as that
    // number.
    for (const auto& row : cases) {
        EXPECT_EQ(isSecureStorageUnavailablePlatformException(row.error), row.unavailable)
            << row.error.what();
    }
}

TEST(PlatformSecureValueStoreTest, WithoutAReachableKeyringItCountsAsUnavailable)
{
    // No session bus: the Secret Service cannot be reached.
    const QByteArray previous = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Points the session bus at a socket path that does not exist, so the keychain backend cannot
    // connect.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vellora-test-bus");
    PlatformSecureValueStore store;
    QFuture<void> write = store.write(u"vellora.test.key"_s, u"secret"_s);
    try {
        test::waitForFinished(write);
        write.waitForFinished();
        ADD_FAILURE() << "a keyring answered without a session bus";
    } catch (const PlatformSecureStorageError& error) {
        EXPECT_TRUE(isSecureStorageUnavailablePlatformException(error)) << error.what();
    }
    // Restores the previous address for the tests that run after this one in the same process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", previous);
}

TEST(SyncDeviceIdProviderTest, OneIdForEveryCallerUntilCleared)
{
    const IdGenerator ids;
    InMemoryPreferenceStore preferences;
    SharedPreferencesSyncDeviceIdProvider provider(ids, preferences);
    QList<QFuture<QString>> callers;
    // All ten calls are made before any of them is awaited.
    for (int index = 0; index < 10; ++index)
        callers.append(provider.getDeviceId());
    const QString id = test::awaitResult(callers.first());
    for (const QFuture<QString>& caller : callers)
        EXPECT_EQ(test::awaitResult(caller), id);
    EXPECT_TRUE(id.startsWith(u"device-"_s));
    // 7 is the length of the "device-" prefix, and 36 the length of the generated part after it.
    EXPECT_EQ(id.size(), 7 + 36);
    EXPECT_EQ(preferences.string(SharedPreferencesSyncDeviceIdProvider::preferenceKey), id);

    // Clearing forgets the id, so the next call creates a new one and stores it in preferences.
    provider.clearStoredDeviceId();
    const QString next = test::awaitResult(provider.getDeviceId());
    EXPECT_NE(next, id);
    EXPECT_EQ(preferences.string(SharedPreferencesSyncDeviceIdProvider::preferenceKey), next);
}

TEST(SyncDeviceIdProviderTest, AStoredOrFixedIdIsUsedTrimmed)
{
    const IdGenerator ids;
    InMemoryPreferenceStore preferences;
    // A stored id with blanks around it is trimmed. A fixed id given to the constructor is trimmed
    // too and is used instead of the stored one.
    preferences.setString(SharedPreferencesSyncDeviceIdProvider::preferenceKey, u" device-x "_s);
    EXPECT_EQ(
        test::awaitResult(SharedPreferencesSyncDeviceIdProvider(ids, preferences).getDeviceId()),
        u"device-x"_s);
    EXPECT_EQ(
        test::awaitResult(
            SharedPreferencesSyncDeviceIdProvider(ids, preferences, u" fixed "_s).getDeviceId()),
        u"fixed"_s);
}

} // namespace
} // namespace vellora
