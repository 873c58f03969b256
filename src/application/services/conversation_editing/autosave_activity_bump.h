#pragma once

#include "domain/models/conversation_reveal_signal.h"

#include <QString>

#include <optional>

namespace vellora {

// The preference that the first save after a task is selected raises the task's activity time,
// so the task moves up its list and the views scroll it into view. Later saves in the same
// selection leave the activity alone.
class AutosaveActivityBump
{
public:
    bool isEnabled() const { return m_enabled; }
    // Switching it on arms it for the selected task.
    void setEnabled(bool enabled, const std::optional<QString>& selectedConversationId);
    // A new selection: armed for that task while enabled.
    void rearm(const QString& conversationId);
    void disarm() { m_armedConversationId.reset(); }

    // The bump for a save of `conversationId` at `at`, once per selection: the reveal request
    // with the next sequence number and the activity time at + 1. None when not armed for it.
    std::optional<ConversationRevealSignal> take(const QString& conversationId, qint64 at);

private:
    bool m_enabled = false;
    std::optional<QString> m_armedConversationId;
    qint64 m_sequence = 0;
};

} // namespace vellora
