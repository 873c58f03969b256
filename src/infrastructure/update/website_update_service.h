#pragma once

#include "update_configuration.h"
#include "update_service.h"

#include <QObject>

#include <chrono>

namespace vellora {

class HttpClient;
struct HttpResponse;

// The release check against the product site's feed. It never downloads anything: an offer
// points the user to the download page.
class WebsiteUpdateService final : public UpdateService
{
public:
    static constexpr std::chrono::milliseconds defaultRequestTimeout{10'000};

    WebsiteUpdateService(WebsiteUpdateConfiguration configuration, HttpClient& http,
                         std::chrono::milliseconds requestTimeout = defaultRequestTimeout);

    const WebsiteUpdateConfiguration& configuration() const { return m_configuration; }
    bool isConfigured() const { return status() == UpdateServiceStatus::ready; }

    UpdateServiceStatus status() const override { return m_configuration.status(); }
    // The flag does not change the check. Failures of every kind are `checkFailed`; a check
    // still out when the service is destroyed ends cancelled.
    QFuture<UpdateCheckResult> checkForUpdates(bool userInitiated) override;
    // A user-asked check; the caller opens the offered page itself.
    QFuture<UpdateCheckResult> startUpdate(bool userInitiated) override;
    QFuture<void> prepare() override;

    // The verdict on one feed response (exposed for the tests of the acceptance rules).
    UpdateCheckResult evaluate(const HttpResponse& response) const;

private:
    static UpdateCheckResult evaluateFeedResponse(const WebsiteUpdateConfiguration& configuration,
                                                  const HttpResponse& response);

    WebsiteUpdateConfiguration m_configuration;
    HttpClient& m_http;
    std::chrono::milliseconds m_requestTimeout;
    // Answers are read on it; a response arriving after the service is gone is dropped, and
    // its check ends cancelled.
    QObject m_context;
};

} // namespace vellora
