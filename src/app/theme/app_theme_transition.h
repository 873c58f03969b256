#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QObject>

#include <memory>

namespace vellora {

class Clock;
class ClockTimer;

// Ease-out cubic: fast at first, settling gently; 0 at 0 and 1 at 1.
double easeOutCubic(double x);

// The look the window shows while the theme or the picture changes: every colour, size and
// background value of the shown theme moves to the new one over 180 ms (eased out), frame by
// frame from the clock's timer. A change during a transition starts from what is shown then.
class AppThemeTransition final : public QObject
{
    Q_OBJECT

public:
    static constexpr int durationMs = 180;
    static constexpr int frameIntervalMs = 16;

    AppThemeTransition(Clock& clock, const AppThemeData& initial, QObject* parent = nullptr);
    ~AppThemeTransition() override;

    // What is shown now.
    const AppThemeData& current() const { return m_current; }
    // Where the transition ends.
    const AppThemeData& target() const { return m_target; }
    bool isRunning() const;

    void animateTo(const AppThemeData& target);

signals:
    // `current()` moved.
    void changed();

private:
    void onFrame();

    Clock& m_clock;
    std::unique_ptr<ClockTimer> m_timer;
    AppThemeData m_from;
    AppThemeData m_current;
    AppThemeData m_target;
    qint64 m_startMs = 0;
};

} // namespace vellora
