/*
 * Gives each key the name the shortcut guide prints for it. A fixed table of named keys is
 * searched first, then function keys are numbered, then keys whose code is a Latin-1 character
 * print that character. Any other key gets an empty string.
 */
#include "presentation/shortcuts/shortcut_key_names.h"

#include <array>
#include <utility>

namespace vellora {

namespace {

using namespace Qt::StringLiterals;

// Keys whose name is a word (or two) rather than the character they type.
constexpr std::array namedKeys{
    std::pair{Qt::Key_Backspace, u"Backspace"},
    std::pair{Qt::Key_Tab, u"Tab"},
    std::pair{Qt::Key_Backtab, u"Tab"},
    std::pair{Qt::Key_Return, u"Enter"},
    std::pair{Qt::Key_Enter, u"Numpad Enter"},
    std::pair{Qt::Key_Escape, u"Escape"},
    std::pair{Qt::Key_Space, u"Space"},
    std::pair{Qt::Key_Delete, u"Delete"},
    std::pair{Qt::Key_Insert, u"Insert"},
    std::pair{Qt::Key_Home, u"Home"},
    std::pair{Qt::Key_End, u"End"},
    std::pair{Qt::Key_PageUp, u"Page Up"},
    std::pair{Qt::Key_PageDown, u"Page Down"},
    std::pair{Qt::Key_Left, u"Arrow Left"},
    std::pair{Qt::Key_Right, u"Arrow Right"},
    std::pair{Qt::Key_Up, u"Arrow Up"},
    std::pair{Qt::Key_Down, u"Arrow Down"},
    std::pair{Qt::Key_CapsLock, u"Caps Lock"},
    std::pair{Qt::Key_NumLock, u"Num Lock"},
    std::pair{Qt::Key_ScrollLock, u"Scroll Lock"},
    std::pair{Qt::Key_Print, u"Print Screen"},
    std::pair{Qt::Key_Pause, u"Pause"},
    std::pair{Qt::Key_Menu, u"Context Menu"},
    std::pair{Qt::Key_Control, u"Control"},
    std::pair{Qt::Key_Shift, u"Shift"},
    std::pair{Qt::Key_Alt, u"Alt"},
    std::pair{Qt::Key_Meta, u"Meta"},
    std::pair{Qt::Key_AltGr, u"Alt Graph"},
};

} // namespace

QString shortcutKeyLabel(Qt::Key key)
{
    // Linear search of the table. It runs before the character range, so Space gets a name instead
    // of printing as a blank, and Backtab shares the name of Tab.
    for (const auto& [named, label] : namedKeys) {
        if (named == key)
            return QString::fromUtf16(label);
    }
    // Function key codes are consecutive: Key_F12 gives 11 + 1 = 12, so the label is F12.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return u"F"_s + QString::number(key - Qt::Key_F1 + 1);
    // Letters, digits and punctuation: the key's code is the character it prints (Latin-1).
    if (key >= Qt::Key_Space && key <= Qt::Key_ydiaeresis)
        return QString(QChar(char16_t(key)));
    return QString();
}

} // namespace vellora
