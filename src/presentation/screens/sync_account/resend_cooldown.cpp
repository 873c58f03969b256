/*
 * Computes the resend wait and counts it down. The clock is read only in restart(), when a new end
 * time arrives. Each one-second tick then lowers the count by one until the wait ends and notifies
 * the owner.
 */
#include "presentation/screens/sync_account/resend_cooldown.h"

#include "core/utils/clock.h"

namespace vellora {

namespace {

constexpr qint64 tickMs = 1000;

} // namespace

std::optional<int> cooldownRemainingSeconds(std::optional<qint64> availableAtMs, qint64 nowMs)
{
    if (!availableAtMs)
        return std::nullopt;
    const qint64 left = *availableAtMs - nowMs;
    if (left <= 0)
        return std::nullopt;
    // Rounds up: 1001 ms left gives (1001 + 999) / 1000 = 2 s, and exactly 1000 ms gives 1 s.
    return static_cast<int>((left + tickMs - 1) / tickMs);
}

QString formatCooldown(int seconds)
{
    return QString::number(seconds / 60) + u':' +
           QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

ResendCooldown::ResendCooldown(Clock& clock, QObject* context, std::function<void()> changed)
    : m_clock(clock)
    , m_changed(std::move(changed))
    , m_timer(clock.createTimer(context, [this] { tick(); }))
{}

ResendCooldown::~ResendCooldown() = default;

void ResendCooldown::setAvailableAt(std::optional<qint64> availableAtMs)
{
    // Equal values, including two empty ones, change nothing and leave the running countdown
    // untouched.
    if (availableAtMs == m_availableAtMs)
        return;
    m_availableAtMs = availableAtMs;
    restart();
}

QString ResendCooldown::label(const QString& idleLabel, const QString& prefix) const
{
    return m_remaining ? prefix + formatCooldown(*m_remaining) : idleLabel;
}

void ResendCooldown::restart()
{
    // Stopping first keeps the old countdown from ticking on. restart() does not call m_changed,
    // so callers refresh on their own, as the forms do.
    m_timer->stop();
    m_remaining = cooldownRemainingSeconds(m_availableAtMs, m_clock.nowMs());
    if (m_remaining)
        m_timer->start(tickMs);
}

void ResendCooldown::tick()
{
    if (!m_remaining)
        return;
    if (*m_remaining > 1) {
        --*m_remaining;
        m_timer->start(tickMs);
    } else {
        // At 1 the tick ends the wait: the count is cleared rather than set to 0, so isRunning()
        // turns false and the timer is not started again.
        m_remaining.reset();
    }
    if (m_changed)
        m_changed();
}

} // namespace vellora
