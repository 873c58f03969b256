/*
 * Keeps priorities within 1 to 5 and maps each priority to an accent colour.
 */
#include "core/conversation_priority.h"

#include <array>

namespace vellora {

int ConversationPriority::normalize(std::optional<int> value)
{
    if (value && *value >= minValue && *value <= maxValue)
        return *value;
    return defaultValue;
}

quint32 ConversationPriority::accentColorHex(int value)
{
    static constexpr std::array<quint32, 5> accents{0xFF169B62, 0xFF86A837, 0xFFF59E0B, 0xFFE76A19,
                                                    0xFFDC2626};
    // normalize keeps the index within 0 to 4. For example, 5 reads the last entry, and an
    // out-of-range 9 reads the default's entry at index 2.
    return accents[static_cast<size_t>(normalize(value) - minValue)];
}

} // namespace vellora
