#pragma once

#include "presentation/shortcuts/shortcut_key_event.h"

#include <QtGlobal>

#include <optional>

namespace vellora {

// What the platform's native key codes say that the toolkit's key codes do not. One
// implementation per windowing system.

// Left or right, for a modifier key; none when the codes do not tell.
ShortcutKeySide nativeModifierSide(quint32 nativeVirtualKey, quint32 nativeScanCode);

// The digit printed on the physical key (main row or keypad), whatever the layout and Shift make
// it type; none for other keys and when the scan code is unknown.
std::optional<int> nativePhysicalDigit(quint32 nativeScanCode);

} // namespace vellora
