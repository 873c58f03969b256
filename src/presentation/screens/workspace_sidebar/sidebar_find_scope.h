#pragma once

#include "application/services/workspace_quick_search_scopes.h"
#include "domain/models/conversation_sidebar_scope_card.h"
#include "presentation/screens/workspace_sidebar/conversation_list_grouping_entries.h"
#include "presentation/screens/workspace_sidebar/sidebar_quick_search_scope.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace vellora {

class ConversationRepository;
class WorkspaceQuickSearchService;

namespace sql {
template<typename T>
class WorkerWatchedQuery;
}

// What the sidebar hands to find-in-view: the cards of its listed tasks (read only while
// find-in-view shows) or the search results' own scope, held back while another view stands in
// for the sidebar.
class SidebarFindScope final : public QObject
{
    Q_OBJECT

public:
    // `cardsChanged` asks for the list's scope again once the cards have changed.
    SidebarFindScope(ConversationRepository& conversations,
                     WorkspaceQuickSearchService& quickSearch, std::function<void()> cardsChanged);
    // Leaves find-in-view without waking the views that are going too.
    ~SidebarFindScope() override;

    // Reads the cards while find-in-view shows; hidden, it forgets them and what was reported.
    void followVisibility(bool visible);
    // The listed tasks' cards, previews only while the tiles show them.
    void reportList(const ConversationListEntries& entries, bool showDescriptions);
    void report(const WorkspaceQuickSearchSidebarScope& scope);
    // See WorkspaceSidebar::setFindScopeWithdrawn.
    void setWithdrawn(bool withdrawn);

private:
    void startCards();
    void stopCards(bool clear);

    ConversationRepository& m_conversations;
    WorkspaceQuickSearchService& m_quickSearch;
    std::function<void()> m_cardsChanged;
    bool m_visible = false;
    std::unique_ptr<sql::WorkerWatchedQuery<std::vector<ConversationSidebarScopeCard>>>
        m_cardStream;
    QHash<QString, ConversationSidebarScopeCard> m_cards;
    SidebarQuickSearchScopeReporter m_reporter;
    // What was last handed to find-in-view, or would have been while withdrawn.
    WorkspaceQuickSearchSidebarScope m_lastScope;
    bool m_withdrawn = false;
};

} // namespace vellora
