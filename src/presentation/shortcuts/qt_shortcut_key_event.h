#pragma once

#include "presentation/shortcuts/shortcut_key_event.h"

class QKeyEvent;

namespace vellora {

// The shortcut tables' view of a toolkit key event. A digit typed with Shift arrives as the
// symbol above it (Ctrl+Shift+0 as ")"): it is matched by the physical digit key, or by the US
// symbol row when the platform does not say which key it was.
ShortcutKeyEvent shortcutKeyEventFrom(const QKeyEvent& event);

} // namespace vellora
