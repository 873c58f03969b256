/*
 * Exercises HttpAuthApiClient against a scripted fake account service over a real QtHttpClient
 * whose time limits run on a manual clock. Tests check the method, path, headers and exact JSON
 * body of each call, then how a failed reply becomes an AuthApiException: a user-facing message
 * taken from the server's text, its code or a per-operation table, plus the status, normalized
 * code and retry wait. Further cases cover strict reading of successful replies, timeouts, refused
 * connections, a registration whose reply was lost, and a call that outlives its HTTP client. The
 * free functions resolvedAuthErrorMessage, formatRetryAfter and normalizeAuthErrorCode are checked
 * directly.
 */
#include "infrastructure/network/auth_api_client.h"

#include "infrastructure/network/qt_http_client.h"
#include "support/commit_then_drop_server.h"
#include "support/fake_account_service.h"
#include "support/future_wait.h"
#include "support/manual_clock.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Reply = vellora::test::FakeAccountService::Reply;

namespace vellora {
namespace {

using Operation = AuthRequestOperation;

// Each test gets its own clock, HTTP client, fake service and auth client. Members are built in
// declaration order, so the auth client is constructed after the HTTP client and the service whose
// endpoints it takes.
class AuthApiClientTest : public ::testing::Test
{
protected:
    // The failure of `call`, which must be an AuthApiException.
    template<typename T>
    std::optional<AuthApiException> failureOf(QFuture<T> future)
    {
        // The helper drives the wait, then QFuture::waitForFinished rethrows any exception stored
        // in the future. Exceptions of any type other than AuthApiException escape this helper,
        // and a future that ends without failure gives nullopt.
        try {
            test::waitForFinished(future);
            future.waitForFinished();
        } catch (const AuthApiException& failure) {
            return failure;
        }
        return std::nullopt;
    }

    // The password keeps its surrounding spaces so tests can show it is sent untrimmed; no legal
    // acceptance is attached.
    AuthRequestContext login{.email = u"a@b.c"_s,
                             .password = u" pw "_s,
                             .clientDeviceId = u"device-1"_s,
                             .platform = u"WINDOWS"_s,
                             .displayName = u"Ann"_s,
                             .legalAcceptance = std::nullopt};
    test::ManualClock clock;
    QtHttpClient http{clock};
    test::FakeAccountService service;
    HttpAuthApiClient client{http, service.endpoints()};
};

TEST_F(AuthApiClientTest, SendsEachCallToItsEndpointWithItsExactBody)
{
    test::waitForFinished(client.login(login));
    test::waitForFinished(client.registerAccount(login));
    test::waitForFinished(client.confirmPasswordReset(u" 123456 "_s, u" a@b.c "_s, u" new pw "_s));
    test::waitForFinished(client.legalStatus(u" token-1 "_s));
    test::waitForFinished(client.acceptLegalDocuments({}, u"  "_s));

    // The five calls above run one after another, so the recorded requests come back in that
    // order.
    const std::vector<test::FakeAccountService::Request> seen = service.requests();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/api/v1/auth/login");
    // The password is sent with its spaces intact, and the keys follow the order of the request
    // context.
    EXPECT_EQ(seen[0].body, R"({"email":"a@b.c","password":" pw ","clientDeviceId":"device-1",)"
                            R"("platform":"WINDOWS"})")
        << "login sends no display name";
    EXPECT_EQ(seen[0].headers.at("accept"), "application/json");
    EXPECT_EQ(seen[0].headers.at("content-type"), "application/json");
    EXPECT_FALSE(seen[0].headers.contains("authorization"));
    EXPECT_EQ(seen[1].body, R"({"email":"a@b.c","password":" pw ","clientDeviceId":"device-1",)"
                            R"("platform":"WINDOWS","displayName":"Ann"})");
    EXPECT_EQ(seen[2].path, "/api/v1/auth/password-reset/confirm");
    // Here the email and the code are trimmed but the new password is not, and the keys come as
    // email, code, newPassword rather than in argument order.
    EXPECT_EQ(seen[2].body, R"({"email":"a@b.c","code":"123456","newPassword":" new pw "})");
    EXPECT_EQ(seen[3].method, "GET");
    EXPECT_EQ(seen[3].path, "/api/v1/legal/status");
    // The token is trimmed before it goes behind the Bearer prefix, and even a GET carries the
    // JSON content type.
    EXPECT_EQ(seen[3].headers.at("authorization"), "Bearer token-1");
    EXPECT_EQ(seen[3].headers.at("content-type"), "application/json");
    EXPECT_FALSE(seen[4].headers.contains("authorization")) << "a blank token sends none";
}

TEST_F(AuthApiClientTest, FailuresCarryTheMessageCodeStatusAndWait)
{
    // Each row scripts one reply and lists the exception fields it must produce; an empty code or
    // retryAfter means that field must be absent.
    const struct
    {
        const char* name;
        std::string path;
        Reply reply;
        QString message;
        std::optional<int> status;
        std::optional<QString> code;
        std::optional<qint64> retryAfter;
    } cases[] = {
        {"technical text under a known code",
         "auth/login",
         {401, R"({"error":{"code":"INVALID-CREDENTIALS","message":"Unauthorized."}})"},
         u"Incorrect email or password."_s,
         401,
         u"invalid_credentials"_s,
         {}},
        {"the server's own sentence",
         "auth/login",
         {401, R"({"message":"Your account is locked for an hour."})"},
         u"Your account is locked for an hour."_s,
         401,
         {},
         {}},
        {"conflict without a body",
         "auth/register",
         {409, ""},
         u"An account already exists for that email address. Try logging in instead."_s,
         409,
         {},
         {}},
        {"a wait given as text",
         "auth/email-verification/resend",
         {429, R"({"code":"verification_resend_too_soon","retryAfterSeconds":"75"})"},
         u"Please wait 1:15 before requesting another verification code."_s,
         429,
         u"verification_resend_too_soon"_s,
         75},
        {"a zero wait skipped for the errors list",
         "auth/email-verification/resend",
         {429, R"({"code":"verification_resend_too_soon","retryAfterSeconds":0,)"
               R"("errors":["x",{"retry_after_seconds":30}]})"},
         u"Please wait 30s before requesting another verification code."_s,
         429,
         u"verification_resend_too_soon"_s,
         30},
        {"a machine-readable top-level error is the code",
         "auth/login",
         {400, R"({"error":"rate_limited"})"},
         u"Too many attempts. Please wait a moment and try again."_s,
         400,
         u"rate_limited"_s,
         {}},
        {"a sentence as top-level error is the message",
         "auth/login",
         {400, R"({"error":"Please use the new sign-in page."})"},
         u"Please use the new sign-in page."_s,
         400,
         {},
         {}},
        {"an HTML page",
         "auth/login",
         {503, "<html>down</html>", "text/html"},
         u"The server is unavailable right now."_s,
         503,
         {},
         {}},
        {"a Latin-1 proxy page",
         "auth/login",
         {503, "Service indisponible \xe9t\xe9", "text/html"},
         u"The server is unavailable right now."_s,
         503,
         {},
         {}},
        {"technical text and no table entry",
         "auth/login",
         {418, R"({"message":"Failed with status code 418"})"},
         u"Failed with status code 418"_s,
         418,
         {},
         {}},
        {"invalid request on login",
         "auth/login",
         {422, R"({"code":"invalid_request"})"},
         u"Please review your email and password and try again."_s,
         422,
         u"invalid_request"_s,
         {}},
    };
    // Each row scripts its path just before the matching call; rows for the resend endpoint fall
    // through to the last branch.
    for (const auto& row : cases) {
        service.script(row.path, row.reply);
        const std::optional<AuthApiException> failure =
            row.path == "auth/login"      ? failureOf(client.login(login))
            : row.path == "auth/register" ? failureOf(client.registerAccount(login))
                                          : failureOf(client.resendEmailVerification(u"a@b.c"_s));
        ASSERT_TRUE(failure) << row.name;
        // The rows show the message sources. Under a known code such as INVALID-CREDENTIALS, the
        // table text replaces the server's technical text, while a plain server sentence is kept.
        // A 409 with no body gets the operation's table text, and HTML or Latin-1 pages fall back
        // to the status text.
        EXPECT_EQ(failure->message(), row.message) << row.name;
        EXPECT_EQ(failure->statusCode(), row.status) << row.name;
        // The code comes back normalized, so INVALID-CREDENTIALS is expected as
        // invalid_credentials; a top-level error string is taken as the code only in the
        // machine-readable row.
        EXPECT_EQ(failure->code(), row.code) << row.name;
        // A wait given as the text "75" reads as 75 seconds and is shown as 1:15. A zero
        // retryAfterSeconds is passed over for the errors list, where the string entry is skipped
        // and the object's retry_after_seconds of 30 is used.
        EXPECT_EQ(failure->retryAfterSeconds(), row.retryAfter) << row.name;
        // Every row has a status, so this expects backend unavailability exactly for the 503 rows.
        EXPECT_EQ(failure->isBackendUnavailable(), row.status >= 500) << row.name;
    }
}

TEST_F(AuthApiClientTest, ASuccessfulReplyIsReadStrictly)
{
    test::waitForFinished(client.logout(u"refresh-1"_s));
    // A 200 reply with an empty body must still be rejected, since the registration payload
    // requires its status field.
    service.script("auth/register", {200, ""});
    QFuture<AuthRegistrationPayload> registration = client.registerAccount(login);
    test::waitForFinished(registration);
    try {
        // This rethrows the stored exception; reaching the next line would mean the empty reply
        // was read as a valid registration.
        registration.waitForFinished();
        ADD_FAILURE() << "an empty registration reply was accepted";
    } catch (const ReplyFormatException& failure) {
        EXPECT_STREQ(failure.what(), "Expected \"status\" to be a non-empty string.");
    }
}

TEST_F(AuthApiClientTest, NoReplyMeansTheServiceIsUnavailable)
{
    // A stalled reply never arrives, so only the clock can end the call.
    service.script("auth/login", {.stall = true});
    QFuture<AuthSessionPayload> late = client.login(login);
    // The clock is advanced only once the fake has seen the request, so the time limit runs
    // against a request that was actually sent.
    ASSERT_TRUE(test::waitUntil([&] { return service.count("auth/login") == 1; }));
    // Advancing by exactly HttpAuthApiClient::timeout is enough to expire the call.
    clock.advance(HttpAuthApiClient::timeout.count());
    const std::optional<AuthApiException> timedOut = failureOf(late);
    ASSERT_TRUE(timedOut);
    EXPECT_EQ(timedOut->message(),
              u"The server took too long to respond. Please try again in a moment."_s);
    EXPECT_EQ(timedOut->code(), AuthApiException::backendUnavailableCode);
    // A timeout carries no HTTP status, yet it is reported under backendUnavailableCode.
    EXPECT_FALSE(timedOut->statusCode());

    // Listening and then closing frees a local port on which nothing accepts, so the login below
    // is refused at connect.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    AuthApiEndpoints closed = service.endpoints();
    closed.login.setPort(probe.serverPort());
    probe.close();
    // This shares the fixture's HTTP client; only the login endpoint points at the closed port.
    HttpAuthApiClient refused(http, closed);
    const std::optional<AuthApiException> unreachable = failureOf(refused.login(login));
    ASSERT_TRUE(unreachable);
    EXPECT_EQ(unreachable->message(), u"Unable to reach the server right now."_s);
    EXPECT_TRUE(unreachable->isBackendUnavailable());
}

// The service created the account, then the connection dropped before its reply: the
// registration is not sent a second time (which the service would refuse as an account that
// already exists, skipping the verification step), and the user is told the network failed.
TEST_F(AuthApiClientTest, ARegistrationWhoseReplyWasLostIsReportedAsUnreachableNotRepeated)
{
    test::CommitThenDropServer server;
    ASSERT_TRUE(server.isListening());
    AuthApiEndpoints dropping = service.endpoints();
    dropping.registration = server.url(QStringLiteral("/api/v1/auth/register"));
    HttpAuthApiClient dropped(http, dropping);

    const std::optional<AuthApiException> lost = failureOf(dropped.registerAccount(login));
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->message(), u"Unable to reach the server right now."_s);
    EXPECT_EQ(lost->code(), AuthApiException::backendUnavailableCode);
    // Exactly one request reached the server, so the lost reply was not followed by a retry.
    EXPECT_EQ(server.received().size(), 1);
}

TEST(AuthApiClientLifetimeTest, ACallOutlivingTheHttpClientEndsCancelled)
{
    test::ManualClock clock;
    test::FakeAccountService service;
    // With hold, the fake keeps the refresh reply pending until release, which is called only
    // after the inner scope has destroyed both clients.
    service.script("auth/refresh", {.hold = true});
    QFuture<AuthSessionPayload> pending;
    {
        QtHttpClient http{clock};
        HttpAuthApiClient client{http, service.endpoints()};
        // The future is kept past the lifetime of the client that produced it.
        pending = client.refresh(u"refresh-1"_s);
        ASSERT_TRUE(test::waitUntil([&] { return service.count("auth/refresh") == 1; }));
    }
    service.release();
    // The late reply finds no client, so the future ends cancelled and holds no result.
    EXPECT_TRUE(pending.isCanceled());
    EXPECT_EQ(pending.resultCount(), 0);
}

// Calls resolvedAuthErrorMessage with only the operation and the status set, as for an error reply
// with no body, and checks each operation's text for every listed status.
TEST(AuthApiErrorTest, EveryOperationHasItsMessageForAnEmptyErrorReply)
{
    const QString generic = u"We could not complete that request. Please try again."_s;
    const QString signIn = u"Please sign in before continuing."_s;
    const QString expired = u"Your session expired. Please sign in again."_s;
    const QString deletion = u"Account deletion has been requested for this account. Normal sync "
                             u"access is disabled while the request is pending."_s;
    const QString legal =
        u"Please accept the current Terms of Use and Privacy Policy before continuing."_s;
    const QString tooMany = u"Too many attempts. Please wait a moment and try again."_s;
    const QString down = u"The server is unavailable right now."_s;
    const QString signOut = u"We could not confirm your sign-out with the server."_s;
    const QString send = u"We could not send a verification code for that email."_s;
    // Statuses 423, 428, 429 and 503 give the same text for every operation, and 418 gets the
    // generic text throughout. The operations differ only between 400 and 422.
    const int statuses[] = {400, 401, 403, 404, 409, 422, 423, 428, 429, 418, 503};
    const struct
    {
        Operation operation;
        QStringList messages; // in the order of `statuses`
    } rows[] = {
        {Operation::login,
         {u"Please review your email and password and try again."_s,
          u"Incorrect email or password."_s,
          u"This account cannot sign in yet. Check your email for verification instructions."_s,
          u"We couldn't find an account for that email address."_s, generic,
          u"Please review your email and password and try again."_s, deletion, legal, tooMany,
          generic, down}},
        {Operation::registration,
         {u"Please review the information you entered and try again."_s,
          u"We could not create your account with those details. Please review them and try "
          u"again."_s,
          u"Account registration is unavailable right now."_s, generic,
          u"An account already exists for that email address. Try logging in instead."_s,
          u"Please review the information you entered and try again."_s, deletion, legal, tooMany,
          generic, down}},
        {Operation::refresh,
         {expired, expired, expired, generic, generic, expired, deletion, legal, tooMany, generic,
          down}},
        {Operation::logout,
         {generic, signOut, signOut, generic, generic, generic, deletion, legal, tooMany, generic,
          down}},
        {Operation::emailVerificationConfirm,
         {generic, u"Enter the 6-digit verification code from your email."_s,
          u"That verification code cannot be used. Request a new code and try again."_s, generic,
          generic, generic, deletion, legal, tooMany, generic, down}},
        {Operation::emailVerificationResend,
         {generic, send, send, generic, generic, generic, deletion, legal, tooMany, generic, down}},
        {Operation::passwordResetRequest,
         {generic, u"Please review the email address and try again."_s,
          u"We could not request a password reset for that email."_s, generic, generic, generic,
          deletion, legal, tooMany, generic, down}},
        {Operation::passwordResetConfirm,
         {generic, u"That password reset code is incorrect. Check the code and try again."_s,
          u"That password reset code cannot be used. Request a new code and try again."_s, generic,
          generic, generic, deletion, legal, tooMany, generic, down}},
        {Operation::legalStatus,
         {generic, signIn, signIn, generic, generic, generic, deletion, legal, tooMany, generic,
          down}},
        {Operation::legalAcceptance,
         {generic, signIn, signIn, generic, generic, generic, deletion, legal, tooMany, generic,
          down}},
        {Operation::accountDeletionRequest,
         {generic, signIn, u"We could not request account deletion for this account."_s, generic,
          generic, generic, deletion, legal, tooMany, generic, down}},
    };
    for (const auto& row : rows) {
        // This guards the inner loop, since a row shorter than the status list would be indexed
        // past its end.
        ASSERT_EQ(row.messages.size(), qsizetype(std::size(statuses)));
        for (size_t index = 0; index < std::size(statuses); ++index) {
            EXPECT_EQ(resolvedAuthErrorMessage(std::nullopt, std::nullopt, row.operation,
                                               std::nullopt, statuses[index]),
                      row.messages.at(qsizetype(index)))
                << int(row.operation) << " / " << statuses[index];
        }
    }
}

TEST(AuthApiErrorTest, WaitsCodesAndTheTextForm)
{
    // Waits under a minute print as seconds with an s suffix. Longer waits print as
    // minutes:seconds with no hour part, so 3725 seconds is 62 minutes 5 seconds, shown as 62:05.
    for (const auto& [seconds, text] :
         {std::pair{45, "45s"}, {90, "1:30"}, {600, "10:00"}, {3725, "62:05"}}) {
        EXPECT_EQ(formatRetryAfter(seconds), QString::fromUtf8(text)) << seconds;
    }
    // Normalization trims and lowercases, and turns the dot and the run of two spaces each into
    // one underscore.
    EXPECT_EQ(normalizeAuthErrorCode(u" Invalid.Login  Credentials "_s),
              u"invalid_login_credentials"_s);
    // toString lists the status, code, message and a fourth field, which prints as null when it
    // was not given.
    EXPECT_EQ(AuthApiException(u"Incorrect email or password."_s, 401, u"invalid_credentials"_s)
                  .toString(),
              u"AuthApiException(401, invalid_credentials, Incorrect email or password., null)"_s);
}

} // namespace
} // namespace vellora
