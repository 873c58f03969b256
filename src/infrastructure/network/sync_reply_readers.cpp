#include "sync_reply_readers.h"

#include "core/utils/json_payload.h"
#include "infrastructure/network/http_client.h"
#include "infrastructure/network/sync_protocol_errors.h"
#include "infrastructure/network/sync_reply_decoding.h"

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// The JSON of a successful reply. What the service sent is no JSON at all (an HTML error page,
// a cut-off body): the user reads the same reply-format message as for JSON of the wrong shape,
// never the decoder's own text.
nlohmann::ordered_json decodedReply(const QByteArray& body, const QString& label)
{
    try {
        return decodeSyncReply(body, label);
    } catch (const JsonFormatException&) {
        throw ReplyFormatException(label + u" must be a JSON object."_s);
    }
}

// The reply's JSON when it succeeded (exactly 200); else throws the refusal.
nlohmann::ordered_json acceptedReply(const HttpResponse& reply, const QUrl& uri,
                                     const QString& subject)
{
    if (reply.statusCode != 200)
        throwSyncRefusal(reply.body, uri, reply.statusCode, subject);
    return decodedReply(reply.body, subject + u" response"_s);
}

} // namespace

std::vector<SyncPushMutationResult> readSyncPushReply(const HttpResponse& reply, const QUrl& uri)
{
    return readSyncPushMutationResults(acceptedReply(reply, uri, u"sync push"_s),
                                       syncPushReplyTexts);
}

SyncPullResponse readSyncPullReply(const HttpResponse& reply, const QUrl& uri)
{
    return SyncPullResponse::fromJson(acceptedReply(reply, uri, u"sync pull"_s));
}

SyncStateBootstrapResponse readSyncStateReply(const HttpResponse& reply, const QUrl& uri)
{
    return SyncStateBootstrapResponse::fromJson(acceptedReply(reply, uri, u"sync state"_s));
}

nlohmann::ordered_json decodeRestoreResetReply(const HttpResponse& reply, const QUrl& uri)
{
    if (reply.statusCode < 200 || reply.statusCode > 299)
        throwSyncRefusal(reply.body, uri, reply.statusCode, u"restore reset request"_s);
    return decodedReply(reply.body, u"restore reset response"_s);
}

} // namespace vellora
