#pragma once

#include <optional>

class QKeyEvent;

namespace vellora {

// What a key does inside the composer before the text field sees it.
enum class ComposerKeyCommand
{
    indent,
    outdent,
    undo,
    redo,
};

// The composer's own keys: Tab, Shift+Tab, and the undo and redo chords with Control or Meta.
// Repeats count; Num Lock does not; every other modifier must be up.
std::optional<ComposerKeyCommand> composerKeyCommand(const QKeyEvent& event);

} // namespace vellora
