/*
 * Sends the three restore-reset POSTs through an authorized exchange and turns each reply into its
 * record. startRestore posts to the start URI itself. uploadBaseline and completeRestore go
 * through postToRestore, which builds the restore's own address from the start URI and the restore
 * id and then calls post. post applies the 20-second timeout, passes no timeout message and leaves
 * refresh on 403 off. Every reply first passes through decodeRestoreResetReply, so a non-2xx
 * status throws its refusal before any record is built.
 */
#include "sync_restore_reset_client.h"

#include "infrastructure/network/sync_client_uri.h"
#include "infrastructure/network/sync_protocol_errors.h"
#include "infrastructure/network/sync_reply_readers.h"

using namespace Qt::StringLiterals;

namespace vellora {

// The start URI is checked before the exchange is built, so a refused address throws from the
// constructor and no client ever holds an unchecked URI.
HttpSyncRestoreResetClient::HttpSyncRestoreResetClient(HttpClient& http, const QUrl& startUri,
                                                       SyncAccessTokenProvider& tokens)
    : m_startUri(checkedSyncClientUri(startUri, "startUri",
                                      "restore reset URI must be an absolute http(s) URL."))
    , m_exchange(http, tokens)
{}

QUrl HttpSyncRestoreResetClient::restoreUri(const QUrl& startUri, const QString& restoreId,
                                            const QString& child)
{
    // These three ids are refused because, joined in as a path segment, none of them would stand
    // as the restore's own segment under the start URI's parent.
    if (restoreId.isEmpty() || restoreId == u"." || restoreId == u"..") {
        throw SyncClientArgumentError(u"restoreId"_s, restoreId,
                                      u"restore id must name one path segment."_s);
    }
    // The split works on the fully encoded path, so existing escapes survive the rejoin, and
    // SkipEmptyParts drops doubled and trailing slashes. Example: "/api/restore/start" with id "r
    // 1" and child "baseline" gives api, restore, then "r%201" and "baseline", joined as
    // "/api/restore/r%201/baseline".
    QStringList segments = startUri.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
    // Only a final "start" is dropped. A start URI that ends otherwise keeps its whole path, and
    // the id is appended after it.
    if (!segments.isEmpty() && segments.last() == u"start")
        segments.removeLast();
    // Escaping the id turns any "/" in it into %2F, so it stays one segment. `child` is appended
    // as given.
    segments << QString::fromLatin1(QUrl::toPercentEncoding(restoreId)) << child;
    QUrl uri = startUri;
    // TolerantMode keeps the already-escaped segments as written. Query and host come over
    // unchanged from the start URI.
    uri.setPath(u'/' + segments.join(u'/'), QUrl::TolerantMode);
    return uri;
}

template<typename Result, typename Read>
QFuture<Result> HttpSyncRestoreResetClient::post(const QUrl& uri,
                                                 const nlohmann::ordered_json& body, Read read)
{
    // Restore calls use this class's 20-second timeout, and a 403 is not answered with a token
    // refresh.
    const SyncAuthorizedExchange::Options options{
        .timeout = timeout,
        .timeoutMessage = std::nullopt,
        .refreshOnForbidden = false,
    };
    // uri and read are captured by value, because the reply is read after this call returns.
    return m_exchange.sendAndRead<Result>(syncJsonRequest(uri, body), options,
                                          [uri, read](const HttpResponse& reply) {
                                              // A non-2xx status or a body that is not JSON throws
                                              // here. Only a decoded JSON value reaches the step's
                                              // own reader.
                                              return read(decodeRestoreResetReply(reply, uri));
                                          });
}

template<typename Result, typename Read>
QFuture<Result>
HttpSyncRestoreResetClient::postToRestore(const QString& restoreId, const QString& child,
                                          const nlohmann::ordered_json& body, Read read)
{
    QUrl uri;
    // A refused restore id is caught and returned as a failed future, so callers see this failure
    // through the future like every network failure, never as a throw from the call.
    try {
        uri = restoreUri(m_startUri, restoreId, child);
    } catch (const SyncClientArgumentError&) {
        return failedFuture<Result>(std::current_exception());
    }
    return post<Result>(uri, body, std::move(read));
}

QFuture<RestoreResetStartResponse>
HttpSyncRestoreResetClient::startRestore(const RestoreResetStartRequest& start)
{
    // The start call posts to the configured URI unchanged. The restore id in its reply is what
    // later calls pass to restoreUri.
    return post<RestoreResetStartResponse>(m_startUri, start.toJson(),
                                           [](const nlohmann::ordered_json& reply) {
                                               return RestoreResetStartResponse::fromJson(reply);
                                           });
}

QFuture<std::vector<SyncPushMutationResult>> HttpSyncRestoreResetClient::uploadBaseline(
    const QString& deviceId, const std::vector<SyncPushMutationRequest>& mutations,
    const QString& restoreId, const QString& syncGenerationId)
{
    // Each chunk's body carries the generation and device id plus its mutations. The results are
    // read with restore-baseline wording for format errors.
    return postToRestore<std::vector<SyncPushMutationResult>>(
        restoreId, u"baseline"_s, restoreBaselineRequestJson(syncGenerationId, deviceId, mutations),
        [](const nlohmann::ordered_json& reply) {
            return readSyncPushMutationResults(reply, restoreBaselineReplyTexts);
        });
}

QFuture<RestoreResetCompleteResponse>
HttpSyncRestoreResetClient::completeRestore(const QString& deviceId, const QString& restoreId,
                                            const QString& syncGenerationId)
{
    // Completion sends the same two fields as a baseline chunk, without a mutations list.
    return postToRestore<RestoreResetCompleteResponse>(
        restoreId, u"complete"_s, restoreCompleteRequestJson(syncGenerationId, deviceId),
        [](const nlohmann::ordered_json& reply) {
            return RestoreResetCompleteResponse::fromJson(reply);
        });
}

} // namespace vellora
