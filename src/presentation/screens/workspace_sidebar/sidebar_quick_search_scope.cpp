/*
 * Builds the task-list scope that find-in-view searches, and hands each new scope on once per
 * burst of changes. The card scope keeps only task-id entries whose card is known. The reporter
 * compares each scope against the last one, records it at once and queues the hand-over. That
 * hand-over goes out only if no newer scope has replaced it in the meantime.
 */
#include "sidebar_quick_search_scope.h"

#include "core/utils/text_normalizer.h"

namespace vellora {

WorkspaceQuickSearchSidebarScope
sidebarQuickSearchCardScope(const ConversationListEntries& entries,
                            const QHash<QString, ConversationSidebarScopeCard>& cardsById,
                            bool showDescriptions)
{
    WorkspaceQuickSearchSidebarScope scope;
    for (const ConversationListEntry& entry : entries) {
        const auto* task = std::get_if<ConversationIdListEntry>(&entry);
        // Entries of any other kind are skipped.
        if (!task)
            continue;
        const auto card = cardsById.constFind(task->conversationId);
        if (card == cardsById.constEnd())
            continue;
        scope.cards.append(
            {task->conversationId, card->derivedTitle,
             showDescriptions ? TextNormalizer::previewText(card->previewText) : QString()});
    }
    return scope;
}

SidebarQuickSearchScopeReporter::SidebarQuickSearchScopeReporter(Sink sink)
    : m_sink(std::move(sink))
{}

void SidebarQuickSearchScopeReporter::report(const WorkspaceQuickSearchSidebarScope& scope)
{
    if (m_last == scope)
        return;
    // The scope is recorded before the call is queued. A repeat within the same frame is then
    // dropped at the check above, and a different scope makes every earlier queued call fail its
    // own check.
    m_last = scope;
    QMetaObject::invokeMethod(
        &m_context,
        [this, scope] {
            if (m_last == scope)
                m_sink(scope);
        },
        Qt::QueuedConnection);
}

} // namespace vellora
