#pragma once

#include <nlohmann/json_fwd.hpp>

namespace vellora {

struct Conversation;

// Writes a task's conflict metadata into its JSON record: the six "conflict…" fields of the
// sync service's task record, each null when the task has none.
void writeConversationConflictFields(nlohmann::ordered_json& record, const Conversation& task);

} // namespace vellora
