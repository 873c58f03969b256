/*
 * Watches the Control keys in the shortcut key events for a quick tap followed soon by a second
 * press, and shows the guide through valueChanged while that second press is held. handleKeyEvent
 * sends Control presses and releases to handleTriggerDown and handleTriggerUp and marks other keys
 * as interruptions. The clock gives the press and release times that are compared with the two
 * limits.
 */
#include "presentation/shortcuts/control_shortcuts_overlay_controller.h"

#include "core/utils/clock.h"
#include "presentation/shortcuts/workspace_app_shortcuts.h"

namespace vellora {

ControlShortcutsOverlayController::ControlShortcutsOverlayController(const Clock& clock,
                                                                     QObject* parent)
    : QObject(parent)
    , m_clock(clock)
{}

void ControlShortcutsOverlayController::handleKeyEvent(const ShortcutKeyEvent& event, bool mayUse)
{
    if (!mayUse) {
        reset();
        return;
    }
    // Repeats go to handleTriggerDown, but an already held side returns early there, so
    // auto-repeat never restarts the press timer.
    if (isPrimaryShortcutModifierKey(event.key)) {
        if (event.phase == ShortcutKeyPhase::up)
            handleTriggerUp(event.side);
        else
            handleTriggerDown(event.side);
        return;
    }
    // Only a press or repeat of another key while Control is held interrupts. Its release does
    // not, and neither does a key pressed before Control.
    if (!m_pressedTriggerKeys.empty() && event.phase != ShortcutKeyPhase::up)
        m_interrupted = true;
}

void ControlShortcutsOverlayController::reset()
{
    m_pressedTriggerKeys.clear();
    m_pressStartedAt.reset();
    m_lastTapReleasedAt.reset();
    m_interrupted = false;
    setValue(false);
}

void ControlShortcutsOverlayController::handleTriggerDown(ShortcutKeySide side)
{
    const bool alreadyHeld = !m_pressedTriggerKeys.empty();
    m_pressedTriggerKeys.insert(side);
    if (alreadyHeld)
        return;
    const qint64 now = m_clock.nowMs();
    m_pressStartedAt = now;
    m_interrupted = false;
    // Example: a tap released at 1000 ms and a next press at 1250 ms give 250 <= 320, so the guide
    // shows. At 1400 ms it does not, and this press may become a new first tap.
    if (m_lastTapReleasedAt && now - *m_lastTapReleasedAt <= doubleTapWindowMs) {
        m_lastTapReleasedAt.reset();
        setValue(true);
    }
}

void ControlShortcutsOverlayController::handleTriggerUp(ShortcutKeySide side)
{
    // Nothing happens until the last held Control side is released. A release of a side that was
    // never recorded makes erase return 0 and is ignored.
    if (m_pressedTriggerKeys.erase(side) == 0 || !m_pressedTriggerKeys.empty())
        return;
    const qint64 now = m_clock.nowMs();
    // The release that ends a shown guide never counts as a tap, because m_value is still true at
    // this point.
    const bool quickTap = m_pressStartedAt && !m_value && !m_interrupted &&
                          now - *m_pressStartedAt <= maxTapDurationMs;
    m_pressStartedAt.reset();
    m_interrupted = false;
    setValue(false);
    if (quickTap)
        m_lastTapReleasedAt = now;
    else
        m_lastTapReleasedAt.reset();
}

void ControlShortcutsOverlayController::setValue(bool shown)
{
    if (m_value == shown)
        return;
    m_value = shown;
    emit valueChanged(shown);
}

} // namespace vellora
