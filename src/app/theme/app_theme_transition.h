#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QObject>

#include <memory>

namespace vellora {

class Clock;
class ClockTimer;

// Ease-out cubic: fast at first, settling gently; 0 at 0 and 1 at 1.
double easeOutCubic(double x);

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
    static constexpr int frameIntervalMs = 16;

    AppThemeTransition(Clock& clock, const AppThemeData& initial, QObject* parent = nullptr);
    ~AppThemeTransition() override;

    // The theme the application and the views hold; where the transition ends.
    const AppThemeData& target() const { return m_target; }
    // How much of the previous look still shows above the target: 1 at the start, 0 once the
    // transition has ended (and while none runs).
    double previousLookOpacity() const { return m_previousLookOpacity; }
    bool isRunning() const;

    // Does nothing when `target` is already the target.
    void animateTo(const AppThemeData& target);

signals:
    // `target()` changed; emitted once for each change, before its first frame.
    void targetChanged();
    // `previousLookOpacity()` moved.
    void frame();

private:
    void onFrame();

    Clock& m_clock;
    std::unique_ptr<ClockTimer> m_timer;
    AppThemeData m_target;
    double m_previousLookOpacity = 0;
    qint64 m_startMs = 0;
};

} // namespace vellora
