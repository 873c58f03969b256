#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace vellora {

class Clock;
class ClockTimer;

// The whole seconds left until `availableAtMs`, rounded up (1 ms left is 1 s); none when there is
// no such time or it has come.
std::optional<int> cooldownRemainingSeconds(std::optional<qint64> availableAtMs, qint64 nowMs);
// Minutes, ":" and two-digit seconds: 125 s reads "2:05".
QString formatCooldown(int seconds);

// The wait before another code may be asked for. It reads the clock once per new end time and
// then counts down by one second per tick of a one-second timer, so the shown value never jumps
// backwards when the clock is set. `changed` is called after every tick.
class ResendCooldown
{
public:
    ResendCooldown(Clock& clock, QObject* context, std::function<void()> changed);
    ~ResendCooldown();

    // The host's end time. The same time again keeps the running countdown; another one starts
    // it anew from the clock.
    void setAvailableAt(std::optional<qint64> availableAtMs);

    std::optional<int> remainingSeconds() const { return m_remaining; }
    bool isRunning() const { return m_remaining.has_value(); }
    // `prefix` and the remaining time while it runs, else `idleLabel`.
    QString label(const QString& idleLabel, const QString& prefix) const;

private:
    void restart();
    void tick();

    Clock& m_clock;
    std::function<void()> m_changed;
    std::unique_ptr<ClockTimer> m_timer;
    std::optional<qint64> m_availableAtMs;
    std::optional<int> m_remaining;
};

} // namespace vellora
