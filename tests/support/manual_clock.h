#pragma once

#include "core/utils/clock.h"

#include <QPointer>

#include <map>
#include <memory>

namespace vellora::test {

// A clock that stands still until the test moves it. Timers created by it fire, in due order,
// while `advance` passes their due time, so a debounce is tested without sleeping.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(qint64 startMs = 1'700'000'000'000);
    ~ManualClock() override;

    qint64 nowMs() const override { return m_nowMs; }
    std::unique_ptr<ClockTimer> createTimer(QObject* context,
                                            std::function<void()> onTimeout) override;

    // Moves time forward by `ms`, firing every timer that falls due on the way (a timer restarted
    // by a callback fires again if its new due time is still within the step).
    void advance(qint64 ms);
    // Sets the time without firing timers (for stored-time tests that move backwards).
    void setNowMs(qint64 ms) { m_nowMs = ms; }

    // Number of running timers, for tests that check nothing is left scheduled.
    int activeTimerCount() const;
    // Timers fired so far, for tests that check nothing keeps waking up.
    quint64 firedTimerCount() const { return m_firedCount; }

private:
    class Timer;
    friend class Timer;

    // Running timers with their due time and start order (ties fire in start order).
    std::map<const Timer*, std::pair<qint64, quint64>> m_dueTimes;
    qint64 m_nowMs;
    quint64 m_sequence = 0;
    quint64 m_firedCount = 0;
};

} // namespace vellora::test
