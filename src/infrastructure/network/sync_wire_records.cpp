/*
 * Builds the push and pull request bodies and reads push results and pull pages from the service's
 * JSON. Mutations are serialized one by one into a list that both the push body and the restore
 * baseline body use. Push results come back as a list of objects read in order. Pull pages are
 * read change by change, and change times and deletion times both go through syncTimestampMs,
 * which accepts JSON numbers, decimal text or ISO-8601 text. Format failures throw
 * ReplyFormatException at the first bad element.
 */
#include "sync_wire_records.h"

#include "core/utils/iso8601_time.h"
#include "core/utils/json_payload.h"
#include "infrastructure/network/auth_session_records.h"
#include "infrastructure/network/sync_reply_decoding.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

using Json = nlohmann::ordered_json;

// An absent text is sent as JSON null rather than left out, so the key is present either way.
Json optionalJsonText(const std::optional<QString>& text)
{
    return text ? jsonString(*text) : Json(nullptr);
}

// Matching is exact and case-sensitive. "Success" or " success" yields nullopt, and the result is
// refused.
std::optional<SyncPushMutationResultStatus> parseResultStatus(const QString& word)
{
    if (word == u"success")
        return SyncPushMutationResultStatus::success;
    if (word == u"retryableFailure")
        return SyncPushMutationResultStatus::retryableFailure;
    if (word == u"permanentFailure")
        return SyncPushMutationResultStatus::permanentFailure;
    return std::nullopt;
}

// Only an optional sign and digits pass, so "1.5" or "1e3" fall through to ISO parsing. The ok
// flag catches digit runs beyond the qint64 range, such as twenty nines.
std::optional<qint64> decimalMilliseconds(const QString& text)
{
    static const QRegularExpression decimal(u"^[+-]?[0-9]+$"_s);
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

// Every key is written on each call, with null for an absent row version or dependency, so each
// mutation has the same set of keys.
Json SyncPushMutationRequest::toJson() const
{
    Json json = Json::object();
    json["clientMutationId"] = jsonString(clientMutationId);
    json["accountId"] = jsonString(accountId);
    json["deviceId"] = jsonString(deviceId);
    json["entityType"] = jsonString(toStorageName(entityType));
    json["entityId"] = jsonString(entityId);
    json["operation"] = jsonString(toStorageName(operation));
    json["changedFields"] = changedFields;
    json["baseRowVersion"] = baseRowVersion ? Json(*baseRowVersion) : Json(nullptr);
    json["dependencyMutationId"] = optionalJsonText(dependencyMutationId);
    json["localEnqueueSeq"] = localEnqueueSeq;
    return json;
}

Json syncMutationsJson(const std::vector<SyncPushMutationRequest>& mutations)
{
    Json list = Json::array();
    for (const SyncPushMutationRequest& mutation : mutations)
        list.push_back(mutation.toJson());
    return list;
}

Json syncPushRequestJson(const QString& syncGenerationId,
                         const std::vector<SyncPushMutationRequest>& mutations)
{
    Json json = Json::object();
    json["syncProtocolVersion"] = syncProtocolVersion;
    json["syncGenerationId"] = jsonString(syncGenerationId);
    json["mutations"] = syncMutationsJson(mutations);
    return json;
}

// The status is read and checked first, so an unknown status is reported before any other field,
// with the received word in the message.
SyncPushMutationResult SyncPushMutationResult::fromJson(const Json& object)
{
    const SyncFieldReader field(object, "sync push");
    const QString word = field.string("status");
    const std::optional<SyncPushMutationResultStatus> status = parseResultStatus(word);
    if (!status)
        throw ReplyFormatException(u"Unsupported sync push result status: "_s + word);
    SyncPushMutationResult result;
    result.status = *status;
    result.clientMutationId = field.string("clientMutationId");
    result.resolvedRowVersion = field.integerOrNull("resolvedRowVersion");
    result.retryAfterAt = field.integerOrNull("retryAfterAt");
    result.errorCode = field.stringOrNull("errorCode");
    result.errorMessage = field.stringOrNull("errorMessage");
    // A snapshot that is not an object, null or missing included, is skipped rather than refused,
    // and remoteSnapshot keeps its default.
    if (const Json& snapshot = field.value("remoteSnapshot"); snapshot.is_object())
        result.remoteSnapshot = snapshot;
    return result;
}

std::vector<SyncPushMutationResult> readSyncPushMutationResults(const Json& reply,
                                                                const SyncResultsReplyTexts& texts)
{
    // Errors use the caller's texts, so push replies and restore-baseline replies name their own
    // subject.
    if (!reply.is_object())
        throw ReplyFormatException(QString::fromUtf8(texts.notAnObject));
    const Json* list = reply_field::member(reply, "results");
    if (!list || !list->is_array())
        throw ReplyFormatException(QString::fromUtf8(texts.noResultsList));
    std::vector<SyncPushMutationResult> results;
    results.reserve(list->size());
    for (const Json& element : *list) {
        // One non-object element fails the whole list, and the results read so far are dropped
        // with the throw.
        if (!element.is_object())
            throw ReplyFormatException(u"sync push response results must contain JSON objects."_s);
        results.push_back(SyncPushMutationResult::fromJson(element));
    }
    return results;
}

// syncGenerationId is left out when absent, unlike in the push body, which always carries it.
Json SyncPullRequest::toJson() const
{
    Json json = Json::object();
    json["afterCommitId"] = afterCommitId;
    json["limit"] = limit;
    json["syncProtocolVersion"] = syncProtocolVersion;
    if (syncGenerationId)
        json["syncGenerationId"] = jsonString(*syncGenerationId);
    return json;
}

SyncPullChange SyncPullChange::fromJson(const Json& value)
{
    if (!value.is_object())
        throw ReplyFormatException(u"sync pull change entries must be objects."_s);
    const SyncFieldReader field(value, "sync pull");
    SyncPullChange change;
    change.entityTypeText = field.string("entityType");
    // A pull change's snapshot must be an object, unlike a push result's, which may be absent.
    const Json& snapshot = field.value("snapshot");
    if (!snapshot.is_object())
        field.fail("snapshot", "must be a map.");
    change.snapshot = snapshot;
    change.commitId = field.integer("commitId");
    // entityTypeText keeps the received text next to the parsed type.
    change.entityType = parseSyncEntityType(change.entityTypeText);
    change.entityId = field.string("entityId");
    change.operation = field.string("operation");
    change.rowVersion = field.integer("rowVersion");
    // deletedAt may be null or missing. Anything else must parse as a timestamp, such as 42 or the
    // text "42".
    if (const Json& deletedAt = field.value("deletedAt"); !deletedAt.is_null()) {
        change.deletedAt = syncTimestampMs(deletedAt);
        if (!change.deletedAt)
            field.fail("deletedAt", "must be an integer, ISO-8601 timestamp, or null.");
    }
    change.originClientDeviceId = field.stringOrNull("originClientDeviceId");
    // committedAt has no null case: a missing key reads as null, syncTimestampMs refuses it, and
    // the change fails.
    const std::optional<qint64> committedAt = syncTimestampMs(field.value("committedAt"));
    if (!committedAt)
        field.fail("committedAt", "must be an integer or ISO-8601 timestamp.");
    change.committedAt = *committedAt;
    return change;
}

bool SyncPullChange::comesFromDevice(const QString& deviceId) const
{
    // Both ids are trimmed, and a blank id on either side never matches, so a change with no
    // recorded origin is never taken as this device's own.
    const QString local = deviceId.trimmed();
    if (local.isEmpty() || !originClientDeviceId)
        return false;
    const QString origin = originClientDeviceId->trimmed();
    return !origin.isEmpty() && origin == local;
}

SyncPullResponse SyncPullResponse::fromJson(const Json& value)
{
    if (!value.is_object())
        throw ReplyFormatException(u"sync pull response must be a JSON object."_s);
    // Changes are read before nextCommitId and hasMore, so a bad change is reported ahead of a bad
    // page field.
    const Json* changes = reply_field::member(value, "changes");
    if (!changes || !changes->is_array())
        throw ReplyFormatException(u"sync pull response must contain a \"changes\" list."_s);
    SyncPullResponse response;
    response.changes.reserve(changes->size());
    for (const Json& element : *changes)
        response.changes.push_back(SyncPullChange::fromJson(element));
    const SyncFieldReader field(value, "sync pull");
    response.nextCommitId = field.integer("nextCommitId");
    response.hasMore = field.boolean("hasMore");
    return response;
}

std::optional<qint64> syncTimestampMs(const Json& value)
{
    // JSON numbers are handed to reply_field::exactInteger. Only strings take the text paths
    // below.
    if (value.is_number())
        return reply_field::exactInteger(value);
    if (!value.is_string())
        return std::nullopt;
    const QString text = textOfJsonString(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Plain decimal text is tried before ISO parsing: " 42 " trims to "42" and gives 42 ms.
    if (const std::optional<qint64> millis = decimalMilliseconds(text))
        return millis;
    const std::optional<UtcTime> instant = parseIso8601(text);
    if (!instant)
        return std::nullopt;
    // Flooring rounds toward earlier times, so an instant before the epoch with a sub-millisecond
    // part moves down rather than toward zero.
    return std::chrono::floor<std::chrono::milliseconds>(instant->time_since_epoch()).count();
}

} // namespace vellora
