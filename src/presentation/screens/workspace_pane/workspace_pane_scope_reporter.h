#pragma once

#include "application/services/workspace_quick_search_scopes.h"
#include "application/services/workspace_search_highlight_service.h"

#include <QObject>

#include <optional>

namespace vellora {

class WorkspaceQuickSearchService;
struct WorkspacePaneShownTask;

// Tells find-in-view and full-text highlighting what the pane shows. A build never changes a
// service directly: the scopes go over after the frame, and only when they differ from the ones
// handed over last. Gone, it takes the pane's scopes back from both services.
class WorkspacePaneScopeReporter final : public QObject
{
    Q_OBJECT

public:
    // Both services must outlive the reporter.
    WorkspacePaneScopeReporter(WorkspaceQuickSearchService& quickSearch,
                               WorkspaceSearchHighlightService& searchHighlights,
                               QObject* parent = nullptr);
    ~WorkspacePaneScopeReporter() override;

    void report(const WorkspacePaneShownTask& shown);
    // While another view stands in for the pane, find-in-view leaves the pane's texts alone;
    // given back, they are reported again.
    void setFindScopeWithdrawn(bool withdrawn);

private:
    WorkspaceQuickSearchService& m_quickSearch;
    WorkspaceSearchHighlightService& m_searchHighlights;
    std::optional<WorkspaceQuickSearchWorkspaceScope> m_reportedQuickSearchScope;
    bool m_findScopeWithdrawn = false;
    std::optional<WorkspaceSearchHighlightWorkspaceScope> m_reportedHighlightScope;
};

} // namespace vellora
