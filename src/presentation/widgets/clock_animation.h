#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace vellora {

class Clock;
class ClockTimer;

// Ease-out cubic: fast at first, settling gently; 0 at 0 and 1 at 1.
double easeOutCubic(double x);

// A progress from 0 to 1 over a fixed duration, eased out, moved frame by frame from the clock's
// timer (so tests move it with a manual clock). Views keep what they showed when it started and
// what they go to, and show the blend at `progress()` on every `frame()`.
class ClockAnimation final : public QObject
{
    Q_OBJECT

public:
    static constexpr int frameIntervalMs = 16;

    ClockAnimation(Clock& clock, int durationMs, QObject* parent = nullptr);
    ~ClockAnimation() override;

    int durationMs() const { return m_durationMs; }
    // 0 right after `start()`, 1 once it ended (and before it ever ran).
    double progress() const { return m_progress; }
    // The same progress without the easing: the share of the duration that has passed.
    double linearProgress() const { return m_linearProgress; }
    bool isRunning() const;

    // Starts again from 0; nothing moves before time passes.
    void start();
    // Jumps to the end without a frame.
    void finish();

signals:
    // `progress()` moved; the last frame lands on 1 exactly.
    void frame();

private:
    void onFrame();

    Clock& m_clock;
    std::unique_ptr<ClockTimer> m_timer;
    int m_durationMs;
    qint64 m_startMs = 0;
    double m_progress = 1.0;
    double m_linearProgress = 1.0;
};

// A value that moves to each new target over a ClockAnimation: what is shown is
// `T::lerp(from, to, progress)`, so a change midway turns from what is shown now.
template<typename T>
class ClockTransition
{
public:
    explicit ClockTransition(ClockAnimation& animation)
        : m_animation(animation)
    {}

    T shown() const { return T::lerp(m_from, m_to, m_animation.progress()); }
    const T& from() const { return m_from; }
    const T& target() const { return m_to; }

    // Animated, heads for `target` from what is shown (nothing when it heads there already);
    // else shows it at once. False when nothing changed.
    bool moveTo(const T& target, bool animate)
    {
        if (animate && target == m_to)
            return false;
        m_from = animate ? shown() : target;
        m_to = target;
        if (animate)
            m_animation.start();
        else
            m_animation.finish();
        return true;
    }

private:
    ClockAnimation& m_animation;
    T m_from;
    T m_to;
};

// The look of a surface that eases to each new state (hovered, selected, pressed) over its own
// animation, a child of `owner`. `changed` runs on every frame and whenever the look jumps, for
// the owner to draw `shown()` again.
template<typename T>
class AnimatedLook
{
public:
    AnimatedLook(Clock& clock, int durationMs, QObject& owner, std::function<void()> changed)
        : m_animation(new ClockAnimation(clock, durationMs, &owner))
        , m_transition(*m_animation)
        , m_changed(std::move(changed))
    {
        QObject::connect(m_animation, &ClockAnimation::frame, &owner, [this] { m_changed(); });
    }
    AnimatedLook(const AnimatedLook&) = delete;
    AnimatedLook& operator=(const AnimatedLook&) = delete;

    T shown() const { return m_transition.shown(); }
    const T& from() const { return m_transition.from(); }
    const T& target() const { return m_transition.target(); }

    // As ClockTransition::moveTo; a change is reported at once.
    void moveTo(const T& target, bool animate)
    {
        if (m_transition.moveTo(target, animate))
            m_changed();
    }

private:
    ClockAnimation* m_animation;
    ClockTransition<T> m_transition;
    std::function<void()> m_changed;
};

} // namespace vellora
