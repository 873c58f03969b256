#pragma once

#include "infrastructure/network/http_client.h"

namespace vellora::test {

// Sends https requests as plain http to the same host and port, so that code which insists on
// https can be driven against the local test server. Everything else passes through unchanged.
class PlainHttpClient final : public HttpClient
{
public:
    explicit PlainHttpClient(HttpClient& inner)
        : m_inner(inner)
    {}

    QFuture<HttpResponse> send(const HttpRequest& request) override
    {
        HttpRequest plain = request;
        if (plain.url.scheme() == QLatin1String("https"))
            plain.url.setScheme(QStringLiteral("http"));
        return m_inner.send(plain);
    }

private:
    HttpClient& m_inner;
};

} // namespace vellora::test
