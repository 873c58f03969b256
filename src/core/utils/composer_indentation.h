#pragma once

#include "core/utils/text_editing_value.h"

namespace vellora {

// Tab and Shift+Tab of the composer as pure functions of the text and the selection. Both give
// the value back unchanged when the selection is not a valid one of the text or when nothing
// would change; a changed value has no composing range.

// A caret becomes a tab; a selection gets a tab at the start of every line it takes in (a
// selection ending right after a line break does not take in the next line).
TextEditingValue indentComposerText(const TextEditingValue& value);

// Takes one leading tab, or else up to four leading spaces, off every selected line (a caret's
// own line included). The selection keeps its direction; an end inside a removed prefix lands
// at its line's start.
TextEditingValue outdentComposerText(const TextEditingValue& value);

} // namespace vellora
