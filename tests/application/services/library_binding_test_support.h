/*
 * Shared fixture for the binding, access and legal tests. It provides a temporary SQLite library
 * database, a fake account service reached over a real HTTP client, and an auth session manager
 * restored before each test body runs. Helpers sign in by scripting the service's login reply,
 * sign out, seed the sync bookkeeping and the binding row, and break or restore the binding table.
 * Members are constructed in declaration order, and that order follows their dependencies: the
 * directory and clock come before the database, the database before the repository, and the client
 * and stores before the session.
 */
#pragma once

#include "application/services/auth_session_manager.h"
#include "core/logging/app_logger.h"
#include "core/utils/id_generator.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/network/auth_api_client.h"
#include "infrastructure/network/qt_http_client.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/preferences/persistent_auth_session_store.h"
#include "infrastructure/preferences/sync_device_id_provider.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/library_sync_binding_repository.h"
#include "infrastructure/repositories/store_context.h"
#include "support/fake_account_service.h"
#include "support/future_wait.h"
#include "support/in_memory_secure_value_store.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vellora::test {

// An account as the account service describes it at sign-in.
struct TestAccount
{
    // Becomes the signed-in account id that tests compare, such as acc-A.
    std::string id;
    std::string userId;
    std::string email;
    std::string name;
};

// Two accounts that differ in every field, so a mix-up between them shows in any compared value.
inline const TestAccount accountA{"acc-A", "user-A", "a@example.org", "Home"};
inline const TestAccount accountB{"acc-B", "user-B", "b@example.org", "Work"};

// A library database file, the account service and a restored (signed-out) session manager.
class LibraryBindingTest : public ::testing::Test
{
protected:
    LibraryBindingTest()
    {
        // Waits for the database to open before anything reads it, then restores the session from
        // the empty stores.
        database->waitForOpen();
        waitForFinished(session.restore());
    }

    void signIn(const TestAccount& account)
    {
        // The reply has a null accessTokenExpiresAt and names device-1, the id the device-id
        // provider is seeded with.
        service.script("auth/login",
                       {.body = R"({"accessToken":"access","refreshToken":"refresh",)"
                                R"("accessTokenExpiresAt":null,"user":{"id":")" +
                                account.userId + R"(","email":")" + account.email +
                                R"("},"account":{"id":")" + account.id + R"(","name":")" +
                                account.name + R"("},"device":{"clientDeviceId":"device-1"}})"});
        waitForFinished(session.login(QString::fromStdString(account.email), QStringLiteral("pw")));
        // An ASSERT in a void helper ends only this helper, so the calling test keeps running.
        ASSERT_EQ(session.status(), AuthSessionStatus::authenticated);
    }
    // A session reply for `account` whose device object is `device` (JSON) and whose access
    // token expires at `expiry` (JSON).
    static std::string sessionReply(const TestAccount& account, const std::string& device,
                                    const std::string& expiry = R"("2030-01-01T00:00:00Z")")
    {
        // Built by plain string concatenation, so ids, emails and names are spliced in without
        // JSON escaping.
        return R"({"accessToken":"access","refreshToken":"refresh","accessTokenExpiresAt":)" +
               expiry + R"(,"user":{"id":")" + account.userId + R"(","email":")" + account.email +
               R"("},"account":{"id":")" + account.id + R"("},"device":)" + device + "}";
    }
    // Signs in with a token that stays usable, so that no refresh request follows.
    void signInWithDevice(const TestAccount& account, const std::string& device,
                          const std::string& expiry = R"("2030-01-01T00:00:00Z")")
    {
        service.script("auth/login", {.body = sessionReply(account, device, expiry)});
        waitForFinished(session.login(QString::fromStdString(account.email), QStringLiteral("pw")));
        ASSERT_EQ(session.status(), AuthSessionStatus::authenticated);
    }
    void signOut() { waitForFinished(session.clearLocalSession()); }

    // Leaves a trace of `accountId` in the sync bookkeeping, as a pull for it would.
    void syncedBefore(const QString& accountId)
    {
        // Writes a metadata row keyed by the account, with a derived entity id such as e-acc-B for
        // acc-B.
        EntitySyncMetaRepository(context()).upsertMetadata(
            {.accountId = accountId, .entityId = QStringLiteral("e-") + accountId});
    }
    void bindTo(const QString& accountId, const std::optional<QString>& userEmail = std::nullopt)
    {
        repository.upsertBinding(accountId, std::nullopt, 1, userEmail, std::nullopt);
    }

    // Makes every read of the binding fail until `restoreBindingTable()`.
    void breakBindingTable()
    {
        // After the rename, every read of library_sync_binding fails on a missing table until
        // restoreBindingTable renames it back.
        database->connection().executeScript(
            QStringLiteral("ALTER TABLE library_sync_binding RENAME TO parked_binding"));
    }
    void restoreBindingTable()
    {
        database->connection().executeScript(
            QStringLiteral("ALTER TABLE parked_binding RENAME TO library_sync_binding"));
    }

    StoreContext context() { return StoreContext(*database, clock); }

    TempDir dir;
    ManualClock clock;
    // Built from the temporary directory and the clock declared above it.
    std::unique_ptr<AppDatabase> database =
        std::make_unique<AppDatabase>(dir.filePath(QStringLiteral("data.sqlite")), clock);
    // context() dereferences database, so the repository is declared after it.
    LibrarySyncBindingRepository repository{context()};

    QtHttpClient http{clock};
    FakeAccountService service;
    // Sends the auth client's requests to the fake service's endpoints.
    HttpAuthApiClient client{http, service.endpoints()};
    InMemorySecureValueStore secure;
    InMemoryPreferenceStore preferences;
    PersistentAuthSessionStore store{secure, preferences};
    IdGenerator ids;
    // Seeded with device-1, the same id the signIn reply names.
    SharedPreferencesSyncDeviceIdProvider deviceIds{ids, preferences, QStringLiteral("device-1")};
    AppLogger logger{[] { return nullptr; },
                     [](const QString&) {
                     }};
    // Declared last, after every dependency it receives at construction.
    AuthSessionManager session{store, deviceIds, &client, clock, logger};
};

} // namespace vellora::test
