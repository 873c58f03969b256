#pragma once

#include "core/utils/future_watch.h"
#include "infrastructure/network/http_client.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>

namespace vellora {

class SyncAccessTokenProvider;

// A future that has ended cancelled, for a chain whose source was cancelled.
template<typename T>
QFuture<T> cancelledFuture()
{
    QPromise<T> promise;
    promise.start();
    promise.future().cancel();
    promise.finish();
    return promise.future();
}

// A request of a sync client: "accept" JSON and, with a body, the JSON text in UTF-8.
HttpRequest syncJsonRequest(const QUrl& uri, const std::optional<nlohmann::ordered_json>& body);

// A future that has ended with `failure`.
template<typename T>
QFuture<T> failedFuture(std::exception_ptr failure)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(std::move(failure));
    promise.finish();
    return promise.future();
}

// The one exchange of every sync client: a JSON request with the bearer token, limited in
// time, refreshed and sent once more when the server refuses the token. Redirects are never
// followed, so the token goes to no second address. The futures it hands out end cancelled
// once it is destroyed.
class SyncAuthorizedExchange
{
public:
    struct Options
    {
        std::chrono::milliseconds timeout;
        // The text of the time-out error; none gives the error's own text.
        std::optional<QString> timeoutMessage;
        // 403 refuses the token as 401 does (push and pull); else only 401.
        bool refreshOnForbidden = false;
    };

    SyncAuthorizedExchange(HttpClient& http, SyncAccessTokenProvider& tokens);

    // The reply that stands: the first, or the one resend's. Fails with SyncTimeoutException
    // after the time-out; other failures of the HTTP client pass through.
    QFuture<HttpResponse> send(const HttpRequest& request, const Options& options);

    // send(), then `read(reply)` on a worker thread, so that a large reply never stalls the
    // thread that asked. What `read` throws fails the returned future as thrown.
    template<typename Result, typename Read>
    QFuture<Result> sendAndRead(const HttpRequest& request, const Options& options, Read read)
    {
        return continueOn(&m_context, send(request, options),
                          [read](QFuture<HttpResponse> finished) -> QFuture<Result> {
                              if (!resultOf(finished))
                                  return cancelledFuture<Result>();
                              return QtConcurrent::run(
                                  [read](QPromise<Result>& promise, const HttpResponse& reply) {
                                      try {
                                          promise.addResult(read(reply));
                                      } catch (...) {
                                          promise.setException(std::current_exception());
                                      }
                                  },
                                  finished.result());
                          });
    }

private:
    // Sends once, with the token when there is one.
    QFuture<HttpResponse> sendWith(HttpRequest request, const std::optional<QString>& token,
                                   const Options& options);

    QObject m_context;
    HttpClient& m_http;
    SyncAccessTokenProvider& m_tokens;
};

} // namespace vellora
