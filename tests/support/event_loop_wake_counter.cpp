/*
 * Counts, through an event filter on the application object, the events that wake the UI event
 * loop, keyed by event type and receiver, and uses that count to measure one quiet second under a
 * ManualClock. The counter sees events only between its construction and its destruction, so
 * watchQuietSecond lets the loop settle before creating it.
 */
#include "event_loop_wake_counter.h"

#include "future_wait.h"
#include "manual_clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaEnum>

namespace vellora::test {

namespace {

bool wakesTheLoop(QEvent::Type type)
{
    switch (type) {
    case QEvent::LayoutRequest:
    case QEvent::UpdateRequest:
    case QEvent::Paint:
    case QEvent::MetaCall:
    case QEvent::Timer:
        return true;
    default:
        return false;
    }
}

} // namespace

EventLoopWakeCounter::EventLoopWakeCounter()
{
    QCoreApplication::instance()->installEventFilter(this);
}

EventLoopWakeCounter::~EventLoopWakeCounter()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

int EventLoopWakeCounter::total() const
{
    int total = 0;
    for (const auto& [what, count] : m_counts)
        total += count;
    return total;
}

QString EventLoopWakeCounter::summary() const
{
    QString lines;
    for (const auto& [what, count] : m_counts)
        lines += what + u" x" + QString::number(count) + u'\n';
    return lines;
}

bool EventLoopWakeCounter::eventFilter(QObject* watched, QEvent* event)
{
    if (wakesTheLoop(event->type())) {
        const QString type =
            QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type()));
        const QString name = watched->objectName();
        // A key reads as the event type, the receiver's class and, when one is set, its quoted
        // object name, for example Timer to QTimer "poll"; each arrival adds one to its key.
        ++m_counts[type + u" to " + QString::fromLatin1(watched->metaObject()->className()) +
                   (name.isEmpty() ? QString() : u" \"" + name + u'"')];
    }
    // The base filter lets every event through, so counting never stops one.
    return QObject::eventFilter(watched, event);
}

QuietSecond watchQuietSecond(ManualClock& clock)
{
    for (int second = 0; second < 60; ++second) {
        clock.advance(1'000);
        drainEvents();
    }
    const quint64 firedBefore = clock.firedTimerCount();
    // Created only after the settling minute, so nothing that minute caused is counted; its filter
    // goes when it is destroyed at the return.
    EventLoopWakeCounter counter;
    constexpr int frameMs = 16;
    for (int elapsed = 0; elapsed < 1'000; elapsed += frameMs) {
        clock.advance(frameMs);
        drainEvents();
    }
    return {counter.total(), clock.firedTimerCount() - firedBefore, counter.summary()};
}

} // namespace vellora::test
