/*
 * Tests the session manager against a scripted fake account service, reached over a real HTTP
 * client, with in-memory secure and preference storage and a manual clock. The fixture builds this
 * stack once per test. makeManager wires a fresh manager to the same store and counts its changed
 * signal, so a second manager sees what an earlier one saved, which is how a restart is simulated.
 * Each test drives restore, login, token refresh, logout or clear and then checks the requests the
 * fake received, what secure storage holds, and the status, persistence status and notifications.
 * Several tests hold a reply or a storage write to force one ordering of concurrent steps, then
 * release it.
 */
#include "application/services/auth_session_manager.h"

#include "core/logging/app_logger.h"
#include "core/utils/id_generator.h"
#include "infrastructure/network/auth_api_client.h"
#include "infrastructure/network/qt_http_client.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/preferences/persistent_auth_session_store.h"
#include "infrastructure/preferences/sync_device_id_provider.h"
#include "support/fake_account_service.h"
#include "support/future_wait.h"
#include "support/in_memory_secure_value_store.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

using namespace Qt::StringLiterals;
using Reply = vellora::test::FakeAccountService::Reply;

namespace vellora {
namespace {

// A login or refresh reply for session `n`, its access token expiring at `expiresAtMs` (epoch
// milliseconds), or with no expiry.
std::string sessionReply(const std::string& n, std::optional<qint64> expiresAtMs)
{
    // A missing expiry is written as JSON null, so the field is present but empty. For example,
    // sessionReply("L", std::nullopt) yields ..."accessTokenExpiresAt":null,...
    const std::string expiry = expiresAtMs ? std::to_string(*expiresAtMs) : "null";
    // The tokens and account id carry the suffix n, so a test can tell which reply a token came
    // from: "L" gives access-L and refresh-L.
    return R"({"accessToken":"access-)" + n + R"(","refreshToken":"refresh-)" + n +
           R"(","accessTokenExpiresAt":)" + expiry +
           R"(,"user":{"id":"user-1","email":"a@b.c"},"account":{"id":"acc-)" + n +
           R"("},"device":{"clientDeviceId":"device-1"}})";
}

// The failure a finished future ended with, as the type the caller catches.
template<typename Failure, typename T>
std::optional<Failure> failureOf(const QFuture<T>& future)
{
    // Runs the event loop until the future is done, so the blocking wait below returns at once.
    test::waitForFinished(future);
    try {
        // waitForFinished is not const, so it is called on a copy. On a finished future holding an
        // exception, it rethrows that exception.
        QFuture<T>(future).waitForFinished();
    } catch (const Failure& failure) {
        // Only Failure is caught here; any other exception type escapes and fails the test.
        return failure;
    }
    // No Failure was thrown, so the future succeeded.
    return std::nullopt;
}

// A device id provider whose id is only whitespace, used to show that sign-in refuses a blank id.
class BlankDeviceIds final : public SyncDeviceIdProvider
{
public:
    QFuture<QString> getDeviceId() override { return QtFuture::makeReadyFuture(u"  "_s); }
};

class AuthSessionManagerTest : public ::testing::Test
{
public:
    // Uses the fixture's deviceIds unless another provider is given.
    std::unique_ptr<AuthSessionManager> makeManager(AuthApiClient* authClient,
                                                    SyncDeviceIdProvider* otherDeviceIds = nullptr)
    {
        // The store, clock and logger are the fixture's own, so every manager built here shares
        // saved state with earlier ones.
        auto made = std::make_unique<AuthSessionManager>(
            store, otherDeviceIds ? *otherDeviceIds : deviceIds, authClient, clock, logger);
        // The manager is the connection's context object, so the counting stops when it is
        // destroyed; a replaced manager no longer adds to changes.
        QObject::connect(made.get(), &AuthSessionManager::changed, made.get(),
                         [this] { ++changes; });
        return made;
    }

    AuthRuntimeSession signIn(const QString& password = u"pw"_s)
    {
        // With no login reply scripted, the fake answers with access-1 and refresh-1, as later
        // tests rely on.
        return test::awaitResult(manager->login(u"a@b.c"_s, password));
    }

    std::optional<QString> token(const QFuture<std::optional<QString>>& future)
    {
        return test::awaitResult(future);
    }

    QStringList logLines() const
    {
        // The logger's sink appends under the same mutex, so reading takes the lock and returns a
        // copy.
        const std::lock_guard lock(m_logMutex);
        return m_logLines;
    }

    // Epoch milliseconds that many seconds from the manual clock's now. For example, with now at
    // 1,000,000 ms, inSeconds(30) is 1,030,000.
    qint64 inSeconds(qint64 seconds) const { return clock.nowMs() + seconds * 1000; }

    // Members are built in declaration order, and that order is needed: http uses clock, client
    // uses http and service, store uses secure and preferences, deviceIds uses ids and
    // preferences, and manager comes last because makeManager reads all of them.
    test::ManualClock clock;
    QtHttpClient http{clock};
    test::FakeAccountService service;
    HttpAuthApiClient client{http, service.endpoints()};
    test::InMemorySecureValueStore secure;
    InMemoryPreferenceStore preferences;
    PersistentAuthSessionStore store{secure, preferences};
    IdGenerator ids;
    SharedPreferencesSyncDeviceIdProvider deviceIds{ids, preferences, u"device-1"_s};
    mutable std::mutex m_logMutex;
    QStringList m_logLines;
    // Every line the manager logs lands in m_logLines.
    AppLogger logger{[] { return nullptr; },
                     [this](const QString& line) {
                         const std::lock_guard lock(m_logMutex);
                         m_logLines.append(line);
                     }};
    // Number of changed signals from the current manager; tests reset it before the step they
    // check.
    int changes = 0;
    std::unique_ptr<AuthSessionManager> manager = makeManager(&client);
};

TEST_F(AuthSessionManagerTest, RestoreReadsTheSavedSessionOnce)
{
    // A saved session with a refresh token and an hour of access life but no access token.
    AuthStoredSession saved;
    saved.refreshToken = u"refresh-0"_s;
    saved.accessTokenExpiresAt = UtcTime(std::chrono::milliseconds(inSeconds(3600)));
    saved.account = {{"id", "acc-0"}};

    // Each case arranges storage, then states the expected status, persistence status and account
    // id. clearedAfter says whether the saved entries must be deleted by the restore.
    const struct
    {
        const char* name;
        std::function<void(AuthSessionManagerTest&)> arrange;
        AuthSessionStatus status;
        AuthSessionPersistenceStatus persistence;
        std::optional<QString> accountId;
        bool clearedAfter;
    } cases[] = {
        {"nothing saved", [](auto&) {}, AuthSessionStatus::signedOut,
         AuthSessionPersistenceStatus::available, std::nullopt, false},
        {"a saved session", [&saved](auto& t) { test::waitForFinished(t.store.write(saved)); },
         AuthSessionStatus::authenticated, AuthSessionPersistenceStatus::available, u"acc-0"_s,
         false},
        {"secure storage unavailable",
         [&saved](auto& t) {
             // The session is saved first, then reads are made to fail, so the data exists but
             // cannot be reached.
             test::waitForFinished(t.store.write(saved));
             t.secure.failure = test::InMemorySecureValueStore::unavailable();
         },
         AuthSessionStatus::signedOut, AuthSessionPersistenceStatus::unavailable, std::nullopt,
         false},
        {"keyring failed the read (a bus time-out)",
         [&saved](auto& t) {
             test::waitForFinished(t.store.write(saved));
             t.secure.failure =
                 PlatformSecureStorageError(u"OtherError"_s, u"Did not receive a reply"_s, 7);
         },
         AuthSessionStatus::signedOut, AuthSessionPersistenceStatus::unavailable, std::nullopt,
         false},
        {"unreadable metadata",
         [](auto& t) {
             // A refresh token is present but its metadata is not JSON, so the restore must
             // discard both.
             t.secure.values.insert(t.store.refreshTokenKey(), u"refresh-0"_s);
             t.preferences.setString(t.store.metadataKey(), u"{not json"_s);
         },
         AuthSessionStatus::signedOut, AuthSessionPersistenceStatus::available, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Storage outlives each loop iteration, so it is emptied before the next case arranges its
        // own.
        secure.values.clear();
        secure.failure.reset();
        for (const QString& key : {store.metadataKey(), store.clearedKey()})
            preferences.remove(key);
        c.arrange(*this);
        // A fresh manager built after arranging starts unrestored; changes is reset only after its
        // construction.
        manager = makeManager(&client);
        changes = 0;
        // The counters run across cases, so each case compares against its own starting values.
        const int readsBefore = secure.reads;
        const int removesBefore = secure.removes;

        // Both restores are asked before any event is processed; status already reads restoring
        // before either finishes.
        const QFuture<void> first = manager->restore();
        const QFuture<void> second = manager->restore();
        EXPECT_EQ(manager->status(), AuthSessionStatus::restoring);
        test::waitForFinished(first);
        test::waitForFinished(second);

        EXPECT_EQ(manager->status(), c.status);
        EXPECT_EQ(manager->persistenceStatus(), c.persistence);
        EXPECT_EQ(manager->accountId(), c.accountId);
        EXPECT_GE(changes, 1);
        // The two concurrent restores share a single storage read at most.
        EXPECT_LE(secure.reads - readsBefore, 1) << "one read for both callers";
        // A restored session carries no access token; one is obtained only by refreshing.
        if (manager->session()) {
            EXPECT_EQ(manager->session()->accessToken, std::nullopt)
                << "no access token is ever saved";
        }
        if (c.clearedAfter) {
            EXPECT_FALSE(secure.values.contains(store.refreshTokenKey()));
            EXPECT_FALSE(preferences.string(store.metadataKey()));
        } else {
            // A failing keyring may answer next time: what it holds is never deleted for it.
            EXPECT_EQ(secure.removes, removesBefore);
        }
        // Restoring never contacts the service.
        EXPECT_EQ(service.requests().size(), 0u);
    }
}

TEST_F(AuthSessionManagerTest, TokenIsRefreshedOnceForAllCallersWhenTheMarginRunsOut)
{
    const struct
    {
        const char* name;
        // Seconds from now until the login's access token expires; nullopt sends a null expiry.
        std::optional<qint64> expiresInSeconds;
        bool refreshes;
    } cases[] = {
        {"20 seconds left", 20, true},
        {"exactly the margin left", 30, true},
        {"31 seconds left", 31, false},
        {"no known expiry", std::nullopt, true},
    };
    // Running total of refreshes expected from the fake across cases, since its counts are never
    // reset.
    int refreshes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case signs in again with its own expiry, replacing the previous session.
        service.script("auth/login",
                       {200, sessionReply("L", c.expiresInSeconds
                                                   ? std::optional(inSeconds(*c.expiresInSeconds))
                                                   : std::nullopt)});
        signIn();

        // Both calls are made before waiting, so they must share one refresh and get the same
        // token.
        const QFuture<std::optional<QString>> first = manager->getAccessToken();
        const QFuture<std::optional<QString>> second = manager->getAccessToken();
        const std::optional<QString> firstToken = token(first);
        EXPECT_EQ(token(second), firstToken);

        refreshes += c.refreshes ? 1 : 0;
        EXPECT_EQ(service.count("auth/refresh"), refreshes);
        if (c.refreshes) {
            // The fake's refresh replies carry the running count. For example, the second refresh
            // overall (case "exactly the margin left") must give access-2 and refresh-2.
            const QString n = QString::number(refreshes);
            EXPECT_EQ(firstToken, u"access-"_s + n);
            EXPECT_EQ(secure.values.value(store.refreshTokenKey()), u"refresh-"_s + n)
                << "the rotated refresh token is saved";
            EXPECT_EQ(manager->persistenceStatus(), AuthSessionPersistenceStatus::available);
        } else {
            EXPECT_EQ(firstToken, u"access-L"_s);
        }
    }
}

TEST_F(AuthSessionManagerTest, OnlyARefusedRefreshEndsTheSession)
{
    const struct
    {
        const char* name;
        Reply reply;
        bool timesOut;
        bool signsOut;
    } cases[] = {
        {"401", {401, R"({"code":"invalid_refresh_token"})"}, false, true},
        {"400", {400, ""}, false, true},
        {"403", {403, ""}, false, true},
        {"500", {500, ""}, false, false},
        {"no answer in time", {.stall = true}, true, false},
        {"a reply without a refresh token", {200, R"({"accessToken":"a"})"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager = makeManager(&client);
        // Ten seconds left is inside the margin, so the next getAccessToken refreshes.
        service.script("auth/login", {200, sessionReply("L", inSeconds(10))});
        signIn();
        changes = 0;
        const int refreshesBefore = service.count("auth/refresh");

        service.script("auth/refresh", c.reply);
        const QFuture<std::optional<QString>> refreshed = manager->getAccessToken();
        if (c.timesOut) {
            // Waits until the refresh request has reached the stalled fake, then moves the manual
            // clock past the client's timeout so the request fails.
            ASSERT_TRUE(test::waitUntil(
                [&] { return service.count("auth/refresh") == refreshesBefore + 1; }));
            clock.advance(HttpAuthApiClient::timeout.count());
        }
        // No case yields a token from this refresh, whether it was refused or simply failed.
        EXPECT_EQ(token(refreshed), std::nullopt);

        // Only 400, 401 and 403 end the session: stored token deleted, later calls make no
        // request.
        if (c.signsOut) {
            EXPECT_EQ(manager->status(), AuthSessionStatus::signedOut);
            EXPECT_GE(changes, 1);
            EXPECT_FALSE(secure.values.contains(store.refreshTokenKey()));
            EXPECT_EQ(token(manager->getAccessToken()), std::nullopt);
            EXPECT_EQ(service.count("auth/refresh"), refreshesBefore + 1)
                << "signed out: nothing left to refresh";
        } else {
            // Other failures keep the session and its old refresh token, so the next
            // getAccessToken tries again and the fake's unscripted refresh succeeds.
            EXPECT_EQ(manager->status(), AuthSessionStatus::authenticated);
            EXPECT_EQ(manager->session()->refreshToken, u"refresh-L"_s);
            EXPECT_TRUE(token(manager->getAccessToken()).has_value())
                << "the next request refreshes again";
            EXPECT_EQ(service.count("auth/refresh"), refreshesBefore + 2);
        }
    }
}

TEST_F(AuthSessionManagerTest, LogoutDuringARefreshDropsItsReplyAndRevokesTheHeldToken)
{
    signIn(); // refresh-1
    // The refresh reply is held by the fake until release().
    service.script("auth/refresh", {.body = sessionReply("R", inSeconds(3600)), .hold = true});
    const QFuture<std::optional<QString>> first = manager->refreshAccessToken();
    const QFuture<std::optional<QString>> second = manager->refreshAccessToken();
    // Both callers are waiting on the one refresh before the logout starts.
    ASSERT_TRUE(test::waitUntil([&] { return service.count("auth/refresh") == 1; }));

    const QFuture<void> loggedOut = manager->logout();
    // Logout signs out locally without waiting for the held refresh.
    ASSERT_TRUE(test::waitUntil([&] { return manager->status() == AuthSessionStatus::signedOut; }))
        << "signed out here before the service answers";
    // The refresh reply now arrives after sign-out and must be dropped.
    service.release();
    test::waitForFinished(loggedOut);

    EXPECT_EQ(token(first), std::nullopt);
    EXPECT_EQ(token(second), std::nullopt);
    EXPECT_EQ(service.count("auth/refresh"), 1) << "both callers share one refresh";
    EXPECT_EQ(manager->session(), std::nullopt);
    EXPECT_EQ(manager->status(), AuthSessionStatus::signedOut);
    EXPECT_TRUE(secure.values.isEmpty()) << "the refresh reply was not saved";
    const auto requests = service.requests();
    ASSERT_EQ(service.count("auth/logout"), 1);
    // The logout revokes refresh-1, the token held before the refresh, not the rotated refresh-R
    // that was dropped.
    EXPECT_EQ(requests.back().body, R"({"refreshToken":"refresh-1"})");
}

TEST_F(AuthSessionManagerTest, ASecondLoginSupersedesOneStillWaiting)
{
    // The first login's reply is held; the second answers at once.
    service.script("auth/login", {.body = sessionReply("A", inSeconds(3600)), .hold = true});
    service.script("auth/login", {200, sessionReply("B", inSeconds(3600))});
    const QFuture<AuthRuntimeSession> first = manager->login(u"a@b.c"_s, u"pw"_s);
    ASSERT_TRUE(test::waitUntil([&] { return service.count("auth/login") == 1; }));

    // The second login completes while the first is still waiting.
    const AuthRuntimeSession second = test::awaitResult(manager->login(u"a@b.c"_s, u"pw"_s));
    // The first login's reply arrives last and must not replace the second session.
    service.release();
    const std::optional<AuthApiException> superseded = failureOf<AuthApiException>(first);

    ASSERT_TRUE(superseded);
    EXPECT_EQ(superseded->message(), AuthSessionManager::operationSupersededMessage);
    EXPECT_EQ(superseded->code(), AuthApiException::operationSupersededCode);
    // The supersession is decided locally, so there is no HTTP status.
    EXPECT_EQ(superseded->statusCode(), std::nullopt);
    EXPECT_EQ(second.refreshToken, u"refresh-B"_s);
    EXPECT_EQ(manager->session(), second);
    // The held first reply never reaches storage.
    EXPECT_EQ(secure.writes, 1) << "only the second session is saved";
    EXPECT_EQ(secure.values.value(store.refreshTokenKey()), u"refresh-B"_s);
}

TEST_F(AuthSessionManagerTest, AClearAskedAfterASaveNeverOvertakesIt)
{
    // Secure writes wait until finished by hand, so the clear can be asked while the login's save
    // is in flight.
    secure.holdWrites = true;
    const QFuture<AuthRuntimeSession> login = manager->login(u"a@b.c"_s, u"pw"_s);
    ASSERT_TRUE(test::waitUntil([&] { return secure.writes == 1; }));

    const QFuture<void> cleared = manager->clearLocalSession();
    test::drainEvents();
    // The clear is queued behind the save, but the manager already reports signed out.
    EXPECT_EQ(secure.removes, 0) << "the clear waits for the save before it";
    EXPECT_EQ(manager->status(), AuthSessionStatus::signedOut);

    // Finishing the save lets the queued clear run after it, so the saved token is then removed.
    secure.held.front()->finish();
    test::waitForFinished(cleared);

    EXPECT_EQ(secure.removes, 1);
    EXPECT_TRUE(secure.values.isEmpty());
    EXPECT_EQ(test::awaitResult(store.read()), std::nullopt) << "the session stays cleared";
    EXPECT_EQ(manager->session(), std::nullopt);
    // The login whose save was overtaken by the clear fails as superseded.
    EXPECT_EQ(failureOf<AuthApiException>(login)->code(),
              AuthApiException::operationSupersededCode);
}

TEST_F(AuthSessionManagerTest, SecureStorageUnavailableAtLoginKeepsTheSessionForThisRunOnly)
{
    secure.failure = test::InMemorySecureValueStore::unavailable();
    signIn();
    EXPECT_EQ(manager->status(), AuthSessionStatus::authenticated);
    // The session lives in memory only; nothing was saved.
    EXPECT_EQ(manager->persistenceStatus(), AuthSessionPersistenceStatus::temporary);
    EXPECT_EQ(token(manager->getAccessToken()), u"access-1"_s);

    secure.failure.reset();
    // A new manager stands for the next run: nothing was saved, so it restores to signed out.
    manager = makeManager(&client);
    test::waitForFinished(manager->restore());
    EXPECT_EQ(manager->status(), AuthSessionStatus::signedOut);
    EXPECT_EQ(manager->persistenceStatus(), AuthSessionPersistenceStatus::available);
}

TEST_F(AuthSessionManagerTest, AnyOtherSaveFailureSignsOutAndFailsTheLoginWithoutLeakingSecrets)
{
    // An error other than unavailability, with no platform code.
    secure.failure =
        PlatformSecureStorageError(u"OtherError"_s, u"the write went wrong"_s, QVariant());
    changes = 0;
    const std::optional<AuthApiException> failure =
        failureOf<AuthApiException>(manager->login(u"a@b.c"_s, u"pw-secret"_s));

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(),
              u"You signed in, but the app could not securely save your session on this device. "
              u"Please try again. If it keeps happening, restart the app and try once more."_s);
    EXPECT_EQ(failure->code(), AuthApiException::sessionPersistenceFailedCode);
    EXPECT_EQ(failure->statusCode(), std::nullopt);
    EXPECT_EQ(manager->status(), AuthSessionStatus::signedOut);
    EXPECT_EQ(manager->session(), std::nullopt);
    EXPECT_GE(changes, 1);

    const QStringList lines = logLines();
    // Secure storage still fails, so the cleanup after the failed save fails too and is logged as
    // a second line.
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(u"auth session persistence failed"_s));
    EXPECT_TRUE(lines[0].contains(u"the write went wrong"_s));
    EXPECT_TRUE(lines[1].contains(u"auth session cleanup after persistence failure also failed"_s));
    // Neither log line may carry the password or any token.
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(u"pw-secret"_s));
        EXPECT_FALSE(line.contains(u"refresh-"_s));
        EXPECT_FALSE(line.contains(u"access-"_s));
    }
}

TEST_F(AuthSessionManagerTest, ATokenAskedBeforeTheRestoreWaitsForItAndRefreshesFirst)
{
    AuthStoredSession saved;
    saved.refreshToken = u"refresh-0"_s;
    saved.accessTokenExpiresAt = UtcTime(std::chrono::milliseconds(inSeconds(3600)));
    test::waitForFinished(store.write(saved));
    manager = makeManager(&client);

    // The restore is not awaited; the token request arrives while it is still running.
    manager->restore();
    const QFuture<std::optional<QString>> asked = manager->getAccessToken();
    EXPECT_EQ(manager->status(), AuthSessionStatus::restoring);

    // The token request waits for the restore, then refreshes, because no access token is ever
    // saved.
    EXPECT_EQ(token(asked), u"access-1"_s);
    EXPECT_EQ(service.count("auth/refresh"), 1);
    EXPECT_EQ(service.requests().front().body, R"({"refreshToken":"refresh-0"})");
}

TEST_F(AuthSessionManagerTest, SignedInCallsFailBeforeAnyRequestWhenSignedOut)
{
    test::waitForFinished(manager->restore());
    // Each call is converted to QFuture<void> so calls with different result types fit one array.
    const std::function<QFuture<void>()> calls[] = {
        [&] { return QFuture<void>(manager->requestAccountDeletion()); },
        [&] { return QFuture<void>(manager->legalStatus()); },
        [&] { return QFuture<void>(manager->acceptCurrentLegalDocuments()); },
    };
    for (const auto& call : calls) {
        const std::optional<AuthApiException> failure = failureOf<AuthApiException>(call());
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message(), u"Please sign in before continuing."_s);
        EXPECT_EQ(failure->code(), AuthApiException::sessionRequiredCode);
        EXPECT_EQ(failure->statusCode(), std::nullopt);
    }
    // Every call failed before reaching the service.
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(AuthSessionManagerTest, SignedInCallsCarryTheTokenAndThisDevicesPayloads)
{
    signIn();
    test::waitForFinished(manager->acceptCurrentLegalDocuments());
    test::waitForFinished(manager->requestAccountDeletion());

    const auto requests = service.requests();
    // One login request, then one request per signed-in call.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].headers.at("authorization"), "Bearer access-1");
    EXPECT_EQ(QString::fromStdString(requests[1].body),
              QString::fromStdString(manager->currentLegalAcceptancePayload().toJson().dump()));
    EXPECT_EQ(requests[2].headers.at("authorization"), "Bearer access-1");
    EXPECT_EQ(manager->currentAccountDeletionRequestPayload().platform, u"WINDOWS"_s);
    EXPECT_EQ(
        QString::fromStdString(requests[2].body),
        QString::fromStdString(manager->currentAccountDeletionRequestPayload().toJson().dump()));
    // Requesting deletion does not sign out.
    EXPECT_EQ(manager->status(), AuthSessionStatus::authenticated)
        << "a deletion request leaves the session to the caller";
}

// A service that ends access tokens before their announced expiry (or revokes them) answers
// the signed-in calls 401: the token is refreshed once and the call sent once more, as push and
// pull do; only a refused refresh, or a second 401, reaches the caller.
TEST_F(AuthSessionManagerTest, SignedInCallsRefreshATokenTheServiceEndedAndSendOnceMore)
{
    const struct
    {
        const char* name;
        std::string path;
        std::function<QFuture<void>()> call;
    } calls[] = {
        {"legal status", "legal/status",
         [&] {
             return QFuture<void>(manager->legalStatus());
         }},
        {"legal acceptance", "legal/acceptance",
         [&] {
             return QFuture<void>(manager->acceptCurrentLegalDocuments());
         }},
        {"deletion request", "account/deletion-requests",
         [&] {
             return QFuture<void>(manager->requestAccountDeletion());
         }},
    };
    signIn();
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        // Makes the fake refuse every access token issued so far.
        service.expireIssuedAccessTokens();
        const std::size_t before = service.requests().size();
        const QFuture<void> done = c.call();
        EXPECT_EQ(test::failureText(done), "no failure");

        const auto requests = service.requests();
        // Refused request, one refresh, one retry.
        ASSERT_EQ(requests.size(), before + 3);
        EXPECT_EQ(requests[before].path, "/api/v1/" + c.path);
        EXPECT_EQ(requests[before + 1].path, "/api/v1/auth/refresh");
        EXPECT_EQ(requests[before + 2].path, "/api/v1/" + c.path);
        // The retry carries the newly refreshed access token, not the refused one.
        EXPECT_EQ(requests[before + 2].headers.at("authorization"),
                  "Bearer " + manager->session()->accessToken->toStdString());
        EXPECT_NE(requests[before].headers.at("authorization"),
                  requests[before + 2].headers.at("authorization"));
    }
    EXPECT_EQ(manager->status(), AuthSessionStatus::authenticated);

    // Refused again after the refresh: no second refresh, the caller gets the refusal.
    service.script("legal/status", Reply{401, R"({"code":"invalid_token"})"});
    service.script("legal/status", Reply{401, R"({"code":"invalid_token"})"});
    const int refreshes = service.count("auth/refresh");
    std::optional<AuthApiException> failure = failureOf<AuthApiException>(manager->legalStatus());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->statusCode(), 401);
    // A refusal after the retry triggers no second refresh.
    EXPECT_EQ(service.count("auth/refresh"), refreshes + 1);

    // The refresh itself refused: signed out, and the first refusal is what the caller sees.
    service.expireIssuedAccessTokens();
    // The refresh itself is refused, so the session ends and the call is not sent again.
    service.script("auth/refresh", Reply{401, R"({"code":"invalid_refresh_token"})"});
    const int statuses = service.count("legal/status");
    failure = failureOf<AuthApiException>(manager->legalStatus());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), u"Please sign in before continuing."_s);
    EXPECT_EQ(service.count("legal/status"), statuses + 1);
    EXPECT_EQ(manager->status(), AuthSessionStatus::signedOut);
}

TEST_F(AuthSessionManagerTest, AccountCallsSendTheirTextsAsTheServiceExpects)
{
    test::waitForFinished(manager->restore());
    changes = 0;
    // The blank name is dropped and the email trimmed, while passwords and the code are sent as
    // given apart from the code's trim, as the expected bodies show.
    test::waitForFinished(manager->registerAccount(u"  "_s, u" a@b.c "_s, std::nullopt, u" pw "_s));
    test::waitForFinished(manager->requestPasswordReset(u" a@b.c "_s));
    test::waitForFinished(manager->confirmPasswordReset(u" 123456 "_s, u" a@b.c "_s, u" new "_s));

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].body, R"({"email":"a@b.c","password":" pw ","clientDeviceId":"device-1",)"
                                R"("platform":"WINDOWS"})");
    EXPECT_EQ(requests[1].body, R"({"email":"a@b.c"})");
    EXPECT_EQ(requests[2].body, R"({"email":"a@b.c","code":"123456","newPassword":" new "})");
    // Registering and password resets leave the status alone and emit no change.
    EXPECT_EQ(manager->status(), AuthSessionStatus::signedOut) << "registering signs nobody in";
    EXPECT_EQ(changes, 0);
}

TEST_F(AuthSessionManagerTest, ABlankDeviceIdStopsSignInBeforeAnyRequest)
{
    BlankDeviceIds blank;
    manager = makeManager(&client, &blank);
    // A blank device id fails as a precondition error, not an AuthApiException.
    const auto failure = failureOf<AuthPreconditionError>(manager->login(u"a@b.c"_s, u"pw"_s));
    ASSERT_TRUE(failure);
    EXPECT_STREQ(failure->what(), "A client device id is required for auth.");
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(AuthSessionManagerTest, WithoutAnAccountServiceOnlyLocalOperationsWork)
{
    AuthStoredSession saved;
    saved.refreshToken = u"refresh-0"_s;
    test::waitForFinished(store.write(saved));
    // A manager with no API client.
    manager = makeManager(nullptr);
    EXPECT_FALSE(manager->hasAuthApiClient());

    const std::function<QFuture<void>()> needingTheService[] = {
        [&] { return QFuture<void>(manager->login(u"a@b.c"_s, u"pw"_s)); },
        [&] {
            return QFuture<void>(
                manager->registerAccount(std::nullopt, u"a@b.c"_s, std::nullopt, u"pw"_s));
        },
        [&] { return QFuture<void>(manager->confirmEmailVerification(u"1"_s, u"a@b.c"_s)); },
        [&] { return QFuture<void>(manager->resendEmailVerification(u"a@b.c"_s)); },
        [&] { return QFuture<void>(manager->requestPasswordReset(u"a@b.c"_s)); },
        [&] { return QFuture<void>(manager->confirmPasswordReset(u"1"_s, u"a"_s, u"p"_s)); },
        [&] { return QFuture<void>(manager->legalStatus()); },
        [&] { return QFuture<void>(manager->acceptCurrentLegalDocuments()); },
        [&] { return QFuture<void>(manager->requestAccountDeletion()); },
    };
    for (const auto& call : needingTheService) {
        const auto failure = failureOf<AuthPreconditionError>(call());
        ASSERT_TRUE(failure);
        // Every call that needs the service fails with the same precondition error.
        EXPECT_STREQ(failure->what(), "Sync auth is not configured.");
    }

    // Restore, token lookup and logout still work locally, with no requests.
    test::waitForFinished(manager->restore());
    EXPECT_EQ(manager->status(), AuthSessionStatus::authenticated);
    EXPECT_EQ(token(manager->getAccessToken()), std::nullopt) << "no service to refresh with";
    test::waitForFinished(manager->logout());
    EXPECT_EQ(manager->status(), AuthSessionStatus::signedOut);
    EXPECT_TRUE(secure.values.isEmpty());
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(AuthSessionManagerTest, AClearThatCannotReachSecureStorageSaysSo)
{
    signIn();
    secure.failure = test::InMemorySecureValueStore::unavailable();
    changes = 0;
    test::waitForFinished(manager->clearLocalSession());
    EXPECT_EQ(manager->status(), AuthSessionStatus::signedOut);
    EXPECT_EQ(manager->persistenceStatus(), AuthSessionPersistenceStatus::unavailable);
    // Two notifications: one for signing out and one for the persistence status becoming
    // unavailable.
    EXPECT_EQ(changes, 2) << "once signed out, once more for the persistence status";
    // The cleared flag in preferences stops a later restore from reading the token left in secure
    // storage.
    EXPECT_EQ(preferences.boolean(store.clearedKey()), true) << "the token left is never read";
}

TEST_F(AuthSessionManagerTest, ADisposedManagerTellsNobody)
{
    signIn();
    changes = 0;
    // After dispose, logout still signs out but emits no changed signal.
    manager->dispose();
    test::waitForFinished(manager->logout());
    EXPECT_EQ(manager->status(), AuthSessionStatus::signedOut);
    EXPECT_EQ(changes, 0);
}

} // namespace
} // namespace vellora
