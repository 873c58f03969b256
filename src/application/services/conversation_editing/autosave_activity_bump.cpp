/*
 * Arms one conversation at a time and hands out a single reveal signal per arming, while enabled.
 */
#include "application/services/conversation_editing/autosave_activity_bump.h"

namespace vellora {

void AutosaveActivityBump::setEnabled(bool enabled,
                                      const std::optional<QString>& selectedConversationId)
{
    // Setting the same state again keeps the current arming.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    m_armedConversationId = enabled ? selectedConversationId : std::nullopt;
}

void AutosaveActivityBump::rearm(const QString& conversationId)
{
    m_armedConversationId = m_enabled ? std::optional<QString>(conversationId) : std::nullopt;
}

std::optional<ConversationRevealSignal> AutosaveActivityBump::take(const QString& conversationId,
                                                                   qint64 at)
{
    // Taking disarms, so a second save in the same selection gets nothing. Sequence numbers rise
    // 1, 2, 3 across takes, and `at` 1000 yields an activity time of 1001.
    if (!m_enabled || m_armedConversationId != conversationId)
        return std::nullopt;
    m_armedConversationId.reset();
    return ConversationRevealSignal{++m_sequence, conversationId,
                                    ConversationRevealReason::autosaveActivityBump, at + 1};
}

} // namespace vellora
