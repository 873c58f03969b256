#pragma once

#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/clock_animation.h"

#include <QObject>

namespace vellora {

class Clock;

// The timing of a change of the shown theme or picture. The new theme is put on the application
// once, at the start (restyling every widget is far too slow for each frame); what was shown
// before stays above it and fades out over 180 ms, eased out, frame by frame from the clock's
// timer, so every colour moves from the old look to the new one. A change during a transition
// starts from what is shown then.
class AppThemeTransition final : public QObject
{
    Q_OBJECT

public:
    static constexpr int durationMs = 180;
    static constexpr int frameIntervalMs = ClockAnimation::frameIntervalMs;

    AppThemeTransition(Clock& clock, const AppThemeData& initial, QObject* parent = nullptr);
    ~AppThemeTransition() override;

    // The theme the application and the views hold; where the transition ends.
    const AppThemeData& target() const { return m_target; }
    // How much of the previous look still shows above the target: 1 at the start, 0 once the
    // transition has ended (and while none runs).
    double previousLookOpacity() const { return 1.0 - m_fade.progress(); }
    bool isRunning() const;

    // Does nothing when `target` is already the target.
    void animateTo(const AppThemeData& target);

signals:
    // `target()` changed; emitted once for each change, before its first frame.
    void targetChanged();
    // `previousLookOpacity()` moved.
    void frame();

private:
    ClockAnimation m_fade;
    AppThemeData m_target;
};

} // namespace vellora
