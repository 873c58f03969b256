/*
 * Implements the manual clock's timers and the stepping that fires them. A timer keeps no due time
 * of its own: start and stop write and erase its entry in the clock's m_dueTimes, so isActive is
 * just membership there. advance repeatedly takes the earliest entry due within the target, moves
 * the time to it, removes it and fires it. A callback therefore sees the time it fell due and may
 * restart its timer.
 */
#include "manual_clock.h"

#include <QObject>

#include <limits>

namespace vellora::test {

class ManualClock::Timer final : public ClockTimer
{
public:
    Timer(ManualClock& clock, QObject* context, std::function<void()> onTimeout)
        : m_clock(&clock)
        , m_context(context)
        , m_onTimeout(std::move(onTimeout))
    {}
    ~Timer() override { stop(); }

    void start(qint64 intervalMs) override
    {
        // A detached timer, whose clock is gone, ignores start and stop.
        if (m_clock)
            m_clock->m_dueTimes[this] = {m_clock->m_nowMs + qMax<qint64>(0, intervalMs),
                                         ++m_clock->m_sequence};
    }
    void stop() override
    {
        if (m_clock)
            m_clock->m_dueTimes.erase(this);
    }
    bool isActive() const override { return m_clock && m_clock->m_dueTimes.contains(this); }

    void fire()
    {
        // A callback whose context object has been destroyed is skipped.
        if (m_context)
            m_onTimeout();
    }
    void detach() { m_clock = nullptr; }

private:
    ManualClock* m_clock;
    QPointer<QObject> m_context;
    std::function<void()> m_onTimeout;
};

ManualClock::ManualClock(qint64 startMs)
    : m_nowMs(startMs)
{}

ManualClock::~ManualClock()
{
    for (auto& [timer, due] : m_dueTimes)
        const_cast<Timer*>(timer)->detach();
}

std::unique_ptr<ClockTimer> ManualClock::createTimer(QObject* context,
                                                     std::function<void()> onTimeout)
{
    return std::make_unique<Timer>(*this, context, std::move(onTimeout));
}

void ManualClock::advance(qint64 ms)
{
    const qint64 target = m_nowMs + ms;
    for (;;) {
        const Timer* next = nullptr;
        std::pair<qint64, quint64> nextDue{std::numeric_limits<qint64>::max(), 0};
        for (const auto& [timer, due] : m_dueTimes) {
            // Pairs compare due time first, then start sequence, so two timers due at the same
            // millisecond fire in the order they were started.
            if (due.first <= target && due < nextDue) {
                next = timer;
                nextDue = due;
            }
        }
        if (!next)
            break;
        m_nowMs = qMax(m_nowMs, nextDue.first);
        m_dueTimes.erase(next);
        ++m_firedCount;
        const_cast<Timer*>(next)->fire();
    }
    m_nowMs = target;
}

int ManualClock::activeTimerCount() const
{
    return int(m_dueTimes.size());
}

} // namespace vellora::test
