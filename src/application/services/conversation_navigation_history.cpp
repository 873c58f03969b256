/*
 * Keeps a browser-like back and forward list of selected task ids, with a current position.
 * registerSelection either steps onto an adjacent matching entry or drops every entry after the
 * position and appends the new one. neighbour looks to one side of the position and prunes entries
 * the caller's predicate rejects.
 */
#include "application/services/conversation_navigation_history.h"

namespace vellora {

void ConversationNavigationHistory::registerSelection(const QString& conversationId)
{
    // Empty ids are ignored, so the list never holds one.
    if (conversationId.isEmpty())
        return;
    // Out-of-range positions, including -1 on an empty list, read as an empty string, which never
    // equals a non-empty id.
    const auto entryAt = [this](int position) {
        return position >= 0 && position < m_entries.size() ? m_entries.at(position) : QString();
    };
    if (entryAt(m_index) == conversationId)
        return;
    if (entryAt(m_index - 1) == conversationId) {
        --m_index;
        return;
    }
    if (entryAt(m_index + 1) == conversationId) {
        ++m_index;
        return;
    }
    // A new selection discards the forward entries: [a,b,c] at b, then selecting d, gives [a,b,d]
    // at index 2.
    m_entries.erase(m_entries.begin() + (m_index + 1), m_entries.end());
    m_entries.append(conversationId);
    m_index = static_cast<int>(m_entries.size()) - 1;
}

std::optional<QString>
ConversationNavigationHistory::neighbour(int step,
                                         const std::function<bool(const QString&)>& exists)
{
    if (m_index < 0)
        return std::nullopt;
    int position = m_index + (step < 0 ? -1 : 1);
    while (position >= 0 && position < m_entries.size()) {
        if (exists(m_entries.at(position)))
            return m_entries.at(position);
        m_entries.removeAt(position);
        // Removing an entry after the position shifts the next one into the same slot, so the
        // position stays. Before the position, the index and the position both step back: [a,b,c]
        // at c with b gone gives [a,c] at index 1, then a is checked.
        if (position < m_index) {
            --m_index;
            --position;
        }
    }
    return std::nullopt;
}

void ConversationNavigationHistory::clear()
{
    m_entries.clear();
    m_index = -1;
}

} // namespace vellora
