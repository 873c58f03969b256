#pragma once

#include <QAccessible>
#include <QEvent>
#include <QObject>

#include <functional>

namespace vellora {

// Runs a step once, before the first input event the program receives reaches any object (a
// key, a shortcut, a click, a wheel turn, a drop, a touch), or when an assistive technology
// starts listening; while armed it sees every event of the application's thread.
class BeforeInputTrigger final : public QObject, public QAccessible::ActivationObserver
{
public:
    explicit BeforeInputTrigger(std::function<void()> step);
    ~BeforeInputTrigger() override;

    BeforeInputTrigger(const BeforeInputTrigger&) = delete;
    BeforeInputTrigger& operator=(const BeforeInputTrigger&) = delete;

    void arm();
    void disarm();

    void accessibilityActiveChanged(bool active) override;

    // Events through which the user may edit, select, scroll or run a command, whichever object
    // receives them.
    static bool isUserInput(QEvent::Type type);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fire();

    std::function<void()> m_step;
    bool m_armed = false;
};

} // namespace vellora
