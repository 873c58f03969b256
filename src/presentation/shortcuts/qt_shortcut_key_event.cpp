/*
 * Turns a QKeyEvent into a ShortcutKeyEvent. The key is normalized so that shifted digits match
 * digit chords, the keypad flag is dropped, presses are split into down and repeat, and the side
 * comes from the native codes.
 */
#include "presentation/shortcuts/qt_shortcut_key_event.h"

#include "presentation/shortcuts/native_key_layout.h"

#include <QKeyEvent>

#include <array>

namespace vellora {

namespace {

// The symbols Shift makes of 1 .. 9, 0 on a US keyboard.
constexpr std::array<Qt::Key, 10> usShiftedDigits{
    Qt::Key_ParenRight, Qt::Key_Exclam,    Qt::Key_At,          Qt::Key_NumberSign,
    Qt::Key_Dollar,     Qt::Key_Percent,   Qt::Key_AsciiCircum, Qt::Key_Ampersand,
    Qt::Key_Asterisk,   Qt::Key_ParenLeft,
};

bool isDigit(int key)
{
    return key >= Qt::Key_0 && key <= Qt::Key_9;
}

Qt::Key digitKey(int digit)
{
    // Relies on Key_0 .. Key_9 being consecutive codes, so 0 gives Key_0 and 9 gives Key_9.
    return Qt::Key(Qt::Key_0 + digit);
}

Qt::Key matchedKey(const QKeyEvent& event)
{
    const int key = event.key();
    if (isDigit(key))
        return Qt::Key(key);
    // The physical key wins over the typed character whatever modifiers are held. On a layout
    // whose digit row types other characters, the key still matches as its digit.
    if (const std::optional<int> digit = nativePhysicalDigit(event.nativeScanCode()))
        return digitKey(*digit);
    if (event.modifiers().testFlag(Qt::ShiftModifier)) {
        // Last resort, tried only with Shift held: the index of the matching symbol is the digit
        // returned.
        for (int digit = 0; digit < int(usShiftedDigits.size()); ++digit) {
            if (usShiftedDigits[digit] == key)
                return digitKey(digit);
        }
    }
    return Qt::Key(key);
}

ShortcutKeyPhase phaseOf(const QKeyEvent& event)
{
    // A release is always up, even when auto-repeated; only presses are split by auto-repeat.
    if (event.type() == QEvent::KeyRelease)
        return ShortcutKeyPhase::up;
    return event.isAutoRepeat() ? ShortcutKeyPhase::repeat : ShortcutKeyPhase::down;
}

} // namespace

ShortcutKeyEvent shortcutKeyEventFrom(const QKeyEvent& event)
{
    return ShortcutKeyEvent{
        .key = matchedKey(event),
        .modifiers = event.modifiers() & ~Qt::KeypadModifier,
        .phase = phaseOf(event),
        .side = nativeModifierSide(event.nativeVirtualKey(), event.nativeScanCode()),
    };
}

} // namespace vellora
