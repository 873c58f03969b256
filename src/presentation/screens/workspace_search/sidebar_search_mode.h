#pragma once

namespace vellora {

class WorkspaceSearchService;
class WorkspaceSidebarQuickActionController;

// Moves the sidebar's quick actions into or out of search mode and hands the search service the
// status filter of the mode now active: a search starts with every status and no grouping, and
// leaving it brings back the task list's filter and toggles. Nothing changes without a move.
// Returns whether the quick actions changed (the sidebar rebuilds then).
bool switchSidebarSearchMode(bool searchMode, WorkspaceSidebarQuickActionController& quickActions,
                             WorkspaceSearchService& search);

} // namespace vellora
