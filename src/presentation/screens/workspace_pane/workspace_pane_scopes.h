#pragma once

#include "application/services/workspace_quick_search_scopes.h"
#include "application/services/workspace_search_highlight_service.h"
#include "domain/models/dialog_list_item.h"
#include "domain/models/dialog_quick_search_scope_item.h"

#include <optional>
#include <vector>

namespace vellora {

// What the pane shows of the open task, as the two search services want to hear it.
struct WorkspacePaneShownTask
{
    std::optional<QString> conversationId; // none: no task shown
    QString title;
    QString notes;
    const std::vector<DialogListItem>* prompts = nullptr;
    // The prompts find-in-view searches; none while it is closed or the composer fills the pane.
    const std::vector<DialogQuickSearchScopeItem>* quickSearchPrompts = nullptr;
    QString composerText;
    bool includesComposer = false;
};

WorkspaceQuickSearchWorkspaceScope quickSearchScopeOf(const WorkspacePaneShownTask& shown);
WorkspaceSearchHighlightWorkspaceScope searchHighlightScopeOf(const WorkspacePaneShownTask& shown);

// The title the header shows: the task's title, or "Untitled task" when it is blank.
QString paneTitleOf(const std::optional<QString>& title);

} // namespace vellora
