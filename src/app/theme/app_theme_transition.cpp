/*
 * Owns a ClockAnimation that restarts for each new target and forwards its frames. The target
 * itself changes at once; only the fade is timed.
 */
#include "app/theme/app_theme_transition.h"

namespace vellora {

AppThemeTransition::AppThemeTransition(Clock& clock, const AppThemeData& initial, QObject* parent)
    : QObject(parent)
    , m_fade(clock, durationMs)
    , m_target(initial)
{
    connect(&m_fade, &ClockAnimation::frame, this, &AppThemeTransition::frame);
}

AppThemeTransition::~AppThemeTransition() = default;

bool AppThemeTransition::isRunning() const
{
    return m_fade.isRunning();
}

void AppThemeTransition::animateTo(const AppThemeData& target)
{
    // An unchanged target returns here, so no fade starts and no signal is emitted.
    if (target == m_target)
        return;
    m_target = target;
    m_fade.start();
    emit targetChanged();
}

} // namespace vellora

#include "moc_app_theme_transition.cpp"
