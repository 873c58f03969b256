/*
 * Hashes a sidebar find card from all four of its fields, so cards equal under operator== hash
 * alike.
 */
#include "domain/models/conversation_sidebar_scope_card.h"

#include "domain/models/record_hash.h"

namespace vellora {

size_t qHash(const ConversationSidebarScopeCard& card, size_t seed)
{
    return record_hash::combine(seed, card.conversationId, card.projectId, card.derivedTitle,
                                card.previewText);
}

} // namespace vellora
