#pragma once

#include "infrastructure/network/sync_authorized_exchange.h"
#include "infrastructure/network/sync_state_records.h"

#include <QFuture>
#include <QUrl>

#include <chrono>
#include <optional>

namespace vellora {

class HttpClient;
class SyncAccessTokenProvider;

// Asks for the account's sync state before a sync run.
class SyncStateBootstrapClient
{
public:
    virtual ~SyncStateBootstrapClient() = default;
    // `clientGenerationId`: the sync generation the library believes in, if any.
    virtual QFuture<SyncStateBootstrapResponse>
    fetchState(const std::optional<QString>& clientGenerationId = std::nullopt) = 0;
};

// The state over HTTP: a GET that succeeds only on 200; only a 401 refreshes the token.
class HttpSyncStateBootstrapClient final : public SyncStateBootstrapClient
{
public:
    static constexpr std::chrono::milliseconds timeout{10'000};

    // Throws SyncClientArgumentError on "stateUri" for an address a token may not go to.
    HttpSyncStateBootstrapClient(HttpClient& http, const QUrl& stateUri,
                                 SyncAccessTokenProvider& tokens);

    QFuture<SyncStateBootstrapResponse>
    fetchState(const std::optional<QString>& clientGenerationId = std::nullopt) override;

    // The state URI with "clientGenerationId" set to the trimmed id, replacing one of that
    // name; unchanged for none or a blank id.
    static QUrl requestUri(const QUrl& stateUri, const std::optional<QString>& clientGenerationId);

private:
    QUrl m_stateUri;
    SyncAuthorizedExchange m_exchange;
};

} // namespace vellora
