#pragma once

#include <QtGlobal>

#include <optional>

namespace vellora {

// A task's priority: an integer from 1 to 5, 3 by default.
class ConversationPriority
{
public:
    ConversationPriority() = delete;

    static constexpr int minValue = 1;
    static constexpr int maxValue = 5;
    static constexpr int defaultValue = 3;

    // The value itself when it lies in 1..5; the default for no value or any other integer.
    static int normalize(std::optional<int> value);
    // The ARGB accent colour of the normalised priority.
    static quint32 accentColorHex(int value);
};

} // namespace vellora
