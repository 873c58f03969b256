/*
 * Sends sync push and pull requests as JSON through an authorized exchange, each to a URI checked
 * once at construction. Both transports share one option set: a 10-second timeout, a timeout
 * message naming the operation and the URI, and a token refresh on 403 as well as on 401. Each
 * reply is read by a reader that accepts only status 200.
 */
#include "sync_transports.h"

#include "infrastructure/network/sync_client_uri.h"
#include "infrastructure/network/sync_protocol_errors.h"
#include "infrastructure/network/sync_reply_readers.h"

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// Example: the subject "sync pull" gives "sync pull request timed out after <duration> at <uri>".
// Pull also uses HttpSyncPushTransport::timeout here, and both constants are 10 seconds.
SyncAuthorizedExchange::Options transportOptions(const char* subject, const QUrl& uri)
{
    return {
        .timeout = HttpSyncPushTransport::timeout,
        .timeoutMessage = QString::fromUtf8(subject) + u" request timed out after "_s +
                          formatSyncDuration(HttpSyncPushTransport::timeout) + u" at "_s +
                          syncUriText(uri),
        .refreshOnForbidden = true,
    };
}

} // namespace

HttpSyncPushTransport::HttpSyncPushTransport(HttpClient& http, const QUrl& pushUri,
                                             SyncAccessTokenProvider& tokens)
    : m_pushUri(checkedSyncClientUri(pushUri, "pushUri",
                                     "sync push URI must be an absolute http(s) URL."))
    , m_exchange(http, tokens)
{}

QFuture<std::vector<SyncPushMutationResult>> HttpSyncPushTransport::pushMutationsForGeneration(
    const std::vector<SyncPushMutationRequest>& mutations, const QString& syncGenerationId)
{
    // The reader lambda gets its own copy of the URI, because it runs after this call returns and
    // names the URI in its refusal errors.
    const QUrl uri = m_pushUri;
    return m_exchange.sendAndRead<std::vector<SyncPushMutationResult>>(
        syncJsonRequest(uri, syncPushRequestJson(syncGenerationId, mutations)),
        transportOptions("sync push", uri),
        [uri](const HttpResponse& reply) { return readSyncPushReply(reply, uri); });
}

HttpSyncPullTransport::HttpSyncPullTransport(HttpClient& http, const QUrl& pullUri,
                                             SyncAccessTokenProvider& tokens)
    : m_pullUri(checkedSyncClientUri(pullUri, "pullUri",
                                     "sync pull URI must be an absolute http(s) URL."))
    , m_exchange(http, tokens)
{}

QFuture<SyncPullResponse> HttpSyncPullTransport::pullChanges(const SyncPullRequest& request)
{
    const QUrl uri = m_pullUri;
    return m_exchange.sendAndRead<SyncPullResponse>(
        syncJsonRequest(uri, request.toJson()), transportOptions("sync pull", uri),
        [uri](const HttpResponse& reply) { return readSyncPullReply(reply, uri); });
}

} // namespace vellora
