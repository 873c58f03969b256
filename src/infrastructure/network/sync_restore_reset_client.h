#pragma once

#include "infrastructure/network/sync_authorized_exchange.h"
#include "infrastructure/network/sync_state_records.h"

#include <QFuture>
#include <QUrl>

#include <chrono>
#include <vector>

namespace vellora {

class HttpClient;
class SyncAccessTokenProvider;

// Replaces the cloud copy by a restored library: start, the baseline in chunks, complete.
class SyncRestoreResetClient
{
public:
    virtual ~SyncRestoreResetClient() = default;

    virtual QFuture<RestoreResetStartResponse>
    startRestore(const RestoreResetStartRequest& start) = 0;
    // The results of one chunk, in reply order.
    virtual QFuture<std::vector<SyncPushMutationResult>>
    uploadBaseline(const QString& deviceId, const std::vector<SyncPushMutationRequest>& mutations,
                   const QString& restoreId, const QString& syncGenerationId) = 0;
    virtual QFuture<RestoreResetCompleteResponse>
    completeRestore(const QString& deviceId, const QString& restoreId,
                    const QString& syncGenerationId) = 0;
};

// The restore-reset calls over HTTP: POSTs that succeed on any 2xx; only a 401 refreshes the
// token. The restore id the server chose goes into the path as one escaped segment.
class HttpSyncRestoreResetClient final : public SyncRestoreResetClient
{
public:
    static constexpr std::chrono::milliseconds timeout{20'000};

    // Throws SyncClientArgumentError on "startUri" for an address a token may not go to.
    HttpSyncRestoreResetClient(HttpClient& http, const QUrl& startUri,
                               SyncAccessTokenProvider& tokens);

    QFuture<RestoreResetStartResponse> startRestore(const RestoreResetStartRequest& start) override;
    QFuture<std::vector<SyncPushMutationResult>>
    uploadBaseline(const QString& deviceId, const std::vector<SyncPushMutationRequest>& mutations,
                   const QString& restoreId, const QString& syncGenerationId) override;
    QFuture<RestoreResetCompleteResponse> completeRestore(const QString& deviceId,
                                                          const QString& restoreId,
                                                          const QString& syncGenerationId) override;

    // The start URI's path less a last "start", then the restore id as one segment and `child`.
    // Throws SyncClientArgumentError on "restoreId" for "", "." and "..", which would name
    // another address than the restore's.
    static QUrl restoreUri(const QUrl& startUri, const QString& restoreId, const QString& child);

private:
    template<typename Result, typename Read>
    QFuture<Result> post(const QUrl& uri, const nlohmann::ordered_json& body, Read read);
    // post() to the restore's `child` address; a refused restore id fails the future.
    template<typename Result, typename Read>
    QFuture<Result> postToRestore(const QString& restoreId, const QString& child,
                                  const nlohmann::ordered_json& body, Read read);

    QUrl m_startUri;
    SyncAuthorizedExchange m_exchange;
};

} // namespace vellora
