/*
 * Counts subscriptions and runs one clock timer while any exist; each timeout starts the timer
 * again for another interval and emits ticked, so the beat repeats until the last unsubscribe
 * stops it.
 */
#include "presentation/screens/workspace_sidebar/conversation_tile_ticker.h"

#include "core/utils/clock.h"

namespace vellora {

ConversationTileTicker::ConversationTileTicker(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_timer(clock.createTimer(this, [this] { onTimeout(); }))
{}

ConversationTileTicker::~ConversationTileTicker() = default;

void ConversationTileTicker::subscribe()
{
    if (m_subscribers++ == 0)
        m_timer->start(intervalMs);
}

void ConversationTileTicker::unsubscribe()
{
    // The guard keeps an extra unsubscribe from driving the count below zero or stopping a timer
    // that other tiles still hold.
    if (m_subscribers > 0 && --m_subscribers == 0)
        m_timer->stop();
}

bool ConversationTileTicker::isRunning() const
{
    return m_timer->isActive();
}

void ConversationTileTicker::onTimeout()
{
    m_timer->start(intervalMs);
    emit ticked();
}

} // namespace vellora

#include "moc_conversation_tile_ticker.cpp"
