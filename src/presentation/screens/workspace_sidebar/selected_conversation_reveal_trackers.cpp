#include "presentation/screens/workspace_sidebar/selected_conversation_reveal_trackers.h"

#include "core/dialog_status.h"

#include <utility>

namespace vellora {

std::optional<SidebarConversationRevealRequest> SelectedConversationStatusRevealTracker::update(
    const ConversationListOrderRecord* record, const std::optional<QString>& selectedConversationId)
{
    if (!record || !selectedConversationId) {
        m_last.reset();
        return std::nullopt;
    }
    const std::optional<Snapshot> previous =
        std::exchange(m_last, Snapshot{*selectedConversationId, record->status});
    // A task that just went DONE or REJECTED leaves the active part of the list: following it
    // there would pull the list away from the work in progress.
    if (previous && previous->conversationId == m_last->conversationId &&
        previous->status != m_last->status && m_last->status != DialogStatus::done &&
        m_last->status != DialogStatus::rejected)
        return SidebarConversationRevealRequest::creation(m_last->conversationId);
    return std::nullopt;
}

std::optional<SidebarConversationRevealRequest> SelectedConversationAutosaveRevealTracker::update(
    const std::optional<ConversationRevealSignal>& signal,
    const ConversationListOrderRecord* record, const std::optional<QString>& selectedConversationId,
    std::optional<int> listIndex)
{
    if (!record || !selectedConversationId || !listIndex) {
        m_last.reset();
        return std::nullopt;
    }
    const std::optional<Snapshot> previous = std::exchange(
        m_last, Snapshot{*selectedConversationId, record->lastActivityAt, *listIndex});
    // The signal may arrive before the list shows the bump; it is consumed on the first build
    // that does, whether or not the task moved.
    if (!signal || signal->conversationId != *selectedConversationId ||
        signal->sequence == m_lastHandledSequence || record->lastActivityAt < signal->activityAt)
        return std::nullopt;
    m_lastHandledSequence = signal->sequence;
    if (previous && previous->conversationId == m_last->conversationId &&
        previous->lastActivityAt != m_last->lastActivityAt &&
        previous->listIndex != m_last->listIndex)
        return SidebarConversationRevealRequest::activityBump(m_last->conversationId);
    return std::nullopt;
}

} // namespace vellora
