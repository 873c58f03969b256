/*
 * Keeps two independent sets of sidebar quick-action settings, one for the task list and one for
 * search results, and routes every current-mode getter and setter through active(), which picks a
 * set by m_isSearchMode. Each ModeState remembers its initial filter and status grouping so
 * resetToDefaults can rebuild it. Entering or leaving search resets only the search set, so the
 * normal set comes through a search untouched. snapshot and restoreSnapshot move both sets to and
 * from the saved view state, whichever mode is active.
 */
#include "presentation/screens/workspace_sidebar/workspace_sidebar_quick_action_controller.h"

namespace vellora {

namespace {

// Inserts when absent and removes when present, since insert's false result means the value was
// already there. Both branches end in true, which is why the toggle methods always report a
// change.
bool toggle(QuickActionCollapsedSet& set, const QString& value)
{
    if (!set.insert(value))
        set.remove(value);
    return true;
}

} // namespace

// --- ModeState ----------------------------------------------------------------------------------

WorkspaceSidebarQuickActionController::ModeState
WorkspaceSidebarQuickActionController::ModeState::withDefaults(bool statusGrouping)
{
    ModeState mode;
    // The initial grouping must be set before resetToDefaults, which copies it into the live flag;
    // initialStatusFilter keeps its default of all statuses.
    mode.initialStatusGroupingEnabled = statusGrouping;
    mode.resetToDefaults();
    return mode;
}

void WorkspaceSidebarQuickActionController::ModeState::resetToDefaults()
{
    // Filter and status grouping return to the mode's initial values, while priority grouping is
    // always switched off and every group is expanded.
    statusFilter = initialStatusFilter;
    isStatusGroupingEnabled = initialStatusGroupingEnabled;
    isPriorityGroupingEnabled = false;
    collapsedStatuses.clear();
    collapsedDoneDayKeys.clear();
}

bool WorkspaceSidebarQuickActionController::ModeState::setStatusGroupingEnabled(bool enabled)
{
    if (enabled == isStatusGroupingEnabled)
        return false;
    isStatusGroupingEnabled = enabled;
    // Collapsed groups only mean something while status grouping is on. Turning it off drops them,
    // so turning it back on starts with everything expanded.
    if (!enabled) {
        collapsedStatuses.clear();
        collapsedDoneDayKeys.clear();
    }
    return true;
}

bool WorkspaceSidebarQuickActionController::ModeState::setPriorityGroupingEnabled(bool enabled)
{
    if (enabled == isPriorityGroupingEnabled)
        return false;
    isPriorityGroupingEnabled = enabled;
    return true;
}

WorkspaceSidebarQuickActionModeViewState
WorkspaceSidebarQuickActionController::ModeState::snapshot() const
{
    return {.selectedStatuses = statusFilter.statuses(),
            .isStatusGroupingEnabled = isStatusGroupingEnabled,
            .isPriorityGroupingEnabled = isPriorityGroupingEnabled,
            .collapsedStatuses = collapsedStatuses.values(),
            .collapsedDoneDayKeys = collapsedDoneDayKeys.values()};
}

void WorkspaceSidebarQuickActionController::ModeState::restore(
    const WorkspaceSidebarQuickActionModeViewState& saved)
{
    statusFilter = saved.statusFilter();
    isStatusGroupingEnabled = saved.isStatusGroupingEnabled;
    isPriorityGroupingEnabled = saved.isPriorityGroupingEnabled;
    collapsedStatuses.assign(saved.collapsedStatuses);
    collapsedDoneDayKeys.assign(saved.collapsedDoneDayKeys);
    // Keeps the same rule as setStatusGroupingEnabled: a saved state with status grouping off
    // never brings collapsed groups back, even when its saved lists hold some.
    if (!isStatusGroupingEnabled) {
        collapsedStatuses.clear();
        collapsedDoneDayKeys.clear();
    }
}

// --- Controller ---------------------------------------------------------------------------------

WorkspaceSidebarQuickActionController::WorkspaceSidebarQuickActionController()
    : m_normalMode(ModeState::withDefaults(true))
    , m_searchMode(ModeState::withDefaults(false))
{}

bool WorkspaceSidebarQuickActionController::setCurrentStatusFilter(
    const ConversationStatusFilter& filter)
{
    // Uses the filter's equality, so reapplying the same selection reports no change and the
    // sidebar can skip a rebuild.
    if (filter == active().statusFilter)
        return false;
    active().statusFilter = filter;
    return true;
}

bool WorkspaceSidebarQuickActionController::setCurrentStatusGroupingEnabled(bool enabled)
{
    return active().setStatusGroupingEnabled(enabled);
}

bool WorkspaceSidebarQuickActionController::setCurrentPriorityGroupingEnabled(bool enabled)
{
    return active().setPriorityGroupingEnabled(enabled);
}

bool WorkspaceSidebarQuickActionController::toggleCurrentCollapsedStatus(const QString& status)
{
    return toggle(active().collapsedStatuses, status);
}

bool WorkspaceSidebarQuickActionController::toggleCurrentCollapsedDoneDay(const QString& dayKey)
{
    return toggle(active().collapsedDoneDayKeys, dayKey);
}

bool WorkspaceSidebarQuickActionController::expandCurrentCollapsedStatus(const QString& status)
{
    return active().collapsedStatuses.remove(status);
}

bool WorkspaceSidebarQuickActionController::expandCurrentCollapsedDoneDay(const QString& dayKey)
{
    return active().collapsedDoneDayKeys.remove(dayKey);
}

bool WorkspaceSidebarQuickActionController::collapseCurrentDoneDays(const QStringList& dayKeys)
{
    bool changed = false;
    // The insert sits on the left of ||, so every key is still inserted after changed is true.
    // Duplicates and keys already collapsed add nothing. Example: {a, b} with a already collapsed
    // adds b and returns true.
    for (const QString& dayKey : dayKeys)
        changed = active().collapsedDoneDayKeys.insert(dayKey) || changed;
    return changed;
}

bool WorkspaceSidebarQuickActionController::expandAllCurrentDoneDays()
{
    return active().collapsedDoneDayKeys.clear();
}

bool WorkspaceSidebarQuickActionController::restoreNormalStatusGroupingEnabled(bool enabled)
{
    // Writes m_normalMode directly instead of going through active(), so it works while a search
    // is open.
    return m_normalMode.setStatusGroupingEnabled(enabled);
}

bool WorkspaceSidebarQuickActionController::restoreNormalPriorityGroupingEnabled(bool enabled)
{
    return m_normalMode.setPriorityGroupingEnabled(enabled);
}

bool WorkspaceSidebarQuickActionController::enterSearchMode()
{
    if (m_isSearchMode)
        return false;
    m_isSearchMode = true;
    // Clearing the search set on entry means a search never inherits a filter or collapsed groups
    // from an earlier search or from a restored snapshot.
    m_searchMode.resetToDefaults();
    return true;
}

bool WorkspaceSidebarQuickActionController::exitSearchMode()
{
    if (!m_isSearchMode)
        return false;
    m_isSearchMode = false;
    // Resetting again on exit discards the search settings; the normal set was not written through
    // active() during the search.
    m_searchMode.resetToDefaults();
    return true;
}

WorkspaceSidebarViewState WorkspaceSidebarQuickActionController::snapshot() const
{
    return {.conversationListOffset = 0,
            .showConversationPriorityBadges = true,
            .normalQuickActions = m_normalMode.snapshot(),
            .searchQuickActions = m_searchMode.snapshot()};
}

void WorkspaceSidebarQuickActionController::restoreSnapshot(const WorkspaceSidebarViewState& state)
{
    // Only the two mode sets are read and m_isSearchMode is left as it is, so restoring during a
    // search changes what the current getters return at once.
    m_normalMode.restore(state.normalQuickActions);
    m_searchMode.restore(state.searchQuickActions);
}

} // namespace vellora
