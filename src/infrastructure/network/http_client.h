#pragma once

#include <QByteArray>
#include <QFuture>
#include <QUrl>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace vellora {

using HttpHeaders = std::vector<std::pair<QByteArray, QByteArray>>;

// One HTTP exchange as the caller wants it; the client adds nothing but what the transport needs.
struct HttpRequest
{
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // Limit on the whole exchange, from sending to the last byte of the response.
    std::chrono::milliseconds timeout{30'000};
    // Redirects followed (never to a less safe scheme); 0 hands a redirect response back as is.
    int maxRedirects = 5;
    // Bytes of the body kept; the exchange ends once they arrived and the response is marked
    // truncated. Nothing means the whole body.
    std::optional<qint64> maxBodyBytes;
};

struct HttpResponse
{
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray body;
    bool bodyTruncated = false;

    // The value of the first header of that name (names compare without regard to case).
    std::optional<QByteArray> header(QByteArrayView name) const;
};

// An exchange that produced no HTTP response: no connection, a refused redirect, the time limit.
class HttpException : public std::runtime_error
{
public:
    enum class Kind
    {
        Network,
        Timeout,
    };

    HttpException(Kind kind, const QString& message);

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Sends HTTP requests asynchronously on the calling thread's event loop. A response of any
// status code is a result; only an exchange without a response fails (with HttpException).
class HttpClient
{
public:
    virtual ~HttpClient() = default;

    virtual QFuture<HttpResponse> send(const HttpRequest& request) = 0;
};

} // namespace vellora
