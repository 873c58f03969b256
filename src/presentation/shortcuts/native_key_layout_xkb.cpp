// X11 and Wayland: virtual keys are XKB keysyms, scan codes are evdev codes plus 8.
#include "presentation/shortcuts/native_key_layout.h"

namespace vellora {

namespace {

// XKB keysyms of the left and right modifier keys, from which the side is read.
constexpr quint32 keysymShiftL = 0xffe1;
constexpr quint32 keysymShiftR = 0xffe2;
constexpr quint32 keysymControlL = 0xffe3;
constexpr quint32 keysymControlR = 0xffe4;
constexpr quint32 keysymMetaL = 0xffe7;
constexpr quint32 keysymMetaR = 0xffe8;
constexpr quint32 keysymAltL = 0xffe9;
constexpr quint32 keysymAltR = 0xffea;
constexpr quint32 keysymSuperL = 0xffeb;
constexpr quint32 keysymSuperR = 0xffec;

// evdev KEY_1 .. KEY_0 are 2 .. 11; X adds 8.
constexpr quint32 keycodeDigit1 = 10;
constexpr quint32 keycodeDigit0 = 19;

} // namespace

// The scan code is unused here because the keysym already names the side. Any other keysym gives
// none.
ShortcutKeySide nativeModifierSide(quint32 nativeVirtualKey, quint32)
{
    switch (nativeVirtualKey) {
    case keysymShiftL:
    case keysymControlL:
    case keysymMetaL:
    case keysymAltL:
    case keysymSuperL:
        return ShortcutKeySide::left;
    case keysymShiftR:
    case keysymControlR:
    case keysymMetaR:
    case keysymAltR:
    case keysymSuperR:
        return ShortcutKeySide::right;
    default:
        return ShortcutKeySide::none;
    }
}

std::optional<int> nativePhysicalDigit(quint32 nativeScanCode)
{
    // Only the main-row digit keys, 10 through 19, map to a digit; every other code gives nullopt.
    if (nativeScanCode < keycodeDigit1 || nativeScanCode > keycodeDigit0)
        return std::nullopt;
    // 10 gives 1, 18 gives 9, and 19 gives (19 - 10 + 1) % 10 = 0, following the row order 1 .. 9,
    // 0.
    return int((nativeScanCode - keycodeDigit1 + 1) % 10);
}

} // namespace vellora
