#pragma once

#include "core/utils/text_range.h"

#include <QString>

#include <algorithm>

namespace vellora {

// Which side of a line break a collapsed caret at the break belongs to.
enum class TextAffinity
{
    upstream,
    downstream,
};

// A selection in UTF-16 offsets: the base is where it began, the extent where it ends (the
// caret). Offsets of -1 mean "no selection".
struct TextSelection
{
    qsizetype baseOffset = -1;
    qsizetype extentOffset = -1;
    TextAffinity affinity = TextAffinity::downstream;
    bool isDirectional = false;

    static constexpr TextSelection collapsed(qsizetype offset,
                                             TextAffinity affinity = TextAffinity::downstream)
    {
        return {offset, offset, affinity, false};
    }

    constexpr qsizetype start() const { return std::min(baseOffset, extentOffset); }
    constexpr qsizetype end() const { return std::max(baseOffset, extentOffset); }
    constexpr bool isValid() const { return baseOffset >= 0 && extentOffset >= 0; }
    constexpr bool isCollapsed() const { return baseOffset == extentOffset; }

    constexpr bool operator==(const TextSelection& other) const = default;
};

// What a text field holds: its text, its selection and the range an input method is composing
// (TextRange::none() when none).
struct TextEditingValue
{
    QString text;
    TextSelection selection;
    TextRange composing;

    bool operator==(const TextEditingValue& other) const = default;
};

} // namespace vellora
