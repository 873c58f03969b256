/*
 * Fuzz entry that feeds arbitrary HTTP replies to the account API client. The input is split into
 * a reader name, a number and a payload. The number becomes the status code and the payload the
 * body, served by a canned client that answers whatever is asked. The reader picks one client
 * call, and settle waits for its future, accepting the client's own rejection exceptions so that
 * only crashes, sanitizer reports and other exceptions fail the input. A reader that matches no
 * name makes no call.
 */
#include "fuzz_entries.h"
#include "fuzz_input.h"

#include "infrastructure/network/auth_api_client.h"
#include "infrastructure/network/auth_api_errors.h"
#include "infrastructure/network/auth_session_records.h"
#include "infrastructure/network/http_client.h"

#include <QFuture>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace vellora::fuzz {

namespace {

// Answers every request at once with the one reply it holds.
class CannedHttpClient final : public HttpClient
{
public:
    explicit CannedHttpClient(HttpResponse reply)
        : m_reply(std::move(reply))
    {}

    // The request is ignored: every call gets an already finished future holding this same reply.
    QFuture<HttpResponse> send(const HttpRequest&) override
    {
        return QtFuture::makeReadyFuture(m_reply);
    }

private:
    HttpResponse m_reply;
};

// Each call gets a distinct path under one test host; the canned client never contacts them.
AuthApiEndpoints endpoints()
{
    const auto at = [](const QString& path) {
        return QUrl(u"https://account.example.test/v1/"_s + path);
    };
    return AuthApiEndpoints{
        .registration = at(u"register"_s),
        .login = at(u"login"_s),
        .refresh = at(u"refresh"_s),
        .logout = at(u"logout"_s),
        .emailVerificationConfirm = at(u"verify"_s),
        .emailVerificationResend = at(u"verify/resend"_s),
        .passwordResetRequest = at(u"password-reset"_s),
        .passwordResetConfirm = at(u"password-reset/confirm"_s),
        .legalStatus = at(u"legal"_s),
        .legalAcceptance = at(u"legal/accept"_s),
        .accountDeletionRequests = at(u"account/deletion"_s),
    };
}

// Fixed arguments for the register and login calls, so only the reply varies between inputs.
AuthRequestContext signInContext()
{
    return AuthRequestContext{
        .email = u"ada@example.test"_s,
        .password = u"correct horse"_s,
        .clientDeviceId = u"device-1"_s,
        .platform = u"linux"_s,
    };
}

LegalAcceptancePayload acceptance()
{
    return LegalAcceptancePayload{
        .termsVersion = u"2026-01"_s,
        .privacyVersion = u"2026-01"_s,
        .termsDocumentHash = u"sha256:terms"_s,
        .privacyDocumentHash = u"sha256:privacy"_s,
        .acceptanceTextHash = u"sha256:text"_s,
    };
}

template<typename T>
void settle(QFuture<T> answer)
{
    // waitForFinished rethrows an exception stored in the future; these two types are how the
    // client turns down a bad reply, so they count as passing, while any other exception escapes
    // and fails the input.
    try {
        answer.waitForFinished();
    } catch (const AuthApiException&) {
    } catch (const ReplyFormatException&) {
    }
}

void call(AuthApiClient& client, const QByteArray& reader)
{
    // Exact byte comparison against the reader name.
    if (reader == "register")
        settle(client.registerAccount(signInContext()));
    else if (reader == "login")
        settle(client.login(signInContext()));
    else if (reader == "refresh")
        settle(client.refresh(u"refresh-token"_s));
    else if (reader == "logout")
        settle(client.logout(u"refresh-token"_s));
    else if (reader == "verify")
        settle(client.confirmEmailVerification(u"123456"_s, u"ada@example.test"_s));
    else if (reader == "resend")
        settle(client.resendEmailVerification(u"ada@example.test"_s));
    else if (reader == "reset-request")
        settle(client.requestPasswordReset(u"ada@example.test"_s));
    else if (reader == "reset-confirm")
        settle(client.confirmPasswordReset(u"123456"_s, u"ada@example.test"_s, u"new secret"_s));
    else if (reader == "legal-status")
        settle(client.legalStatus(u"access-token"_s));
    else if (reader == "legal-accept")
        settle(client.acceptLegalDocuments(acceptance(), u"access-token"_s));
    else if (reader == "delete-account")
        settle(client.requestAccountDeletion(u"access-token"_s, AccountDeletionRequestPayload{}));
}

} // namespace

void accountReplies(QByteArrayView bytes)
{
    const FuzzInput input = FuzzInput::split(bytes);
    HttpResponse reply;
    // Zero stands for success: number 0 gives status 200, number 503 gives 503.
    reply.statusCode = input.number == 0 ? 200 : input.number;
    reply.body = input.payload;
    CannedHttpClient http(reply);
    // Declared after http, so the client is destroyed first.
    HttpAuthApiClient client(http, endpoints());
    // settle waits for the future, so no work is left pending once both locals are destroyed.
    call(client, input.reader);
}

} // namespace vellora::fuzz
