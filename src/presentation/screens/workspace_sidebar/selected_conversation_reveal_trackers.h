#pragma once

#include "domain/models/conversation_list_order_record.h"
#include "domain/models/conversation_reveal_signal.h"
#include "presentation/screens/workspace_sidebar/sidebar_conversation_reveal.h"

#include <QString>

#include <optional>

namespace vellora {

// Follows the selected task's status from one list build to the next: a change to a status
// that stays in the active part of the list asks to bring the task back into view.
class SelectedConversationStatusRevealTracker
{
public:
    struct Snapshot
    {
        QString conversationId;
        QString status;
        bool operator==(const Snapshot&) const = default;
    };

    // `record` is the selected task's record among the listed ones, or none when it is not
    // listed. Forgets the task when there is no selection or record.
    std::optional<SidebarConversationRevealRequest>
    update(const ConversationListOrderRecord* record,
           const std::optional<QString>& selectedConversationId);
    void forget() { m_last.reset(); }
    const std::optional<Snapshot>& last() const { return m_last; }

private:
    std::optional<Snapshot> m_last;
};

// Follows the selected task when an autosave bumps its last activity and moves it in the list.
// Each signal of the editor is handled once, as soon as the record shows the bump.
class SelectedConversationAutosaveRevealTracker
{
public:
    struct Snapshot
    {
        QString conversationId;
        qint64 lastActivityAt = 0;
        int listIndex = 0;
        bool operator==(const Snapshot&) const = default;
    };

    // `listIndex` is the selected task's position in the ordered records.
    std::optional<SidebarConversationRevealRequest>
    update(const std::optional<ConversationRevealSignal>& signal,
           const ConversationListOrderRecord* record,
           const std::optional<QString>& selectedConversationId, std::optional<int> listIndex);
    // Forgets the task; the last handled signal stays handled.
    void forget() { m_last.reset(); }
    const std::optional<Snapshot>& last() const { return m_last; }
    std::optional<qint64> lastHandledSequence() const { return m_lastHandledSequence; }

private:
    std::optional<Snapshot> m_last;
    std::optional<qint64> m_lastHandledSequence;
};

} // namespace vellora
