#pragma once

#include "presentation/screens/workspace_sidebar/conversation_list_grouping_entries.h"
#include "presentation/screens/workspace_sidebar/sidebar_conversation_reveal.h"

#include <QObject>

#include <functional>
#include <optional>

namespace vellora {

class SidebarConversationListView;

// Where the sidebar's task list scrolls after a build: a task (or the DONE group) brought into
// view, or a saved offset put back once the list has entries. Each step runs after the frame in
// which the list was built, guarded by a generation that any newer reveal or restore advances.
class SidebarRevealScheduler final : public QObject
{
    Q_OBJECT

public:
    // What the scheduler asks of the sidebar it serves.
    struct Sidebar
    {
        std::function<const ConversationListEntries&()> entries{};
        // The task list is the body shown (not the empty-state message, results or nothing).
        std::function<bool()> isListShown{};
        // A task the list's stream has not brought yet (it reads on a worker).
        std::function<bool(const QString& conversationId)> isAwaited{};
        // Opens the groups that hide a request's target; false: nothing hides it.
        std::function<bool(const SidebarConversationRevealRequest& request)> expandHiddenTarget{};
        std::function<void()> rebuild{};
    };

    // `view` outlives the scheduler.
    SidebarRevealScheduler(SidebarConversationListView& view, Sidebar sidebar);
    ~SidebarRevealScheduler() override;

    const std::optional<SidebarConversationRevealRequest>& pendingReveal() const
    {
        return m_pendingReveal;
    }
    const std::optional<qreal>& pendingOffset() const { return m_pendingOffset; }

    // Replaces any pending reveal or restore with `request`.
    void setPendingReveal(const SidebarConversationRevealRequest& request);
    // See WorkspaceSidebar::restoreListOffset and WorkspaceSidebar::listOffset.
    void restoreListOffset(qreal offset);
    qreal listOffset() const;
    // The offset to write with the view state; kept for when the list is not shown.
    qreal captureListOffset();
    // Keeps `offset` to restore, unless another is pending already.
    void holdListOffset(qreal offset);
    // After each build of the body: the pending reveal or restore, after the frame.
    void bodyBuilt();

private:
    void dropPendingReveal(const SidebarConversationRevealRequest& request);
    void afterFrame(bool& scheduled, std::function<void()> step);
    void resolvePendingRevealVisibility();
    void schedulePendingReveal();
    void revealPendingTarget();
    void scheduleOffsetRestore();
    void restorePendingOffset();

    SidebarConversationListView& m_view;
    Sidebar m_sidebar;
    std::optional<SidebarConversationRevealRequest> m_pendingReveal;
    std::optional<qreal> m_pendingOffset;
    bool m_revealScheduled = false;
    bool m_visibilityScheduled = false;
    bool m_offsetRestoreScheduled = false;
    quint64 m_generation = 0;
    qreal m_lastKnownOffset = 0;
};

} // namespace vellora
