/*
 * Maps a key press to a composer command through a fixed table. An entry matches on the key
 * together with the exact set of Control, Shift, Alt and Meta held, and the first match wins.
 * Shift+Tab is covered as Backtab with or without Shift, and as Tab with Shift. Any other key or
 * chord gives no command.
 */
#include "presentation/widgets/composer_key_table.h"

#include <QKeyEvent>

#include <array>

namespace vellora {

namespace {

struct ComposerKeyBinding
{
    int key;
    Qt::KeyboardModifiers modifiers;
    ComposerKeyCommand command;
};

// The empty modifier set, for keys that match only with all four modifiers up.
constexpr Qt::KeyboardModifiers noModifier{};

// Control and Meta stand for each other in every chord.
const std::array<ComposerKeyBinding, 10> composerKeyBindings{{
    {Qt::Key_Tab, noModifier, ComposerKeyCommand::indent},
    {Qt::Key_Backtab, Qt::ShiftModifier, ComposerKeyCommand::outdent},
    {Qt::Key_Backtab, noModifier, ComposerKeyCommand::outdent},
    {Qt::Key_Tab, Qt::ShiftModifier, ComposerKeyCommand::outdent},
    {Qt::Key_Z, Qt::ControlModifier, ComposerKeyCommand::undo},
    {Qt::Key_Z, Qt::MetaModifier, ComposerKeyCommand::undo},
    {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, ComposerKeyCommand::redo},
    {Qt::Key_Z, Qt::MetaModifier | Qt::ShiftModifier, ComposerKeyCommand::redo},
    {Qt::Key_Y, Qt::ControlModifier, ComposerKeyCommand::redo},
    {Qt::Key_Y, Qt::MetaModifier, ComposerKeyCommand::redo},
}};

} // namespace

std::optional<ComposerKeyCommand> composerKeyCommand(const QKeyEvent& event)
{
    // Only these four count, so a keypad flag or others do not stop a match; Control+Z reported
    // with the keypad flag still undoes.
    const Qt::KeyboardModifiers held =
        event.modifiers() &
        (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    for (const ComposerKeyBinding& binding : composerKeyBindings) {
        // Modifiers must match exactly: Control+Alt+Z matches no entry.
        if (binding.key == event.key() && binding.modifiers == held)
            return binding.command;
    }
    return std::nullopt;
}

} // namespace vellora
