#pragma once

#include "domain/models/conversation_summary.h"

#include <vector>

namespace vellora::test {

// The list the organizer takes, pointing into `tasks`.
inline std::vector<const ConversationSummary*>
pointersTo(const std::vector<ConversationSummary>& tasks)
{
    std::vector<const ConversationSummary*> pointers;
    for (const ConversationSummary& summary : tasks)
        pointers.push_back(&summary);
    return pointers;
}

} // namespace vellora::test
