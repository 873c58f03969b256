#pragma once

#include "core/conversation_status_filter.h"
#include "domain/models/conversation_list_order_record.h"
#include "domain/models/conversation_summary.h"
#include "domain/models/search_results.h"
#include "domain/models/workspace_view_state.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <vector>

namespace vellora {

// How the notepad task bar lists the tasks of its full-text search: in the order the sidebar
// shows the same hits, each task once.
struct NotepadSearchOrderInput
{
    // The task list in the repository's order.
    const std::vector<ConversationListOrderRecord>& records;
    const QHash<QString, QString>& projectNames;
    const QList<DialogSearchResult>& hits;
    ConversationStatusFilter statusFilter = ConversationStatusFilter::all();
    WorkspaceSidebarQuickActionModeViewState settings{};
    bool showStatusSeparators = true;
    bool showPrioritySeparators = true;
};

// The ids of the tasks with hits, in the order of their first hit once the hits are organised
// like the sidebar's results; hits of unknown tasks are dropped.
QStringList notepadOrderedSearchConversationIds(const NotepadSearchOrderInput& input);

} // namespace vellora
