/*
 * Keeps the board's layout in memory and writes it to the preferences store on a timer that each
 * accepted change starts again, so a burst of changes ends in one write of the latest state. Only
 * `update` marks the run changed, and after that `restore` never replaces the state. The timed
 * write logs store errors and swallows them; `flush` lets them escape to its caller.
 */
#include "presentation/kanban/conversation_kanban_view_state_controller.h"

#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "presentation/kanban/conversation_kanban_view_preferences_store.h"

namespace vellora {

ConversationKanbanViewStateController::ConversationKanbanViewStateController(
    ConversationKanbanViewPreferencesStore& store, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_saveTimer(clock.createTimer(this, [this] { saveAfterDelay(); }))
{}

ConversationKanbanViewStateController::~ConversationKanbanViewStateController() = default;

bool ConversationKanbanViewStateController::update(const ConversationKanbanViewState& state)
{
    if (state == m_state)
        return false;
    // Stays true for the controller's life, so once this run changes anything, every later restore
    // returns false.
    m_changedLocally = true;
    m_state = state;
    m_saveTimer->start(saveDelay.count());
    return true;
}

bool ConversationKanbanViewStateController::restore()
{
    ConversationKanbanViewState stored = m_store.read();
    if (m_changedLocally || stored == m_state)
        return false;
    m_state = std::move(stored);
    return true;
}

void ConversationKanbanViewStateController::flush()
{
    m_saveTimer->stop();
    m_store.write(m_state);
}

void ConversationKanbanViewStateController::dispose()
{
    m_saveTimer->stop();
}

void ConversationKanbanViewStateController::saveAfterDelay()
{
    // Nobody waits on the timed save; the state stays current and goes out with the next one.
    try {
        m_store.write(m_state);
    } catch (const std::exception& error) {
        AppLogger::instance().warning(QStringLiteral("kanban board layout not saved"),
                                      LogCategory::storage, {}, LogValue(error));
    }
}

} // namespace vellora

#include "moc_conversation_kanban_view_state_controller.cpp"
