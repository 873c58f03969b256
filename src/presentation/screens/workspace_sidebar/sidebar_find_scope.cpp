/*
 * Keeps find-in-view's sidebar scope. While visible, it watches the repository's scope cards,
 * indexes them by conversation id and calls cardsChanged so the owner reports the list again.
 * Every report goes through the reporter, whose callback remembers the scope and forwards it to
 * the quick search service unless withdrawn. Withdrawing clears the service's scope, and ending
 * the withdrawal hands back the remembered one. Hiding drops the stream, the cards and what was
 * reported.
 */
#include "presentation/screens/workspace_sidebar/sidebar_find_scope.h"

#include "application/services/workspace_quick_search_service.h"
#include "infrastructure/database/sql/worker_watched_query.h"
#include "infrastructure/repositories/conversation_repository.h"

namespace vellora {

SidebarFindScope::SidebarFindScope(ConversationRepository& conversations,
                                   WorkspaceQuickSearchService& quickSearch,
                                   std::function<void()> cardsChanged)
    : m_conversations(conversations)
    , m_quickSearch(quickSearch)
    , m_cardsChanged(std::move(cardsChanged))
    , m_reporter([this](const WorkspaceQuickSearchSidebarScope& scope) {
        // Kept even while withdrawn, so that setWithdrawn(false) can hand the latest scope over.
        m_lastScope = scope;
        if (!m_withdrawn)
            m_quickSearch.updateSidebarScope(scope);
    })
{}

SidebarFindScope::~SidebarFindScope()
{
    // With false, the reporter and the last scope are left as they are; the service is cleared
    // once on the next line.
    stopCards(false);
    m_quickSearch.clearSidebarScope(false);
}

void SidebarFindScope::followVisibility(bool visible)
{
    // A repeated call with the same visibility does nothing, so the stream is never restarted or
    // dropped twice.
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (visible)
        startCards();
    else
        stopCards(true);
}

void SidebarFindScope::reportList(const ConversationListEntries& entries, bool showDescriptions)
{
    m_reporter.report(sidebarQuickSearchCardScope(entries, m_cards, showDescriptions));
}

void SidebarFindScope::report(const WorkspaceQuickSearchSidebarScope& scope)
{
    m_reporter.report(scope);
}

void SidebarFindScope::setWithdrawn(bool withdrawn)
{
    if (withdrawn == m_withdrawn)
        return;
    m_withdrawn = withdrawn;
    if (withdrawn)
        m_quickSearch.clearSidebarScope();
    else
        m_quickSearch.updateSidebarScope(m_lastScope);
}

void SidebarFindScope::startCards()
{
    if (m_cardStream)
        return;
    m_cardStream = m_conversations.watchConversationSidebarScopeCards();
    const auto takeCards = [this] {
        m_cards.clear();
        // An empty value leaves the map empty, and cardsChanged is still called.
        if (const auto& cards = m_cardStream->value()) {
            // Should two cards share an id, QHash::insert keeps the later one.
            for (const ConversationSidebarScopeCard& card : *cards)
                m_cards.insert(card.conversationId, card);
        }
        if (m_cardsChanged)
            m_cardsChanged();
    };
    connect(m_cardStream.get(), &sql::WorkerWatchedQueryBase::resultChanged, this, takeCards);
    // Run once at once, so cards already available are taken without waiting for a change.
    takeCards();
}

void SidebarFindScope::stopCards(bool clear)
{
    m_cardStream.reset();
    m_cards.clear();
    if (clear) {
        // The reporter is set to the empty scope, matching the service that is cleared below.
        m_reporter.assumeReported({});
        m_lastScope = {};
        m_quickSearch.clearSidebarScope(true);
    }
}

} // namespace vellora

#include "moc_sidebar_find_scope.cpp"
