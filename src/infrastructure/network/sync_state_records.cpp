/*
 * Converts the sync-state and restore-reset records to and from the service's JSON. Each reader
 * first insists on a JSON object, then reads fields through SyncFieldReader, which throws at the
 * first key that breaks its rule. The nested counts and restore info are read by their own
 * fromJson in the same way. Writers build ordered objects, so keys go out in the order they are
 * set here. The baseline body is the completion body with a mutations list added.
 */
#include "sync_state_records.h"

#include "core/utils/json_payload.h"
#include "infrastructure/network/auth_session_records.h"
#include "infrastructure/network/sync_reply_decoding.h"

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

using Json = nlohmann::ordered_json;

// The caller's whole message is thrown, not a field message, since a non-object has no field to
// name.
void requireObject(const Json& value, const QString& failure)
{
    if (!value.is_object())
        throw ReplyFormatException(failure);
}

} // namespace

Json SyncVisibleEntityCounts::toJson() const
{
    Json json = Json::object();
    json["projects"] = projects;
    json["conversations"] = conversations;
    json["dialogs"] = dialogs;
    json["snippets"] = snippets;
    return json;
}

// Every count must be an integer. Errors name the subject "sync state", because the counts arrive
// inside the state reply.
SyncVisibleEntityCounts SyncVisibleEntityCounts::fromJson(const Json& value)
{
    requireObject(value, u"sync visible counts must be a JSON object."_s);
    const SyncFieldReader field(value, "sync state");
    SyncVisibleEntityCounts counts;
    counts.projects = field.integer("projects");
    counts.conversations = field.integer("conversations");
    counts.dialogs = field.integer("dialogs");
    counts.snippets = field.integer("snippets");
    return counts;
}

// Any status other than none or completed counts as running, an empty or unknown one included.
// Example: " Completed " trims and uppercases to "COMPLETED" and gives false, while "" gives true.
bool SyncStateRestoreInfo::isInProgress() const
{
    const QString word = status.trimmed().toUpper();
    return word != u"NONE" && word != u"COMPLETED";
}

SyncStateRestoreInfo SyncStateRestoreInfo::fromJson(const Json& value)
{
    requireObject(value, u"sync restore state must be a JSON object."_s);
    const SyncFieldReader field(value, "sync state");
    SyncStateRestoreInfo info;
    info.status = field.string("status");
    info.restoreId = field.stringOrNull("restoreId");
    // initiatingDeviceId is read only to check it. It must be a string or null, and its value is
    // not kept.
    field.stringOrNull("initiatingDeviceId");
    return info;
}

SyncStateBootstrapResponse SyncStateBootstrapResponse::fromJson(const Json& value)
{
    requireObject(value, u"sync state response must be a JSON object."_s);
    const SyncFieldReader field(value, "sync state");
    // The protocol version is checked to be an integer and then dropped. No version number is
    // compared.
    field.integer("syncProtocolVersion");
    SyncStateBootstrapResponse response;
    response.activeGenerationId = field.string("activeGenerationId");
    // A null or missing latestCommitId gives an empty optional.
    response.latestCommitId = field.integerOrNull("latestCommitId");
    response.isPristine = field.boolean("isPristine");
    response.hasCloudHistory = field.boolean("hasCloudHistory");
    // value() yields null for a missing key, so a missing visibleCounts or restore fails in
    // requireObject with that record's own message.
    response.visibleCounts = SyncVisibleEntityCounts::fromJson(field.value("visibleCounts"));
    response.restore = SyncStateRestoreInfo::fromJson(field.value("restore"));
    response.requiredAction = field.string("requiredAction");
    return response;
}

Json RestoreResetStartRequest::toJson() const
{
    Json json = Json::object();
    json["clientRestoreId"] = jsonString(clientRestoreId);
    json["deviceId"] = jsonString(deviceId);
    json["expectedCounts"] = expectedCounts.toJson();
    json["backupFingerprint"] = jsonString(backupFingerprint);
    json["backupCreatedAt"] = jsonString(backupCreatedAt);
    return json;
}

RestoreResetStartResponse RestoreResetStartResponse::fromJson(const Json& value)
{
    requireObject(value, u"restore reset start response must be a JSON object."_s);
    const SyncFieldReader field(value, "restore reset");
    RestoreResetStartResponse response;
    // All three texts must be non-blank, and they are kept untrimmed. The restore id later goes
    // into request paths and the generation into request bodies.
    response.restoreId = field.nonBlankString("restoreId");
    response.syncGenerationId = field.nonBlankString("syncGenerationId");
    response.status = field.nonBlankString("status");
    response.baselineUploadRequired = field.boolean("baselineUploadRequired");
    return response;
}

RestoreResetCompleteResponse RestoreResetCompleteResponse::fromJson(const Json& value)
{
    requireObject(value, u"restore reset complete response must be a JSON object."_s);
    const SyncFieldReader field(value, "restore reset");
    // The status is checked to be non-blank but is not stored.
    field.nonBlankString("status");
    return {.syncGenerationId = field.nonBlankString("syncGenerationId")};
}

Json restoreBaselineRequestJson(const QString& syncGenerationId, const QString& deviceId,
                                const std::vector<SyncPushMutationRequest>& mutations)
{
    // The body is built on the completion body, so both carry the same two fields, with mutations
    // added after them.
    Json json = restoreCompleteRequestJson(syncGenerationId, deviceId);
    json["mutations"] = syncMutationsJson(mutations);
    return json;
}

Json restoreCompleteRequestJson(const QString& syncGenerationId, const QString& deviceId)
{
    Json json = Json::object();
    json["syncGenerationId"] = jsonString(syncGenerationId);
    json["deviceId"] = jsonString(deviceId);
    return json;
}

} // namespace vellora
