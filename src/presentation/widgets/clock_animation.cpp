/*
 * Drives a 0-to-1 progress from clock time: `start()` records the start and arms the timer. Each
 * `onFrame` recomputes progress from the time elapsed, emits `frame()` and schedules the next
 * frame, until the duration has passed. `finish()` stops the timer and sets both progresses to 1
 * without emitting.
 */
#include "presentation/widgets/clock_animation.h"

#include "core/utils/clock.h"

#include <algorithm>

namespace vellora {

double easeOutCubic(double x)
{
    // Input outside 0 to 1 is clamped; for 0.5 the rest is 0.5, giving 1 - 0.125 = 0.875.
    const double rest = 1.0 - std::clamp(x, 0.0, 1.0);
    return 1.0 - rest * rest * rest;
}

ClockAnimation::ClockAnimation(Clock& clock, int durationMs, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_timer(clock.createTimer(this, [this] { onFrame(); }))
    , m_durationMs(durationMs)
{}

ClockAnimation::~ClockAnimation() = default;

bool ClockAnimation::isRunning() const
{
    return m_timer->isActive();
}

void ClockAnimation::start()
{
    m_progress = 0.0;
    m_linearProgress = 0.0;
    m_startMs = m_clock.nowMs();
    // A duration shorter than a frame gets its one frame at the end; with 10 ms, the first and
    // last frame comes at 10 ms.
    m_timer->start(std::min(frameIntervalMs, m_durationMs));
}

void ClockAnimation::finish()
{
    m_timer->stop();
    m_progress = 1.0;
    m_linearProgress = 1.0;
}

void ClockAnimation::onFrame()
{
    const qint64 elapsed = m_clock.nowMs() - m_startMs;
    // At or past the end the timer is not started again, so `isRunning()` turns false after this
    // last frame.
    if (elapsed >= m_durationMs) {
        m_progress = 1.0;
        m_linearProgress = 1.0;
    } else {
        m_linearProgress = double(elapsed) / m_durationMs;
        m_progress = easeOutCubic(m_linearProgress);
        // The last frame lands on the end exactly, so the animation never stops short of it.
        m_timer->start(std::min<qint64>(frameIntervalMs, m_durationMs - elapsed));
    }
    emit frame();
}

} // namespace vellora

#include "moc_clock_animation.cpp"
