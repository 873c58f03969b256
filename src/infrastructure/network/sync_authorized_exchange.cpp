/*
 * Runs one bearer-authorized sync request. send() asks the token provider for a token and sends
 * the request through sendWith(). When the server refuses a token that was actually sent, it asks
 * for a fresh token and sends once more. Every step is chained with continueOn on m_context, and a
 * step that ends without a result ends the chain cancelled. sendWith() stamps each attempt with
 * the token, the time-out and zero redirects, and turns the HTTP client's time-out into
 * SyncTimeoutException.
 */
#include "sync_authorized_exchange.h"

#include "core/utils/future_watch.h"
#include "core/utils/json_payload.h"
#include "infrastructure/network/sync_access_token_provider.h"
#include "infrastructure/network/sync_protocol_errors.h"

namespace vellora {

namespace {

// A token that is missing or only whitespace counts as none, so the request goes out with no
// authorization header and no refresh is ever tried for it.
std::optional<QString> nonBlank(const std::optional<QString>& token)
{
    if (!token || token->trimmed().isEmpty())
        return std::nullopt;
    return token;
}

// 401 always counts as a refused token; 403 counts only for callers that set refreshOnForbidden.
bool refusesToken(int status, const SyncAuthorizedExchange::Options& options)
{
    return status == 401 || (status == 403 && options.refreshOnForbidden);
}

} // namespace

HttpRequest syncJsonRequest(const QUrl& uri, const std::optional<nlohmann::ordered_json>& body)
{
    HttpRequest request;
    // The body decides the method: with one it is a POST carrying UTF-8 JSON, without one a GET
    // with only the accept header.
    request.method = body ? "POST" : "GET";
    request.url = uri;
    request.headers = {{"accept", "application/json"}};
    if (body) {
        request.headers.emplace_back("content-type", "application/json; charset=utf-8");
        request.body = encodeJson(*body).toUtf8();
    }
    return request;
}

SyncAuthorizedExchange::SyncAuthorizedExchange(HttpClient& http, SyncAccessTokenProvider& tokens)
    : m_http(http)
    , m_tokens(tokens)
{}

QFuture<HttpResponse> SyncAuthorizedExchange::send(const HttpRequest& request,
                                                   const Options& options)
{
    return continueOn(
        &m_context, m_tokens.getAccessToken(),
        [this, request, options](QFuture<std::optional<QString>> given) {
            // An absent outer value means the token future ended without a result; the chain then
            // ends cancelled instead of sending unauthenticated.
            const std::optional<std::optional<QString>> token = resultOf(given);
            if (!token)
                return cancelledFuture<HttpResponse>();
            const std::optional<QString> sent = nonBlank(*token);
            return continueOn(
                &m_context, sendWith(request, sent, options),
                [this, request, options, sent](QFuture<HttpResponse> first) {
                    const std::optional<HttpResponse> reply = resultOf(first);
                    // With no reply the first attempt's own future is handed back, so its ending
                    // passes on unchanged.
                    if (!reply)
                        return first;
                    // Only a request that carried a token is retried, and only on a refusing
                    // status; e.g. a 403 without refreshOnForbidden stands as the reply.
                    if (!sent || !refusesToken(reply->statusCode, options))
                        return QtFuture::makeReadyFuture(*reply);
                    // At most one refresh and one resend: the resend's future is returned as is,
                    // with no further status check.
                    return continueOn(
                        &m_context, m_tokens.refreshAccessToken(),
                        [this, request, options, first](QFuture<std::optional<QString>> renewed) {
                            const std::optional<std::optional<QString>> next = resultOf(renewed);
                            if (!next)
                                return cancelledFuture<HttpResponse>();
                            // When the refresh gives no usable token, the first refused reply
                            // stands, so the caller sees the 401 or 403.
                            if (!nonBlank(*next))
                                return first;
                            return sendWith(request, *next, options);
                        });
                });
        });
}

QFuture<HttpResponse> SyncAuthorizedExchange::sendWith(HttpRequest request,
                                                       const std::optional<QString>& token,
                                                       const Options& options)
{
    if (token)
        request.headers.emplace_back("authorization", "Bearer " + token->toUtf8());
    request.timeout = options.timeout;
    request.maxRedirects = 0;
    // Copied out so the continuation holds values, not a reference to the caller's Options.
    const std::chrono::milliseconds timeout = options.timeout;
    const std::optional<QString> message = options.timeoutMessage;
    // Not QFuture::onFailed: in Qt 6.4 it reads a result from a cancelled future (the client
    // destroyed mid-exchange) and crashes.
    return continueOn(&m_context, m_http.send(request),
                      [timeout, message](QFuture<HttpResponse> sent) {
                          try {
                              // A failed send surfaces here as an HttpException; only a time-out
                              // is translated, and every other failure leaves through the bare
                              // rethrow.
                              resultOf(sent);
                          } catch (const HttpException& failure) {
                              if (failure.kind() == HttpException::Kind::Timeout)
                                  throw SyncTimeoutException(timeout, message);
                              throw;
                          }
                          // The untouched future is returned, so a success reaches send() exactly
                          // as the client produced it.
                          return sent;
                      });
}

} // namespace vellora
