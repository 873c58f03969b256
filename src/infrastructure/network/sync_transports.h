#pragma once

#include "infrastructure/network/sync_authorized_exchange.h"
#include "infrastructure/network/sync_wire_records.h"

#include <QFuture>
#include <QUrl>

#include <chrono>
#include <vector>

namespace vellora {

class HttpClient;
class SyncAccessTokenProvider;

// Sends a batch of outbox mutations under one sync generation.
class SyncPushTransport
{
public:
    virtual ~SyncPushTransport() = default;
    // The server's results in reply order.
    virtual QFuture<std::vector<SyncPushMutationResult>>
    pushMutationsForGeneration(const std::vector<SyncPushMutationRequest>& mutations,
                               const QString& syncGenerationId) = 0;
};

// Fetches one page of committed changes.
class SyncPullTransport
{
public:
    virtual ~SyncPullTransport() = default;
    virtual QFuture<SyncPullResponse> pullChanges(const SyncPullRequest& request) = 0;
};

// Push over HTTP. Succeeds only on 200; a refused token (401 or 403) is refreshed and the batch
// sent once more. Keeps no state: a failed exchange leaves nothing to undo.
class HttpSyncPushTransport final : public SyncPushTransport
{
public:
    static constexpr std::chrono::milliseconds timeout{10'000};

    // Throws SyncClientArgumentError on "pushUri" for an address a token may not go to.
    HttpSyncPushTransport(HttpClient& http, const QUrl& pushUri, SyncAccessTokenProvider& tokens);

    QFuture<std::vector<SyncPushMutationResult>>
    pushMutationsForGeneration(const std::vector<SyncPushMutationRequest>& mutations,
                               const QString& syncGenerationId) override;

private:
    QUrl m_pushUri;
    SyncAuthorizedExchange m_exchange;
};

// Pull over HTTP, with the push transport's rules.
class HttpSyncPullTransport final : public SyncPullTransport
{
public:
    static constexpr std::chrono::milliseconds timeout{10'000};

    // Throws SyncClientArgumentError on "pullUri" for an address a token may not go to.
    HttpSyncPullTransport(HttpClient& http, const QUrl& pullUri, SyncAccessTokenProvider& tokens);

    QFuture<SyncPullResponse> pullChanges(const SyncPullRequest& request) override;

private:
    QUrl m_pullUri;
    SyncAuthorizedExchange m_exchange;
};

} // namespace vellora
