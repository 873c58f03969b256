#pragma once

#include "domain/models/conversation_summary.h"

#include <QString>

namespace vellora {

// The hover bubble of a task card at `nowMs`: the title, "Saved …", "Last active …", the
// priority, "Pinned" for a pinned task and "Project …" when the task's project has a name.
QString conversationKanbanCardHintText(const ConversationSummary& task, qint64 nowMs);

} // namespace vellora
