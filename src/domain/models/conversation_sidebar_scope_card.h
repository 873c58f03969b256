#pragma once

#include <QString>

namespace vellora {

// One visible task as in-view find sees it in the sidebar.
struct ConversationSidebarScopeCard
{
    QString conversationId;
    QString projectId;
    QString derivedTitle; // stored title, or "Untitled task" when absent or empty
    QString previewText;  // empty when absent

    bool operator==(const ConversationSidebarScopeCard& other) const = default;
};

size_t qHash(const ConversationSidebarScopeCard& card, size_t seed = 0);

} // namespace vellora
