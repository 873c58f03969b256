#include "presentation/screens/workspace_search/sidebar_search_mode.h"

#include "application/services/workspace_search_service.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar_quick_action_controller.h"

namespace vellora {

bool switchSidebarSearchMode(bool searchMode, WorkspaceSidebarQuickActionController& quickActions,
                             WorkspaceSearchService& search)
{
    const bool changed =
        searchMode ? quickActions.enterSearchMode() : quickActions.exitSearchMode();
    // Only a real move hands the filter over: a filter set on the search itself stays.
    if (changed && search.statusFilter() != quickActions.currentStatusFilter())
        search.setConversationStatusFilter(quickActions.currentStatusFilter());
    return changed;
}

} // namespace vellora
