#pragma once

#include "domain/models/conversation_list_order_record.h"

#include <vector>

namespace vellora {

enum class ConversationListOrderingMode
{
    // Packs keep the order of their first records in the input.
    repository,
    // Pinned packs first, then latest activity, then the smallest lower-cased title, then key.
    classic,
};

// Re-orders a task list for the sidebar and notepad mode. Every record comes out exactly once,
// the members of a conflict pack together (the original first), wherever they stood apart.
class ConversationListOrdering
{
public:
    ConversationListOrdering() = delete;

    static std::vector<ConversationListOrderRecord>
    order(const std::vector<ConversationListOrderRecord>& records,
          ConversationListOrderingMode mode);
};

} // namespace vellora
