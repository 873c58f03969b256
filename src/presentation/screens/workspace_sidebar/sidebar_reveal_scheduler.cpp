/*
 * Scrolls the sidebar's task list after each build of the body, either to bring a pending reveal
 * target into view or to put back a saved offset. bodyBuilt queues up to three steps through
 * afterFrame. Each step runs on a later turn of the event loop and is skipped if setPendingReveal
 * or restoreListOffset has advanced the generation since it was queued. A reveal that lands
 * becomes a pending offset, so the builds that follow keep the list where the reveal left it. The
 * three scheduled flags allow at most one queued step of each kind.
 */
#include "presentation/screens/workspace_sidebar/sidebar_reveal_scheduler.h"

#include "presentation/screens/workspace_sidebar/sidebar_conversation_list_view.h"
#include "presentation/widgets/exact_extent_list_view.h"

#include <algorithm>
#include <cmath>

namespace vellora {

namespace {

// Half a pixel either way counts as being there already.
constexpr qreal offsetSlack = 0.5;

} // namespace

SidebarRevealScheduler::SidebarRevealScheduler(SidebarConversationListView& view, Sidebar sidebar)
    : m_view(view)
    , m_sidebar(std::move(sidebar))
{
    // Every scroll is recorded, so that listOffset still has the last position after the list is
    // hidden.
    connect(&m_view.list(), &ExactExtentListView::scrollOffsetChanged, this,
            [this](qreal offset) { m_lastKnownOffset = offset; });
}

SidebarRevealScheduler::~SidebarRevealScheduler() = default;

void SidebarRevealScheduler::setPendingReveal(const SidebarConversationRevealRequest& request)
{
    ++m_generation;
    m_pendingOffset.reset();
    m_pendingReveal = request;
}

void SidebarRevealScheduler::dropPendingReveal(const SidebarConversationRevealRequest& request)
{
    if (m_pendingReveal == request)
        m_pendingReveal.reset();
}

void SidebarRevealScheduler::restoreListOffset(qreal offset)
{
    ++m_generation;
    m_pendingReveal.reset();
    // A zero or negative offset holds nothing to restore: restoreListOffset(0) only records 0 as
    // the last known offset and cancels any pending reveal.
    m_pendingOffset = offset > 0 ? std::optional<qreal>(offset) : std::nullopt;
    m_lastKnownOffset = offset;
    scheduleOffsetRestore();
}

qreal SidebarRevealScheduler::listOffset() const
{
    // An offset that is held but not yet applied is reported in place of wherever the list
    // currently sits.
    if (m_pendingOffset)
        return *m_pendingOffset;
    return m_sidebar.isListShown() ? m_view.list().scrollOffset() : m_lastKnownOffset;
}

qreal SidebarRevealScheduler::captureListOffset()
{
    m_lastKnownOffset = listOffset();
    return m_lastKnownOffset;
}

void SidebarRevealScheduler::holdListOffset(qreal offset)
{
    // The first held offset wins: hold(120) followed by hold(40) restores 120.
    if (!m_pendingOffset)
        m_pendingOffset = offset;
}

void SidebarRevealScheduler::bodyBuilt()
{
    resolvePendingRevealVisibility();
    schedulePendingReveal();
    scheduleOffsetRestore();
}

void SidebarRevealScheduler::afterFrame(bool& scheduled, std::function<void()> step)
{
    scheduled = true;
    const quint64 generation = m_generation;
    // Queued behind the layout the build asked for, so the rows have their places.
    QMetaObject::invokeMethod(
        this,
        [this, &scheduled, generation, step = std::move(step)] {
            scheduled = false;
            if (generation == m_generation)
                step();
        },
        Qt::QueuedConnection);
}

void SidebarRevealScheduler::resolvePendingRevealVisibility()
{
    // Runs only when a reveal is pending, its target is missing from the current entries, and no
    // check of this kind is already queued.
    if (!m_pendingReveal || m_pendingReveal->isPresentIn(m_sidebar.entries()) ||
        m_visibilityScheduled)
        return;
    afterFrame(m_visibilityScheduled, [this, request = *m_pendingReveal] {
        if (m_pendingReveal != request)
            return;
        // A task made a moment ago may not have arrived yet: its reveal waits for the build
        // that brings it.
        const auto* tile = std::get_if<SidebarConversationTileRevealTarget>(&request.target);
        if (tile && m_sidebar.isAwaited(tile->conversationId))
            return;
        // If no group hides the target, the request is dropped. The rebuild runs in either case,
        // so that groups just opened appear.
        if (!m_sidebar.expandHiddenTarget(request))
            dropPendingReveal(request);
        m_sidebar.rebuild();
    });
}

void SidebarRevealScheduler::schedulePendingReveal()
{
    if (m_revealScheduled || !m_pendingReveal)
        return;
    afterFrame(m_revealScheduled, [this] { revealPendingTarget(); });
}

void SidebarRevealScheduler::revealPendingTarget()
{
    if (!m_pendingReveal || !m_sidebar.isListShown())
        return;
    const SidebarConversationRevealRequest request = *m_pendingReveal;
    // Not listed yet: the request waits for the next build.
    const std::optional<int> entryIndex = request.entryIndexIn(m_sidebar.entries());
    if (!entryIndex)
        return;
    ExactExtentListView& list = m_view.list();
    const qreal top = m_view.entryTop(*entryIndex);
    const qreal extent = m_view.entryExtent(*entryIndex);
    const qreal viewport = list.viewport()->height();
    // With skipWhenVisible set, a target already in view ends the request without any scroll.
    if (request.skipWhenVisible &&
        isSidebarConversationRevealTargetVisible(top, extent, viewport, list.scrollOffset(),
                                                 list.maxScrollOffset())) {
        dropPendingReveal(request);
        return;
    }
    list.jumpTo(sidebarConversationRevealOffset(top, extent, viewport, request.alignment,
                                                list.maxScrollOffset()));
    // The list stays there through the builds that follow.
    dropPendingReveal(request);
    // The offset reached after the jump, which may be clamped, is held so that
    // restorePendingOffset brings it back after later builds.
    m_pendingOffset = list.scrollOffset();
    scheduleOffsetRestore();
}

void SidebarRevealScheduler::scheduleOffsetRestore()
{
    if (m_offsetRestoreScheduled || !m_pendingOffset)
        return;
    afterFrame(m_offsetRestoreScheduled, [this] { restorePendingOffset(); });
}

void SidebarRevealScheduler::restorePendingOffset()
{
    if (!m_pendingOffset)
        return;
    // An empty (or not yet answered) list waits: the next build with entries restores.
    if (m_sidebar.entries().isEmpty() || !m_sidebar.isListShown())
        return;
    ExactExtentListView& list = m_view.list();
    // Clamping keeps the target reachable: a pending 900 with a maximum of 600 goes to 600, and a
    // list already sitting at 600.3 is left alone because of the slack.
    const qreal target = std::clamp(*m_pendingOffset, qreal(0), list.maxScrollOffset());
    if (std::abs(list.scrollOffset() - target) > offsetSlack)
        list.jumpTo(target);
    m_pendingOffset.reset();
}

} // namespace vellora

#include "moc_sidebar_reveal_scheduler.cpp"
