#pragma once

#include <QString>
#include <QUrl>

namespace vellora {

// True for "localhost" and loopback addresses: the only hosts a bearer token may travel to over
// plain http (local test servers).
bool isLoopbackHost(const QString& host);

// `uri` when it is an absolute http(s) address a bearer token may be sent to: https, or http
// to a loopback host. Otherwise throws SyncClientArgumentError(name, uri, message).
QUrl checkedSyncClientUri(const QUrl& uri, const char* name, const char* message);

} // namespace vellora
