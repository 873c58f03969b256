/*
 * Fetches the account's sync state with a GET to the configured state URI, optionally tagged with
 * the generation id the library holds, and reads the reply into a SyncStateBootstrapResponse. The
 * URI is checked once at construction. Each fetch builds its query, a 10-second timeout whose
 * message names the URI, and a reader that refuses any status but 200.
 */
#include "sync_state_bootstrap_client.h"

#include "infrastructure/network/sync_client_uri.h"
#include "infrastructure/network/sync_protocol_errors.h"
#include "infrastructure/network/sync_reply_readers.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace vellora {

HttpSyncStateBootstrapClient::HttpSyncStateBootstrapClient(HttpClient& http, const QUrl& stateUri,
                                                           SyncAccessTokenProvider& tokens)
    : m_stateUri(checkedSyncClientUri(stateUri, "stateUri",
                                      "sync state URI must be an absolute http(s) URL."))
    , m_exchange(http, tokens)
{}

QUrl HttpSyncStateBootstrapClient::requestUri(const QUrl& stateUri,
                                              const std::optional<QString>& clientGenerationId)
{
    // A missing id and one that trims to nothing both mean no query item, so the configured URI is
    // sent untouched.
    const QString id = clientGenerationId.value_or(QString()).trimmed();
    if (id.isEmpty())
        return stateUri;
    const QString key = u"clientGenerationId"_s;
    QUrlQuery query(stateUri);
    // Removing every earlier item first leaves exactly one clientGenerationId in the query.
    query.removeAllQueryItems(key);
    // Encoded here, so that "+", "&" and "=" in an id reach the server as themselves.
    query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(id)));
    QUrl uri = stateUri;
    uri.setQuery(query);
    return uri;
}

QFuture<SyncStateBootstrapResponse>
HttpSyncStateBootstrapClient::fetchState(const std::optional<QString>& clientGenerationId)
{
    // The lambda gets its own copy of the URI, because it runs after this call returns.
    const QUrl stateUri = m_stateUri;
    const SyncAuthorizedExchange::Options options{
        .timeout = timeout,
        .timeoutMessage = u"sync state request timed out after "_s + formatSyncDuration(timeout) +
                          u" at "_s + syncUriText(stateUri),
        .refreshOnForbidden = false,
    };
    return m_exchange.sendAndRead<SyncStateBootstrapResponse>(
        syncJsonRequest(requestUri(stateUri, clientGenerationId), std::nullopt), options,
        [stateUri](const HttpResponse& reply) { return readSyncStateReply(reply, stateUri); });
}

} // namespace vellora
