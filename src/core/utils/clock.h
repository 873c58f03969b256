#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace vellora {

// A restartable single-shot timer created by a Clock. The callback runs on the thread of the
// timer's context object; destroying the timer cancels it.
class ClockTimer
{
public:
    virtual ~ClockTimer() = default;

    // (Re)starts the countdown; a running countdown is replaced.
    virtual void start(qint64 intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// The one source of the current time and of debounce, retry and periodic timers. Services take
// it by reference at construction so that tests can move time without sleeping.
class Clock
{
public:
    virtual ~Clock() = default;

    // Milliseconds since the Unix epoch (UTC), rounded down.
    virtual qint64 nowMs() const = 0;

    // A stopped timer whose expiry calls `onTimeout` on `context`'s thread.
    virtual std::unique_ptr<ClockTimer> createTimer(QObject* context,
                                                    std::function<void()> onTimeout) = 0;
};

// The wall clock and QTimer-backed timers: what the program runs on. A QTimer counts in `int`
// milliseconds (about 24.8 days), so a longer delay is waited out in steps of at most
// `longestStep`, each re-armed for what remains until the due time.
class SystemClock final : public Clock
{
public:
    static constexpr std::chrono::milliseconds defaultLongestStep = std::chrono::hours(24);

    explicit SystemClock(std::chrono::milliseconds longestStep = defaultLongestStep);

    qint64 nowMs() const override;
    std::unique_ptr<ClockTimer> createTimer(QObject* context,
                                            std::function<void()> onTimeout) override;

private:
    std::chrono::milliseconds m_longestStep;
};

} // namespace vellora
