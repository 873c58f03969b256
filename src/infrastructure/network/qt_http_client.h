#pragma once

#include "http_client.h"

#include <QNetworkAccessManager>

namespace vellora {

class Clock;

// HttpClient over QNetworkAccessManager. Time limits run on the injected clock. Destroying the
// client aborts what is in flight (its futures end cancelled) and closes its connections.
class QtHttpClient final : public HttpClient
{
public:
    explicit QtHttpClient(Clock& clock);
    ~QtHttpClient() override;

    QFuture<HttpResponse> send(const HttpRequest& request) override;

private:
    Clock& m_clock;
    QNetworkAccessManager m_manager;
};

} // namespace vellora
