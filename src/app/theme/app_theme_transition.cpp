#include "app/theme/app_theme_transition.h"

#include "core/utils/clock.h"

#include <algorithm>

namespace vellora {

double easeOutCubic(double x)
{
    const double rest = 1.0 - std::clamp(x, 0.0, 1.0);
    return 1.0 - rest * rest * rest;
}

AppThemeTransition::AppThemeTransition(Clock& clock, const AppThemeData& initial, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_timer(clock.createTimer(this, [this] { onFrame(); }))
    , m_target(initial)
{}

AppThemeTransition::~AppThemeTransition() = default;

bool AppThemeTransition::isRunning() const
{
    return m_timer->isActive();
}

void AppThemeTransition::animateTo(const AppThemeData& target)
{
    if (target == m_target)
        return;
    m_target = target;
    m_previousLookOpacity = 1.0;
    m_startMs = m_clock.nowMs();
    m_timer->start(frameIntervalMs);
    emit targetChanged();
}

void AppThemeTransition::onFrame()
{
    const qint64 elapsed = m_clock.nowMs() - m_startMs;
    if (elapsed >= durationMs) {
        m_previousLookOpacity = 0.0;
    } else {
        m_previousLookOpacity = 1.0 - easeOutCubic(double(elapsed) / durationMs);
        // The last frame lands on the end exactly, so the transition never stops short of it.
        m_timer->start(std::min<qint64>(frameIntervalMs, durationMs - elapsed));
    }
    emit frame();
}

} // namespace vellora

#include "moc_app_theme_transition.cpp"
