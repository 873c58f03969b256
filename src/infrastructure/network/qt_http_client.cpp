#include "qt_http_client.h"

#include "core/utils/clock.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>

#include <cstring>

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

// A request body that can be read once only. Qt's HTTP layer sends a request again on a new
// connection when the one it used closed before any reply came, as a server does that committed
// the request and then lost the connection; it must first rewind the body, which this one
// refuses, so the exchange ends with ContentReSendError instead of a second request.
class SingleUseBody final : public QIODevice
{
public:
    SingleUseBody(QByteArray bytes, QObject* parent)
        : QIODevice(parent)
        , m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override
    {
        return m_bytes.size() - m_position + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = qMin(maxSize, m_bytes.size() - m_position);
        if (count <= 0)
            return -1;
        std::memcpy(data, m_bytes.constData() + m_position, size_t(count));
        m_position += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_position = 0;
};

// Methods whose repetition does no harm; any other (POST above all) may have been carried out by
// the server before the connection failed, and is sent so that it cannot go out twice.
bool mayBeSentAgain(const QByteArray& method)
{
    static const QList<QByteArray> idempotent{"GET", "HEAD", "PUT", "DELETE", "OPTIONS", "TRACE"};
    return idempotent.contains(method.toUpper());
}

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

QString brokenConnectionText(const QNetworkReply& reply)
{
    // Qt has no text of its own for the refused resend.
    if (reply.error() == QNetworkReply::ContentReSendError)
        return QStringLiteral("The connection closed before the reply arrived.");
    return reply.errorString();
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

    QNetworkReply* reply = nullptr;
    if (!mayBeSentAgain(request.method)) {
        networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
        auto body = std::make_unique<SingleUseBody>(request.body, nullptr);
        reply = m_manager.sendCustomRequest(networkRequest, request.method, body.get());
        body.release()->setParent(reply);
    } else if (request.body.isEmpty() && request.method != "PUT") {
        reply = m_manager.sendCustomRequest(networkRequest, request.method);
    } else {
        reply = m_manager.sendCustomRequest(networkRequest, request.method, request.body);
    }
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
        // a body cut off by a closed connection, which could still parse. A request whose
        // resend was refused (SingleUseBody) ends without a status when its reply was lost,
        // and with the status of a 307 or 308 the server did send.
        if (!status.isValid() || isRefusedRedirect(error) || isBrokenConnection(error)) {
            exchange->fail(HttpException::Kind::Network, brokenConnectionText(*current));
            return;
        }
        exchange->readAvailable();
        exchange->takeHead();
        exchange->complete();
    });
    return future;
}

} // namespace vellora
