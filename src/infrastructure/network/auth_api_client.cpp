/*
 * Sends the account service's JSON requests and turns their replies into records or
 * AuthApiException. Each public method builds a body, then goes through post, or straight through
 * call for logout and legal status. call sets the method, headers, timeout and no redirects, sends
 * through the HttpClient, and in one continuation maps transport failures, decodes the body and
 * splits 2xx replies from errors. Error replies pass through parseAuthErrorResponse and
 * resolvedAuthErrorMessage, so the exception carries a user message, status, code and retry delay.
 * Successful replies go to each record's fromJson, and anything it throws fails the returned
 * future.
 */
#include "auth_api_client.h"

#include "core/utils/json_payload.h"
#include "infrastructure/network/http_client.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

using Json = nlohmann::ordered_json;

// The body as an object; none when it is empty, blank, not JSON or not an object. Bytes that
// are not UTF-8 fail a successful reply, and count as no object for an error reply, where a
// proxy's page in another charset must still read as "the server is unavailable".
std::optional<Json> tryDecodeObject(const QByteArray& body, bool strict)
{
    // A stateless decoder takes the whole body in one pass, so a multi-byte sequence cut off at
    // the end is flagged through hasError rather than held back waiting for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(body);
    if (decoder.hasError()) {
        if (strict)
            throw ReplyFormatException(u"The reply is not valid UTF-8."_s);
        return std::nullopt;
    }
    // A blank body is no object: a success then answers with an empty object, and an error reply
    // parses as having no fields.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // Any JSON or reply-format failure from decodeReplyObject gives no object, even for a
    // successful reply, so only the UTF-8 check can fail a success at this stage.
    try {
        Json decoded = decodeReplyObject(text);
        return decoded;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    } catch (const ReplyFormatException&) {
        return std::nullopt;
    }
}

// Builds a one-key object such as {"refreshToken": "..."}; callers add further keys to it.
Json singleField(const char* key, const QString& value)
{
    Json json = Json::object();
    json[key] = jsonString(value);
    return json;
}

// Every transport failure ends as backendUnavailableCode with no status, so callers catch it
// through isBackendUnavailable; only a timeout gets its own wording.
[[noreturn]] void mapTransportFailure(const HttpException& failure)
{
    if (failure.kind() == HttpException::Kind::Timeout) {
        throw AuthApiException(
            u"The server took too long to respond. Please try again in a moment."_s, std::nullopt,
            AuthApiException::backendUnavailableCode);
    }
    throw AuthApiException(u"Unable to reach the server right now."_s, std::nullopt,
                           AuthApiException::backendUnavailableCode);
}

} // namespace

HttpAuthApiClient::HttpAuthApiClient(HttpClient& http, AuthApiEndpoints endpoints)
    : m_http(http)
    , m_endpoints(std::move(endpoints))
{}

// The operation is captured only to choose error wording; it does not change the request.
QFuture<Json> HttpAuthApiClient::call(AuthRequestOperation operation, const QUrl& url,
                                      const std::optional<Json>& body, const QString& bearerToken)
{
    HttpRequest request;
    // Of the calls that reach here, only legalStatus passes no body, so it is the one GET; every
    // other call POSTs JSON.
    request.method = body ? "POST" : "GET";
    request.url = url;
    request.headers = {{"accept", "application/json"}, {"content-type", "application/json"}};
    // The token is trimmed, and a blank one sends no authorization header at all rather than
    // "Bearer " with nothing after it.
    if (const QString token = bearerToken.trimmed(); !token.isEmpty())
        request.headers.emplace_back("authorization", "Bearer " + token.toUtf8());
    if (body)
        request.body = encodeJson(*body).toUtf8();
    request.timeout = timeout;
    request.maxRedirects = 0;
    // A continuation taking the future: a cancelled exchange (the HTTP client destroyed mid-call)
    // then ends this call cancelled without running it. QFuture::onFailed would read a result
    // from the cancelled exchange in Qt 6.4 and crash.
    return m_http.send(request).then([operation](QFuture<HttpResponse> sent) {
        // waitForFinished rethrows the exchange's exception. Only HttpException is mapped; any
        // other exception leaves this continuation and fails the returned future as is.
        try {
            sent.waitForFinished();
        } catch (const HttpException& failure) {
            mapTransportFailure(failure);
        }
        const HttpResponse response = sent.result();
        // Any status from 200 to 299 counts as success; a 204 with an empty body, for example,
        // yields an empty object.
        const bool success = response.statusCode >= 200 && response.statusCode <= 299;
        // Decoding is strict only for a success, so an error page in another charset still reaches
        // the status-based message instead of a format error.
        const std::optional<Json> object = tryDecodeObject(response.body, success);
        if (success)
            return object.value_or(Json::object());
        // An error reply without a usable object parses as an empty one, which leaves the message
        // to the status. A 502 with no object in its body gives no code and no message, so the
        // status table answers "The server is unavailable right now.".
        const ParsedAuthError parsed = parseAuthErrorResponse(object.value_or(Json::object()));
        throw AuthApiException(resolvedAuthErrorMessage(parsed.message, parsed.code, operation,
                                                        parsed.retryAfterSeconds,
                                                        response.statusCode),
                               response.statusCode, parsed.code, parsed.retryAfterSeconds);
    });
}

template<typename Record>
QFuture<Record> HttpAuthApiClient::post(AuthRequestOperation operation, const QUrl& url,
                                        const Json& body, const QString& bearerToken)
{
    // Turns the reply object into Record through its fromJson. Anything thrown there fails the
    // returned future rather than escaping to the caller.
    return call(operation, url, body, bearerToken).then([](const Json& reply) {
        return Record::fromJson(reply);
    });
}

QFuture<AuthRegistrationPayload>
HttpAuthApiClient::registerAccount(const AuthRequestContext& context)
{
    return post<AuthRegistrationPayload>(AuthRequestOperation::registration,
                                         m_endpoints.registration, context.toJson());
}

QFuture<AuthSessionPayload> HttpAuthApiClient::login(const AuthRequestContext& context)
{
    // The display name and legal acceptance are cleared on a copy, so the caller's context is left
    // untouched and login sends the context without them.
    AuthRequestContext plain = context;
    plain.displayName.reset();
    plain.legalAcceptance.reset();
    return post<AuthSessionPayload>(AuthRequestOperation::login, m_endpoints.login, plain.toJson());
}

QFuture<AuthSessionPayload> HttpAuthApiClient::refresh(const QString& refreshToken)
{
    return post<AuthSessionPayload>(AuthRequestOperation::refresh, m_endpoints.refresh,
                                    singleField("refreshToken", refreshToken));
}

QFuture<void> HttpAuthApiClient::logout(const QString& refreshToken)
{
    // Logout's reply body is discarded; only success or the exception reaches the caller.
    return call(AuthRequestOperation::logout, m_endpoints.logout,
                singleField("refreshToken", refreshToken))
        .then([](const Json&) {});
}

QFuture<EmailVerificationPayload> HttpAuthApiClient::confirmEmailVerification(const QString& code,
                                                                              const QString& email)
{
    Json body = singleField("email", email);
    body["code"] = jsonString(code);
    return post<EmailVerificationPayload>(AuthRequestOperation::emailVerificationConfirm,
                                          m_endpoints.emailVerificationConfirm, body);
}

QFuture<EmailVerificationPayload> HttpAuthApiClient::resendEmailVerification(const QString& email)
{
    return post<EmailVerificationPayload>(AuthRequestOperation::emailVerificationResend,
                                          m_endpoints.emailVerificationResend,
                                          singleField("email", email));
}

QFuture<PasswordResetPayload> HttpAuthApiClient::requestPasswordReset(const QString& email)
{
    return post<PasswordResetPayload>(AuthRequestOperation::passwordResetRequest,
                                      m_endpoints.passwordResetRequest,
                                      singleField("email", email));
}

QFuture<PasswordResetPayload> HttpAuthApiClient::confirmPasswordReset(const QString& code,
                                                                      const QString& email,
                                                                      const QString& newPassword)
{
    // Email and code are trimmed here, but the new password is sent exactly as entered, so leading
    // or trailing spaces in it are kept.
    Json body = singleField("email", email.trimmed());
    body["code"] = jsonString(code.trimmed());
    body["newPassword"] = jsonString(newPassword);
    return post<PasswordResetPayload>(AuthRequestOperation::passwordResetConfirm,
                                      m_endpoints.passwordResetConfirm, body);
}

QFuture<LegalDocumentStatusPayload> HttpAuthApiClient::legalStatus(const QString& accessToken)
{
    // This call skips post because post always sends a body; the access token rides as the bearer
    // header.
    return call(AuthRequestOperation::legalStatus, m_endpoints.legalStatus, std::nullopt,
                accessToken)
        .then([](const Json& reply) { return LegalDocumentStatusPayload::fromJson(reply); });
}

QFuture<LegalAcceptanceResponsePayload>
HttpAuthApiClient::acceptLegalDocuments(const LegalAcceptancePayload& payload,
                                        const QString& accessToken)
{
    return post<LegalAcceptanceResponsePayload>(AuthRequestOperation::legalAcceptance,
                                                m_endpoints.legalAcceptance, payload.toJson(),
                                                accessToken);
}

QFuture<AccountDeletionRequestResponsePayload>
HttpAuthApiClient::requestAccountDeletion(const QString& accessToken,
                                          const AccountDeletionRequestPayload& payload)
{
    // The access token comes first in this signature, unlike acceptLegalDocuments, but both end up
    // as the bearer header.
    return post<AccountDeletionRequestResponsePayload>(AuthRequestOperation::accountDeletionRequest,
                                                       m_endpoints.accountDeletionRequests,
                                                       payload.toJson(), accessToken);
}

} // namespace vellora
