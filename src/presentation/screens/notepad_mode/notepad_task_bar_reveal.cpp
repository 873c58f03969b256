/*
 * Defers scrolling of the task bars until what it needs is laid out. revealTab only records a
 * pending reveal, and each barBuilt call prepares it once that task is displayed: a collapsed
 * group is expanded a turn later so the following build tries again, otherwise the centring runs
 * after the turn through spanOfEntry and centreSpan. A find-in-view match is centred after a turn,
 * retried for up to three more turns while its label is not yet listed. barBuilt also hands the
 * bar's labels to find-in-view while it is visible, sending one update per turn however many
 * builds happened.
 */
#include "presentation/screens/notepad_mode/notepad_task_bar_reveal.h"

#include "application/services/workspace_quick_search_service.h"
#include "presentation/notepad/notepad_mode_controller.h"
#include "presentation/notepad/notepad_mode_screen_state.h"
#include "presentation/screens/notepad_mode/notepad_task_bars.h"

#include <QTimer>

#include <algorithm>

namespace vellora {

namespace bar = notepad_task_bar;

namespace {

// Turns a find match waits for its label to be listed.
constexpr int maxMatchRevealWaits = 3;

} // namespace

NotepadTaskBarReveal::NotepadTaskBarReveal(const NotepadTaskBarServices& services, Bars bars)
    : m_services(services)
    , m_bars(std::move(bars))
{
    // The starting visibility, so handleQuickSearchChanged reacts only to real flips.
    m_lastQuickSearchVisible = m_services.quickSearch.isVisible();
    connect(&m_services.quickSearch, &WorkspaceQuickSearchService::changed, this,
            &NotepadTaskBarReveal::handleQuickSearchChanged);
}

NotepadTaskBarReveal::~NotepadTaskBarReveal()
{
    // The bar's labels leave find-in-view with it, without waking the views that are going too.
    m_services.quickSearch.clearNotepadBarScope(false);
}

void NotepadTaskBarReveal::barBuilt(const std::vector<NotepadProjectTabGroup>& groups,
                                    const QSet<QString>& collapsed)
{
    // The tab reveal is prepared before the scope is reported, on every build.
    prepareTabReveal(groups, collapsed);
    reportQuickSearchScope(groups, collapsed);
}

// A zero-delay single shot runs after the current event-loop turn; tied to `this`, it never runs
// after this object is destroyed.
void NotepadTaskBarReveal::afterTurn(std::function<void()> step)
{
    // Once the rebuild that asked has been laid out.
    QTimer::singleShot(0, this, std::move(step));
}

void NotepadTaskBarReveal::revealTab(const std::optional<QString>& conversationId, bool animate)
{
    // No id cancels any pending tab reveal.
    if (!conversationId) {
        m_pendingTabReveal.reset();
        return;
    }
    // The next build of the bar finds where the task lies.
    m_pendingTabReveal = PendingTabReveal{*conversationId, animate};
}

void NotepadTaskBarReveal::prepareTabReveal(const std::vector<NotepadProjectTabGroup>& groups,
                                            const QSet<QString>& collapsed)
{
    // A reveal waits until its task is the one shown.
    if (!m_pendingTabReveal ||
        m_services.state.displayedConversationId() != m_pendingTabReveal->conversationId)
        return;
    // Copied, as the pending reveal may be reset before the queued steps run.
    const QString id = m_pendingTabReveal->conversationId;
    const auto holds = [&id](const NotepadProjectTabGroup& group) {
        return std::any_of(group.conversations.begin(), group.conversations.end(),
                           [&id](const ConversationListOrderRecord* r) { return r->id == id; });
    };
    const auto group = std::find_if(groups.begin(), groups.end(), holds);
    // A task in none of the shown groups keeps its reveal pending for a later build.
    if (group == groups.end())
        return;
    // While the bar's search is active a collapsed group is not waited on.
    if (!m_bars.isSearchActive() && collapsed.contains(group->projectId)) {
        // The group opens a turn later, and the build that follows prepares the reveal again.
        if (m_pendingGroupExpansion == id)
            return;
        // Several builds in one turn queue a single expansion for the same task.
        m_pendingGroupExpansion = id;
        afterTurn([this, id, projectId = group->projectId] {
            // A newer expansion or a cleared one supersedes this step.
            if (m_pendingGroupExpansion != id)
                return;
            m_pendingGroupExpansion.reset();
            // The group only opens if the reveal still targets this task.
            if (m_pendingTabReveal && m_pendingTabReveal->conversationId == id)
                m_services.mode.expandProjectGroup(projectId);
        });
        return;
    }
    // Many builds in one turn schedule a single centring.
    if (m_tabRevealScheduled)
        return;
    m_tabRevealScheduled = true;
    afterTurn([this] {
        m_tabRevealScheduled = false;
        revealPendingTab();
    });
}

void NotepadTaskBarReveal::revealPendingTab()
{
    // A task no longer displayed keeps its reveal pending rather than dropping it.
    if (!m_pendingTabReveal ||
        m_services.state.displayedConversationId() != m_pendingTabReveal->conversationId)
        return;
    const std::optional<NotepadTaskBarSpan> span = m_bars.spanOfEntry(
        WorkspaceQuickSearchService::notepadTaskTitleEntryId(m_pendingTabReveal->conversationId));
    // The label is not laid out yet: the reveal stays pending for the next build.
    if (!span)
        return;
    const bool animate = m_pendingTabReveal->animate;
    // Cleared before centring, so later builds do not centre it again.
    m_pendingTabReveal.reset();
    m_bars.centreSpan(*span, animate);
}

void NotepadTaskBarReveal::revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match)
{
    // A find match takes over from any pending tab reveal and restarts the attempt count; a step
    // already queued picks up the new key.
    m_pendingTabReveal.reset();
    m_pendingMatchKey = match.stableKey();
    m_matchRevealAttempts = 0;
    if (m_matchRevealScheduled)
        return;
    m_matchRevealScheduled = true;
    afterTurn([this] {
        m_matchRevealScheduled = false;
        revealPendingQuickSearchMatch();
    });
}

void NotepadTaskBarReveal::revealPendingQuickSearchMatch()
{
    const std::optional<WorkspaceQuickSearchMatch> current = m_services.quickSearch.currentMatch();
    // A match that changed or went away since the request is dropped.
    if (!m_pendingMatchKey || !current || current->stableKey() != *m_pendingMatchKey) {
        m_pendingMatchKey.reset();
        return;
    }
    if (const std::optional<NotepadTaskBarSpan> span = m_bars.spanOfEntry(current->entryId)) {
        m_pendingMatchKey.reset();
        m_bars.centreSpan(*span, true);
        return;
    }
    // The label may appear with the next build (its group opening, the list filling).
    if (m_matchRevealAttempts >= maxMatchRevealWaits) {
        m_pendingMatchKey.reset();
        return;
    }
    // The first try plus up to three waits: with attempts at 0, 1 and 2 a retry is queued, at 3
    // the match is given up, four tries in all.
    ++m_matchRevealAttempts;
    m_matchRevealScheduled = true;
    afterTurn([this] {
        m_matchRevealScheduled = false;
        revealPendingQuickSearchMatch();
    });
}

void NotepadTaskBarReveal::reportQuickSearchScope(const std::vector<NotepadProjectTabGroup>& groups,
                                                  const QSet<QString>& collapsed)
{
    // Nothing is reported while find-in-view is hidden.
    if (!m_services.quickSearch.isVisible())
        return;
    m_builtQuickSearchScope = bar::quickSearchBarScope(groups, collapsed, m_bars.isSearchActive());
    // An unchanged scope is not sent again.
    if (m_reportedQuickSearchScope == m_builtQuickSearchScope)
        return;
    m_reportedQuickSearchScope = m_builtQuickSearchScope;
    // Only the latest of the builds within one turn reaches find-in-view.
    afterTurn([this, scope = m_builtQuickSearchScope] {
        // Sent only if find-in-view is still visible and no later build or hide has replaced this
        // scope.
        if (m_services.quickSearch.isVisible() && m_reportedQuickSearchScope == scope &&
            m_builtQuickSearchScope == scope)
            m_services.quickSearch.updateNotepadBarScope(scope);
    });
}

void NotepadTaskBarReveal::handleQuickSearchChanged()
{
    const bool visible = m_services.quickSearch.isVisible();
    if (visible == m_lastQuickSearchVisible)
        return;
    m_lastQuickSearchVisible = visible;
    // On hiding, the pending match and the reported scope clear, so the scope is sent afresh when
    // find-in-view shows again.
    if (!visible) {
        m_pendingMatchKey.reset();
        m_reportedQuickSearchScope.reset();
        m_services.quickSearch.clearNotepadBarScope();
        return;
    }
    // On showing, a rebuild makes barBuilt report the current scope.
    m_bars.rebuild();
}

} // namespace vellora

#include "moc_notepad_task_bar_reveal.cpp"
