#pragma once

#include "presentation/kanban/conversation_kanban_view_state.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace vellora {

class Clock;
class ClockTimer;
class ConversationKanbanViewPreferencesStore;

// Holds the board's current layout and saves it 180 ms after the last change, so a burst of
// scroll changes costs one write. The workspace screen passes `viewState()` to the board and
// every state the board reports to `update`; it notifies nobody.
class ConversationKanbanViewStateController final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds saveDelay{180};

    ConversationKanbanViewStateController(ConversationKanbanViewPreferencesStore& store,
                                          Clock& clock, QObject* parent = nullptr);
    ~ConversationKanbanViewStateController() override;

    const ConversationKanbanViewState& viewState() const { return m_state; }

    // False, and nothing is scheduled, for a state equal to the current one. Otherwise it becomes
    // current, this run counts as changed, and a save of whatever is current is due 180 ms later.
    bool update(const ConversationKanbanViewState& state);
    // Takes the stored state unless this run changed the state already or it equals the current
    // one; whether it took it. Throws what the store's read throws.
    bool restore();
    // Cancels a pending save and writes the current state now, even when nothing changed. Throws
    // what the store's write throws.
    void flush();
    // Cancels a pending save; nothing is written.
    void dispose();

private:
    void saveAfterDelay();

    ConversationKanbanViewPreferencesStore& m_store;
    ConversationKanbanViewState m_state;
    std::unique_ptr<ClockTimer> m_saveTimer;
    bool m_changedLocally = false;
};

} // namespace vellora
