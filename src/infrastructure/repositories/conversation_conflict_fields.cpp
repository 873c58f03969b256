/*
 * Copies a task's conflict metadata into its JSON record under six fixed keys. An absent value
 * becomes JSON null, so the record carries all six keys whether or not the task is in a conflict.
 */
#include "infrastructure/repositories/conversation_conflict_fields.h"

#include "core/utils/json_payload.h"
#include "domain/models/rows/conversation.h"

#include <nlohmann/json.hpp>

namespace vellora {

void writeConversationConflictFields(nlohmann::ordered_json& record, const Conversation& task)
{
    record["conflictGroupId"] = jsonStringOrNull(task.conflictGroupId);
    record["conflictOriginConversationId"] = jsonStringOrNull(task.conflictOriginConversationId);
    record["conflictSourceDeviceId"] = jsonStringOrNull(task.conflictSourceDeviceId);
    record["conflictSourceDeviceName"] = jsonStringOrNull(task.conflictSourceDeviceName);
    // The creation time is the only numeric field here; the other five are strings.
    record["conflictCreatedAt"] = jsonNumberOrNull(task.conflictCreatedAt);
    record["conflictReason"] = jsonStringOrNull(task.conflictReason);
}

} // namespace vellora
