/*
 * Round-trips a value through PlatformSecureValueStore against a private keyring started by
 * KeyringSession, and skips when the daemons are missing. A read before any write gives nothing, a
 * second write replaces the first, and removing twice succeeds.
 */
#include "infrastructure/preferences/platform_secure_value_store.h"

#include "keyring_session.h"

#include "support/future_wait.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

TEST(PlatformSecureValueStoreTest, AValueMakesTheRoundTripThroughTheKeyring)
{
    test::KeyringSession session;
    if (const auto missing = session.start(test::KeyringSession::SecretService::running))
        GTEST_SKIP() << missing->toStdString();

    PlatformSecureValueStore store;
    const QString key = u"auth.refresh_token.keyring-test"_s;
    EXPECT_EQ(test::awaitResult(store.read(key)), std::nullopt) << "nothing stored yet";

    // Non-ASCII text checks that the value comes back unchanged.
    test::waitForFinished(store.write(key, u"refresh \u00e9 1"_s));
    EXPECT_EQ(test::awaitResult(store.read(key)), u"refresh \u00e9 1"_s);
    test::waitForFinished(store.write(key, u"refresh 2"_s));
    EXPECT_EQ(test::awaitResult(store.read(key)), u"refresh 2"_s) << "a write replaces";

    test::waitForFinished(store.remove(key));
    EXPECT_EQ(test::awaitResult(store.read(key)), std::nullopt);
    test::waitForFinished(store.remove(key)); // nothing there: still done
}

} // namespace
} // namespace vellora
