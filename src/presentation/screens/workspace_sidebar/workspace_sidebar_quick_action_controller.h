#pragma once

#include "core/conversation_status_filter.h"
#include "domain/models/workspace_view_state.h"
#include "presentation/screens/workspace_sidebar/quick_action_collapsed_set.h"

#include <QString>
#include <QStringList>

namespace vellora {

// The sidebar's quick actions (status filter, grouping by status and by priority) and its
// collapsed groups, kept twice: for the task list and for full-text search results, so that a
// search starts clean and leaving it brings the task list back as it was. Every read and write
// goes to the active set. It sends no notifications: each change that returns true is one the
// sidebar rebuilds for.
class WorkspaceSidebarQuickActionController
{
public:
    WorkspaceSidebarQuickActionController();

    bool isSearchMode() const { return m_isSearchMode; }

    // The active mode. The collapsed sets are the mode's own, so a caller that keeps a
    // reference sees later changes.
    const ConversationStatusFilter& currentStatusFilter() const { return active().statusFilter; }
    bool isStatusGroupingEnabled() const { return active().isStatusGroupingEnabled; }
    bool isPriorityGroupingEnabled() const { return active().isPriorityGroupingEnabled; }
    const QuickActionCollapsedSet& collapsedStatuses() const { return active().collapsedStatuses; }
    const QuickActionCollapsedSet& collapsedDoneDayKeys() const
    {
        return active().collapsedDoneDayKeys;
    }

    // Each returns whether anything changed. Turning status grouping off also expands every
    // group of the mode, as there are no groups left to keep collapsed.
    bool setCurrentStatusFilter(const ConversationStatusFilter& filter);
    bool setCurrentStatusGroupingEnabled(bool enabled);
    bool setCurrentPriorityGroupingEnabled(bool enabled);
    // Collapse an expanded group or expand a collapsed one; always a change.
    bool toggleCurrentCollapsedStatus(const QString& status);
    bool toggleCurrentCollapsedDoneDay(const QString& dayKey);
    bool expandCurrentCollapsedStatus(const QString& status);
    bool expandCurrentCollapsedDoneDay(const QString& dayKey);
    // The bulk menu of the completion days: collapse the given days (added in order), or
    // expand every day. True when a day was added or removed.
    bool collapseCurrentDoneDays(const QStringList& dayKeys);
    bool expandAllCurrentDoneDays();

    // The two grouping setters applied to the task list's settings whatever mode is active:
    // for the older preferences that held the groupings before the view state did.
    bool restoreNormalStatusGroupingEnabled(bool enabled);
    bool restoreNormalPriorityGroupingEnabled(bool enabled);

    // Both moves leave the search settings at their defaults; false when already there.
    bool enterSearchMode();
    bool exitSearchMode();

    // Both modes as a sidebar view state, with offset 0 and priority badges shown (the sidebar
    // puts its own in before saving).
    WorkspaceSidebarViewState snapshot() const;
    // Applies both saved modes; the active mode stays. A saved mode without status grouping
    // comes back with nothing collapsed.
    void restoreSnapshot(const WorkspaceSidebarViewState& state);

private:
    struct ModeState
    {
        ConversationStatusFilter initialStatusFilter = ConversationStatusFilter::all();
        bool initialStatusGroupingEnabled = false;

        ConversationStatusFilter statusFilter = ConversationStatusFilter::all();
        bool isStatusGroupingEnabled = false;
        bool isPriorityGroupingEnabled = false;
        QuickActionCollapsedSet collapsedStatuses;
        QuickActionCollapsedSet collapsedDoneDayKeys;

        static ModeState withDefaults(bool statusGrouping);
        void resetToDefaults();
        bool setStatusGroupingEnabled(bool enabled);
        bool setPriorityGroupingEnabled(bool enabled);
        WorkspaceSidebarQuickActionModeViewState snapshot() const;
        void restore(const WorkspaceSidebarQuickActionModeViewState& saved);
    };

    const ModeState& active() const { return m_isSearchMode ? m_searchMode : m_normalMode; }
    ModeState& active() { return m_isSearchMode ? m_searchMode : m_normalMode; }

    ModeState m_normalMode;
    ModeState m_searchMode;
    bool m_isSearchMode = false;
};

} // namespace vellora
