/*
 * Accepts a sync endpoint only as a valid URL with a host, over https or over http to a loopback
 * host, and throws SyncClientArgumentError otherwise.
 */
#include "sync_client_uri.h"

#include "infrastructure/network/sync_protocol_errors.h"

#include <QHostAddress>

namespace vellora {

bool isLoopbackHost(const QString& host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QUrl checkedSyncClientUri(const QUrl& uri, const char* name, const char* message)
{
    const QString scheme = uri.scheme();
    const bool https = scheme == u"https";
    const bool localHttp = scheme == u"http" && isLoopbackHost(uri.host());
    if (!uri.isValid() || uri.host().isEmpty() || !(https || localHttp)) {
        throw SyncClientArgumentError(QString::fromUtf8(name), uri.toString(),
                                      QString::fromUtf8(message));
    }
    return uri;
}

} // namespace vellora
