/*
 * Reads and writes the board's view state through a `PreferenceStore`. `read` prefers the JSON
 * text under `storageKey` and falls back to a state built from the two older mode keys; `write`
 * stores only the JSON text.
 */
#include "presentation/kanban/conversation_kanban_view_preferences_store.h"

#include "infrastructure/preferences/preference_store.h"

#include <stdexcept>

namespace vellora {

SharedPreferencesConversationKanbanViewPreferencesStore::
    SharedPreferencesConversationKanbanViewPreferencesStore(PreferenceStore& preferences)
    : m_preferences(preferences)
{}

ConversationKanbanViewState SharedPreferencesConversationKanbanViewPreferencesStore::read()
{
    // A missing older key gives an empty name, which maps to status grouping and recent-activity
    // order.
    const ConversationKanbanViewState fallback(ConversationKanbanViewState::Fields{
        .groupingMode = groupingModeFromStorageName(
            m_preferences.string(legacyGroupingKey).value_or(QString())),
        .orderMode =
            orderModeFromStorageName(m_preferences.string(legacySortKey).value_or(QString())),
    });
    const std::optional<QString> text = m_preferences.string(storageKey);
    if (!text || text->isEmpty())
        return fallback;
    // Text that is present but not a readable JSON object also falls back to the modes from the
    // older keys.
    return ConversationKanbanViewState::fromJsonText(*text).value_or(fallback);
}

void SharedPreferencesConversationKanbanViewPreferencesStore::write(
    const ConversationKanbanViewState& state)
{
    if (!m_preferences.setString(storageKey, state.toJsonText()))
        throw std::runtime_error("Could not save the kanban board layout.");
}

} // namespace vellora
