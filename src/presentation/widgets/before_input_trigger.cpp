/*
 * Runs a stored step at most once per arming, either on the first user-input event any object of
 * the application receives or when accessibility becomes active. The object registers as an
 * accessibility activation observer for its whole life, while `arm()` installs it as an
 * application-wide event filter. Both paths go through `fire()`, which does nothing unless armed.
 * The filter only watches: every event still reaches its target. The destructor disarms and
 * unregisters, so nothing calls into a destroyed object.
 */
#include "presentation/widgets/before_input_trigger.h"

#include <QCoreApplication>
#include <QEvent>

namespace vellora {

// --- before the first input -------------------------------------------------------------------

BeforeInputTrigger::BeforeInputTrigger(std::function<void()> step)
    : m_step(std::move(step))
{
    // Registered even while unarmed; activation changes then reach `fire()`, which ignores them.
    QAccessible::installActivationObserver(this);
}

BeforeInputTrigger::~BeforeInputTrigger()
{
    disarm();
    QAccessible::removeActivationObserver(this);
}

void BeforeInputTrigger::arm()
{
    if (m_armed)
        return;
    m_armed = true;
    QCoreApplication::instance()->installEventFilter(this);
}

void BeforeInputTrigger::disarm()
{
    if (!m_armed)
        return;
    m_armed = false;
    // The application may already be gone during shutdown, so the filter is removed only from a
    // live instance.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void BeforeInputTrigger::accessibilityActiveChanged(bool active)
{
    if (active)
        fire();
}

bool BeforeInputTrigger::isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

bool BeforeInputTrigger::eventFilter(QObject* watched, QEvent* event)
{
    if (isUserInput(event->type()))
        fire();
    // The base class decides what happens to the event; the filter never consumes input.
    return QObject::eventFilter(watched, event);
}

void BeforeInputTrigger::fire()
{
    if (!m_armed)
        return;
    // Disarming before the step means events the step itself causes cannot run it a second time.
    disarm();
    m_step();
}

} // namespace vellora
