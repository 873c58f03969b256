/*
 * Runs the reveal and the offset-restore jobs as single deferred steps against an abstract scroll
 * position. onBuild records whether content has loaded and, unless the composer is expanded,
 * schedules a step for each job with pending work. The scheduled flags keep at most one step of
 * each kind queued. Each step re-checks its pending value when it runs, because a reveal can be
 * dropped or replaced, or an offset cleared, in the meantime.
 */
#include "presentation/screens/workspace_pane/dialog_timeline_scroll_jobs.h"

#include <algorithm>
#include <cmath>

namespace vellora {

namespace {

// A difference under half a pixel counts as already in place, so rounding never causes a jump.
constexpr qreal tolerance = 0.5;

} // namespace

DialogTimelineScrollJobs::DialogTimelineScrollJobs(AfterFrame afterFrame)
    : m_afterFrame(std::move(afterFrame))
{}

void DialogTimelineScrollJobs::requestReveal(const QString& dialogId)
{
    m_pendingOffset.reset();
    m_pendingReveal = dialogId;
}

void DialogTimelineScrollJobs::keepRevealOnlyFor(const std::optional<QString>& dialogId)
{
    if (m_pendingReveal != dialogId)
        m_pendingReveal.reset();
}

void DialogTimelineScrollJobs::setPendingOffset(std::optional<qreal> offset)
{
    m_pendingOffset = offset;
}

void DialogTimelineScrollJobs::onBuild(const BuildState& state)
{
    m_contentLoaded = state.contentLoaded;
    if (state.composerExpanded)
        return;
    if (m_pendingReveal && state.hasPrompt && state.hasPrompt(*m_pendingReveal))
        scheduleReveal();
    if (state.hasEntries)
        scheduleOffsetRestore();
}

void DialogTimelineScrollJobs::scheduleReveal()
{
    if (m_revealScheduled || !m_pendingReveal)
        return;
    m_revealScheduled = true;
    // The captured id makes a step queued for an earlier reveal do nothing once another reveal is
    // requested.
    m_afterFrame([this, dialogId = *m_pendingReveal] { runRevealStep(dialogId); });
}

void DialogTimelineScrollJobs::runRevealStep(const QString& dialogId)
{
    m_revealScheduled = false;
    if (m_pendingReveal != dialogId || !m_scrollable || !m_scrollable->hasScrollPosition())
        return;
    if (std::abs(m_scrollable->scrollOffset() - m_scrollable->maxScrollOffset()) > tolerance)
        m_scrollable->jumpTo(m_scrollable->maxScrollOffset());
    // Checked again after jumpTo, in case the pending reveal changed during it.
    if (m_pendingReveal != dialogId)
        return;
    // The list grew after the jump: follow the end once more.
    if (std::abs(m_scrollable->maxScrollOffset() - m_scrollable->scrollOffset()) > tolerance) {
        scheduleReveal();
        return;
    }
    m_pendingReveal.reset();
    if (onRevealFinished)
        onRevealFinished();
}

void DialogTimelineScrollJobs::scheduleOffsetRestore()
{
    if (m_offsetRestoreScheduled || !m_pendingOffset)
        return;
    m_offsetRestoreScheduled = true;
    m_afterFrame([this] { runOffsetRestoreStep(); });
}

void DialogTimelineScrollJobs::runOffsetRestoreStep()
{
    m_offsetRestoreScheduled = false;
    if (!m_pendingOffset || !m_scrollable || !m_scrollable->hasScrollPosition())
        return;
    const qreal pending = *m_pendingOffset;
    const qreal max = m_scrollable->maxScrollOffset();
    // Until the task's prompts are in, a far offset may still become reachable.
    if (!m_contentLoaded && pending > max + tolerance)
        return;
    // With a max of 300, a pending 500 lands at 300 and a pending −5 at 0. A negative max counts
    // as 0.
    const qreal target = std::clamp(pending, 0.0, std::max(max, 0.0));
    if (std::abs(m_scrollable->scrollOffset() - target) > tolerance)
        m_scrollable->jumpTo(target);
    // The offset is cleared only if no new one was set during the jump; a newer offset stays
    // pending.
    if (m_pendingOffset == pending)
        m_pendingOffset.reset();
}

} // namespace vellora
