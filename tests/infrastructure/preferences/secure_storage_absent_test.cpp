/*
 * Runs PlatformSecureValueStore on a private session bus that has no Secret Service, and skips
 * when the daemons cannot be started. A direct read must fail with an error that the unavailable
 * rule accepts. Then a full AuthSessionManager, signing in against a fake account service, must
 * restore with persistence unavailable and still sign in with persistence marked temporary.
 */
#include "application/services/auth_session_manager.h"
#include "core/logging/app_logger.h"
#include "core/utils/id_generator.h"
#include "infrastructure/network/auth_api_client.h"
#include "infrastructure/network/qt_http_client.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/preferences/persistent_auth_session_store.h"
#include "infrastructure/preferences/platform_secure_value_store.h"
#include "infrastructure/preferences/sync_device_id_provider.h"

#include "keyring_session.h"

#include "support/fake_account_service.h"
#include "support/future_wait.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// A session bus on which no Secret Service runs, as on a desktop without a keyring: whatever
// QtKeychain reports then must read as "no secure storage", so that a sign-in still holds for
// this run.
TEST(SecureStorageAbsentTest, ASignInWithoutASecretServiceLastsForThisRunOnly)
{
    test::KeyringSession session;
    if (const auto missing = session.start(test::KeyringSession::SecretService::absent))
        GTEST_SKIP() << missing->toStdString();

    PlatformSecureValueStore secure;
    try {
        QFuture<std::optional<QString>> read = secure.read(u"auth.refresh_token"_s);
        test::waitForFinished(read);
        read.waitForFinished();
        // Reaching this line means the read succeeded, which a bus without a Secret Service cannot
        // give.
        FAIL() << "a read without a Secret Service must fail";
    } catch (const PlatformSecureStorageError& error) {
        EXPECT_TRUE(isSecureStorageUnavailablePlatformException(error))
            << error.what() << " must count as unavailable";
    }

    test::ManualClock clock;
    QtHttpClient http{clock};
    test::FakeAccountService service;
    HttpAuthApiClient client{http, service.endpoints()};
    InMemoryPreferenceStore preferences;
    PersistentAuthSessionStore store{secure, preferences};
    IdGenerator ids;
    SharedPreferencesSyncDeviceIdProvider deviceIds{ids, preferences, u"device-1"_s};
    AppLogger logger{[] { return nullptr; },
                     [](const QString&) {
                     }};
    AuthSessionManager manager{store, deviceIds, &client, clock, logger};

    // The restore cannot read the token, so persistence starts as unavailable rather than failing
    // the restore.
    test::waitForFinished(manager.restore());
    EXPECT_EQ(manager.persistenceStatus(), AuthSessionPersistenceStatus::unavailable);
    // The sign-in still succeeds, and the session is kept only for this run because the token
    // cannot be stored.
    test::waitForFinished(manager.login(u"a@b.c"_s, u"pw"_s));
    EXPECT_EQ(manager.status(), AuthSessionStatus::authenticated);
    EXPECT_EQ(manager.persistenceStatus(), AuthSessionPersistenceStatus::temporary);
}

} // namespace
} // namespace vellora
