#pragma once

#include <QtGlobal>

namespace vellora {

// A span of UTF-16 offsets, end exclusive. The default value (-1, -1) is the empty range that
// the matchers hand out when a range vanishes.
struct TextRange
{
    qsizetype start = -1;
    qsizetype end = -1;

    static constexpr TextRange none() { return {}; }
    constexpr qsizetype length() const { return end - start; }

    constexpr bool operator==(const TextRange& other) const = default;
};

} // namespace vellora
