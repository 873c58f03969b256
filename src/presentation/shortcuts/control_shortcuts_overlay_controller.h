#pragma once

#include "presentation/shortcuts/shortcut_key_event.h"

#include <QObject>

#include <optional>
#include <set>

namespace vellora {

class Clock;

// Watches the key events for a double tap of Control held down: a quick tap (at most 220 ms,
// no other key meanwhile), then a new press at most 320 ms after its release shows the
// shortcut guide until Control is released. Left and right Control are interchangeable. It never
// consumes an event: the shortcuts still see every key.
class ControlShortcutsOverlayController final : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 doubleTapWindowMs = 320;
    static constexpr qint64 maxTapDurationMs = 220;

    explicit ControlShortcutsOverlayController(const Clock& clock, QObject* parent = nullptr);

    // Whether the guide is shown.
    bool value() const { return m_value; }

    // `mayUse` false (a dialog, menu or other screen over the workspace) resets the controller.
    void handleKeyEvent(const ShortcutKeyEvent& event, bool mayUse);
    // Back to idle: nothing held, no tap remembered, the guide hidden.
    void reset();

signals:
    void valueChanged(bool shown);

private:
    void handleTriggerDown(ShortcutKeySide side);
    void handleTriggerUp(ShortcutKeySide side);
    void setValue(bool shown);

    const Clock& m_clock;
    bool m_value = false;
    std::set<ShortcutKeySide> m_pressedTriggerKeys;
    std::optional<qint64> m_pressStartedAt;
    std::optional<qint64> m_lastTapReleasedAt;
    bool m_interrupted = false;
};

} // namespace vellora
