#include "qt_http_client.h"

#include "core/utils/clock.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>

namespace vellora {

namespace {

// The state of one exchange, shared by the reply's connections and the time limit.
struct HttpExchange
{
    QPromise<HttpResponse> promise;
    QPointer<QNetworkReply> reply;
    std::unique_ptr<ClockTimer> timer;
    HttpResponse response;
    std::optional<qint64> maxBodyBytes;
    bool done = false;

    void complete()
    {
        if (done)
            return;
        done = true;
        timer.reset();
        promise.addResult(std::move(response));
        promise.finish();
        release();
    }

    void fail(HttpException::Kind kind, const QString& message)
    {
        if (done)
            return;
        done = true;
        timer.reset();
        promise.setException(std::make_exception_ptr(HttpException(kind, message)));
        promise.finish();
        release();
    }

    void release()
    {
        if (QNetworkReply* current = reply.data()) {
            QObject::disconnect(current, nullptr, nullptr, nullptr);
            if (current->isRunning())
                current->abort();
            current->deleteLater();
        }
    }

    // Appends what arrived, up to the body limit; true once the limit is reached.
    bool readAvailable()
    {
        const QByteArray chunk = reply->readAll();
        if (!maxBodyBytes) {
            response.body += chunk;
            return false;
        }
        const qint64 room = *maxBodyBytes - response.body.size();
        response.body += chunk.left(qMax<qint64>(0, room));
        if (chunk.size() > room) {
            response.bodyTruncated = true;
            return true;
        }
        return false;
    }

    void takeHead()
    {
        response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        response.headers.clear();
        for (const auto& [name, value] : reply->rawHeaderPairs())
            response.headers.emplace_back(name, value);
    }
};

bool isRefusedRedirect(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::InsecureRedirectError ||
           error == QNetworkReply::TooManyRedirectsError;
}

// A failure of the connection itself (codes below 200: network and proxy errors), as when the
// server closes it before the announced body arrived. Codes from 200 on describe an HTTP
// status, which is a response.
bool isBrokenConnection(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

} // namespace

QtHttpClient::QtHttpClient(Clock& clock)
    : m_clock(clock)
{
    m_manager.setAutoDeleteReplies(false);
}

QtHttpClient::~QtHttpClient() = default;

QFuture<HttpResponse> QtHttpClient::send(const HttpRequest& request)
{
    auto exchange = std::make_shared<HttpExchange>();
    exchange->maxBodyBytes = request.maxBodyBytes;
    exchange->promise.start();
    QFuture<HttpResponse> future = exchange->promise.future();

    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    if (request.maxRedirects > 0) {
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::NoLessSafeRedirectPolicy);
        networkRequest.setMaximumRedirectsAllowed(request.maxRedirects);
    } else {
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::ManualRedirectPolicy);
    }

    QNetworkReply* reply =
        request.body.isEmpty() && request.method != "POST" && request.method != "PUT" &&
                request.method != "PATCH"
            ? m_manager.sendCustomRequest(networkRequest, request.method)
            : m_manager.sendCustomRequest(networkRequest, request.method, request.body);
    exchange->reply = reply;

    const std::weak_ptr<HttpExchange> weak = exchange;
    exchange->timer = m_clock.createTimer(reply, [weak] {
        if (const auto current = weak.lock())
            current->fail(HttpException::Kind::Timeout, QStringLiteral("The request timed out."));
    });
    exchange->timer->start(request.timeout.count());

    QObject::connect(reply, &QNetworkReply::readyRead, reply, [exchange] {
        if (exchange->readAvailable()) {
            exchange->takeHead();
            exchange->complete();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [exchange] {
        QNetworkReply* current = exchange->reply.data();
        const auto error = current->error();
        const QVariant status = current->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A refused redirect still carries the redirect's status; it must not pass for a
        // response, or a 3xx would read as success to callers that accept 200 to 399. Nor may
        // a body cut off by a closed connection, which could still parse.
        if (!status.isValid() || isRefusedRedirect(error) || isBrokenConnection(error)) {
            exchange->fail(HttpException::Kind::Network, current->errorString());
            return;
        }
        exchange->readAvailable();
        exchange->takeHead();
        exchange->complete();
    });
    return future;
}

} // namespace vellora
