#pragma once

#include "presentation/kanban/conversation_kanban_view_state.h"

namespace vellora {

class PreferenceStore;

// Where the board's layout is kept. Preference reads and writes are quick and local, so both
// calls are synchronous.
class ConversationKanbanViewPreferencesStore
{
public:
    virtual ~ConversationKanbanViewPreferencesStore() = default;

    // Never fails on what is stored: anything unreadable gives the defaults.
    virtual ConversationKanbanViewState read() = 0;
    // Throws std::runtime_error when the state could not be saved.
    virtual void write(const ConversationKanbanViewState& state) = 0;
};

// The state as one JSON text under "workspace.kanbanViewState" (the same key in every build).
// Older versions kept only the two modes under their own keys; those are read when the text is
// missing or unreadable, and never written.
class SharedPreferencesConversationKanbanViewPreferencesStore final
    : public ConversationKanbanViewPreferencesStore
{
public:
    explicit SharedPreferencesConversationKanbanViewPreferencesStore(PreferenceStore& preferences);

    static inline const QString storageKey = QStringLiteral("workspace.kanbanViewState");
    static inline const QString legacyGroupingKey = QStringLiteral("workspace.kanbanGrouping");
    static inline const QString legacySortKey = QStringLiteral("workspace.kanbanSort");

    ConversationKanbanViewState read() override;
    void write(const ConversationKanbanViewState& state) override;

private:
    PreferenceStore& m_preferences;
};

} // namespace vellora
