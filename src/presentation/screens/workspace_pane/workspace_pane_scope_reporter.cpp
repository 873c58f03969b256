/*
 * Hands the pane's search scopes to the quick-search and highlight services one event-loop turn
 * after a report, and only when a scope changed. report() records the new scope at once and queues
 * a single-shot call that sends it only if it is still the recorded one, so several reports in one
 * turn send just the last. The withdrawn flag holds back the quick-search scope and re-sends the
 * recorded one when cleared.
 */
#include "presentation/screens/workspace_pane/workspace_pane_scope_reporter.h"

#include "application/services/workspace_quick_search_service.h"
#include "presentation/screens/workspace_pane/workspace_pane_scopes.h"

#include <QTimer>

#include <utility>

namespace vellora {

WorkspacePaneScopeReporter::WorkspacePaneScopeReporter(
    WorkspaceQuickSearchService& quickSearch, WorkspaceSearchHighlightService& searchHighlights,
    QObject* parent)
    : QObject(parent)
    , m_quickSearch(quickSearch)
    , m_searchHighlights(searchHighlights)
{}

WorkspacePaneScopeReporter::~WorkspacePaneScopeReporter()
{
    m_quickSearch.clearWorkspaceScope(false);
    m_searchHighlights.clearWorkspaceScope();
}

void WorkspacePaneScopeReporter::report(const WorkspacePaneShownTask& shown)
{
    WorkspaceQuickSearchWorkspaceScope quick = quickSearchScopeOf(shown);
    if (m_reportedQuickSearchScope != quick) {
        m_reportedQuickSearchScope = quick;
        QTimer::singleShot(0, this, [this, quick = std::move(quick)] {
            // A later report in the same turn has replaced the recorded scope, so this stale copy
            // is dropped; while withdrawn it is held back for setFindScopeWithdrawn(false) to
            // send.
            if (m_reportedQuickSearchScope == quick && !m_findScopeWithdrawn)
                m_quickSearch.updateWorkspaceScope(quick);
        });
    }
    WorkspaceSearchHighlightWorkspaceScope highlight = searchHighlightScopeOf(shown);
    if (m_reportedHighlightScope != highlight) {
        m_reportedHighlightScope = highlight;
        QTimer::singleShot(0, this, [this, highlight = std::move(highlight)] {
            if (m_reportedHighlightScope == highlight)
                m_searchHighlights.updateWorkspaceScope(highlight);
        });
    }
}

void WorkspacePaneScopeReporter::setFindScopeWithdrawn(bool withdrawn)
{
    if (withdrawn == m_findScopeWithdrawn)
        return;
    m_findScopeWithdrawn = withdrawn;
    if (withdrawn)
        m_quickSearch.clearWorkspaceScope();
    else if (m_reportedQuickSearchScope)
        m_quickSearch.updateWorkspaceScope(*m_reportedQuickSearchScope);
}

} // namespace vellora
