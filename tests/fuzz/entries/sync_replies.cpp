#include "fuzz_entries.h"
#include "fuzz_input.h"

#include "application/services/local_sync_pull_service.h"
#include "core/utils/json_payload.h"
#include "infrastructure/network/auth_session_records.h"
#include "infrastructure/network/http_client.h"
#include "infrastructure/network/sync_protocol_errors.h"
#include "infrastructure/network/sync_reply_readers.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace vellora::fuzz {

namespace {

const QUrl serviceUri(u"https://sync.example.test/v1/sync"_s);

// The status of the reply: the number after the reader's name, else 200.
HttpResponse replyOf(const FuzzInput& input)
{
    HttpResponse reply;
    reply.statusCode = input.number == 0 ? 200 : input.number;
    reply.body = input.payload;
    return reply;
}

// What the pull service does with a page before it applies anything: the paging rules, then
// each snapshot is written back as stored JSON text.
void readPullPage(const HttpResponse& reply)
{
    const SyncPullResponse page = readSyncPullReply(reply, serviceUri);
    try {
        checkSyncPullPage(page, 0);
    } catch (const SyncPullProtocolException&) {
        return;
    }
    for (const SyncPullChange& change : page.changes)
        (void)encodeJson(change.snapshot);
}

void readOne(const FuzzInput& input)
{
    const HttpResponse reply = replyOf(input);
    if (input.reader == "pull") {
        readPullPage(reply);
    } else if (input.reader == "push") {
        (void)readSyncPushReply(reply, serviceUri);
    } else if (input.reader == "state") {
        (void)readSyncStateReply(reply, serviceUri);
    } else if (input.reader == "restore-start") {
        (void)RestoreResetStartResponse::fromJson(decodeRestoreResetReply(reply, serviceUri));
    } else if (input.reader == "restore-baseline") {
        (void)readSyncPushMutationResults(decodeRestoreResetReply(reply, serviceUri),
                                          restoreBaselineReplyTexts);
    } else if (input.reader == "restore-complete") {
        (void)RestoreResetCompleteResponse::fromJson(decodeRestoreResetReply(reply, serviceUri));
    } else if (input.reader == "error") {
        // A refusal's body alone, as the sync engine reads it to choose its disposition.
        (void)syncProtocolExceptionFromResponseBody(input.payload, serviceUri, reply.statusCode);
    }
}

} // namespace

void syncReplies(QByteArrayView bytes)
{
    // Only the failures the readers promise; anything else escapes and is a finding.
    try {
        readOne(FuzzInput::split(bytes));
    } catch (const JsonFormatException&) {
    } catch (const ReplyFormatException&) {
    } catch (const SyncRequestFailedError&) {
    } catch (const SyncAuthContextMismatchException&) {
    } catch (const SyncLegalAcceptanceRequiredException&) {
    } catch (const SyncRestoreBaselineIncompleteException&) {
    } catch (const SyncGenerationMismatchException&) {
    } catch (const SyncRestoreInProgressException&) {
    } catch (const SyncClientUpdateRequiredException&) {
    }
}

} // namespace vellora::fuzz
