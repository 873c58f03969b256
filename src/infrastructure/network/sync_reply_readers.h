#pragma once

#include "infrastructure/network/sync_state_records.h"
#include "infrastructure/network/sync_wire_records.h"

#include <QUrl>

#include <nlohmann/json.hpp>

#include <vector>

namespace vellora {

struct HttpResponse;

// How each sync client reads the reply it got from `uri`. A refusal throws the error its body
// names (see throwSyncRefusal); a reply that breaks the reading rules throws
// JsonFormatException or ReplyFormatException. The clients run these on a worker thread.
std::vector<SyncPushMutationResult> readSyncPushReply(const HttpResponse& reply, const QUrl& uri);
SyncPullResponse readSyncPullReply(const HttpResponse& reply, const QUrl& uri);
SyncStateBootstrapResponse readSyncStateReply(const HttpResponse& reply, const QUrl& uri);
// The JSON of a restore-reset reply (any 2xx), read further by the record of its step.
nlohmann::ordered_json decodeRestoreResetReply(const HttpResponse& reply, const QUrl& uri);

} // namespace vellora
