#pragma once

#include <Qt>

namespace vellora {

enum class ShortcutKeyPhase
{
    down,
    repeat,
    up,
};

// Which of a pair of modifier keys (left or right Control, Shift, ...) the event is about;
// `none` for every other key and when the platform does not say.
enum class ShortcutKeySide
{
    none,
    left,
    right,
};

// One key event as the shortcut tables see it, free of the toolkit's event classes so that
// matching can be tested without widgets. Widgets make it from their QKeyEvent
// (shortcutKeyEventFrom), which also turns a shifted digit back into its digit.
struct ShortcutKeyEvent
{
    Qt::Key key = Qt::Key_unknown;
    // The modifiers held; Num Lock (KeypadModifier) is never part of a match.
    Qt::KeyboardModifiers modifiers;
    ShortcutKeyPhase phase = ShortcutKeyPhase::down;
    ShortcutKeySide side = ShortcutKeySide::none;

    bool operator==(const ShortcutKeyEvent&) const = default;
};

} // namespace vellora
