#pragma once

#include "application/services/workspace_quick_search_scopes.h"
#include "domain/models/conversation_sidebar_scope_card.h"
#include "presentation/screens/workspace_sidebar/conversation_list_grouping_entries.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <optional>

namespace vellora {

// What find-in-view may match in the task list: one card per listed task whose card is known,
// in list order; previews only while the tiles show them.
WorkspaceQuickSearchSidebarScope
sidebarQuickSearchCardScope(const ConversationListEntries& entries,
                            const QHash<QString, ConversationSidebarScopeCard>& cardsById,
                            bool showDescriptions);

// Hands the sidebar's find-in-view scope over after the current frame: a scope equal to the
// last one reported is dropped, and of a burst of changes within one frame only the last is
// handed over.
class SidebarQuickSearchScopeReporter
{
public:
    using Sink = std::function<void(const WorkspaceQuickSearchSidebarScope& scope)>;

    explicit SidebarQuickSearchScopeReporter(Sink sink);

    void report(const WorkspaceQuickSearchSidebarScope& scope);
    // The receiver was cleared by other means: `scope` is what it holds now.
    void assumeReported(const WorkspaceQuickSearchSidebarScope& scope) { m_last = scope; }

private:
    Sink m_sink;
    // None before the first report, so that the first one always goes out.
    std::optional<WorkspaceQuickSearchSidebarScope> m_last;
    // Ends the queued hand-overs with the reporter.
    QObject m_context;
};

} // namespace vellora
