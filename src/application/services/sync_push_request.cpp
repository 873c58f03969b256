/*
 * Builds the wire request for one outbox entry and normalizes its changed fields. The stored JSON
 * text is decoded, and the account and device fall back to the given ones. Only conversation
 * entries get their fields rewritten: a sentinel project id becomes null, the conflict source
 * device name goes through normalizeConflictSourceDeviceName, and the conflict keys are dropped
 * unless the entry is a create with at least one of them set.
 */
#include "application/services/sync_push_request.h"

#include "application/services/sync_conflict_metadata.h"

#include "core/utils/json_payload.h"
#include "infrastructure/repositories/pending_mutation_repository.h"

#include <array>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

using Json = nlohmann::ordered_json;

// These six keys are tested and stripped as a group: keeping or dropping applies to all of them
// together.
const std::array<const char*, 6> conflictKeys{
    "conflictGroupId",        "conflictOriginConversationId",
    "conflictSourceDeviceId", "conflictSourceDeviceName",
    "conflictCreatedAt",      "conflictReason",
};

} // namespace

Json normalizedSyncChangedFields(SyncEntityType entityType, PendingMutationOperation operation,
                                 Json changedFields)
{
    if (entityType != SyncEntityType::conversation)
        return changedFields;
    // Only a string projectId equal to "project_no_project" becomes null; any other value,
    // including non-strings, is left as is.
    if (const auto project = changedFields.find("projectId");
        project != changedFields.end() && project->is_string() &&
        textOfJsonString(*project) == u"project_no_project"_s) {
        *project = nullptr;
    }
    if (const auto name = changedFields.find("conflictSourceDeviceName");
        name != changedFields.end()) {
        // A non-string name, or one the normalizer returns nothing for, becomes null; the key
        // itself stays.
        const std::optional<QString> normalized =
            name->is_string() ? normalizeConflictSourceDeviceName(textOfJsonString(*name))
                              : std::nullopt;
        *name = normalized ? jsonString(*normalized) : Json(nullptr);
    }
    // For example, a create with conflictReason set keeps all six keys as they are. An update, or
    // a create whose present conflict keys are all null, loses all six.
    const bool createsConflictCopy = operation == PendingMutationOperation::create &&
                                     std::ranges::any_of(conflictKeys, [&](const char* key) {
                                         const auto found = changedFields.find(key);
                                         return found != changedFields.end() && !found->is_null();
                                     });
    if (!createsConflictCopy) {
        for (const char* key : conflictKeys)
            changedFields.erase(key);
    }
    return changedFields;
}

SyncPushMutationRequest syncPushRequestFor(const PendingMutation& entry, const QString& accountId,
                                           const QString& deviceId)
{
    Json changedFields =
        decodeJsonObject(entry.changedFieldsJson, PendingMutationRepository::changedFieldsLabel);
    // The entry's own account and device take precedence over the ones passed in.
    return SyncPushMutationRequest{
        .clientMutationId = entry.clientMutationId,
        .accountId = entry.accountId.value_or(accountId),
        .deviceId = entry.deviceId.value_or(deviceId),
        .entityType = entry.entityType,
        .entityId = entry.entityId,
        .operation = entry.operation,
        .changedFields = normalizedSyncChangedFields(entry.entityType, entry.operation,
                                                     std::move(changedFields)),
        .baseRowVersion = entry.baseRowVersion,
        .dependencyMutationId = entry.dependencyMutationId,
        .localEnqueueSeq = entry.localEnqueueSeq,
    };
}

} // namespace vellora
