#pragma once

#include "core/utils/text_range.h"

#include <QString>

#include <optional>

namespace vellora {

// One contiguous edit between two versions of a text: old[start, oldEnd) was replaced by
// new[start, newEnd). Lets match ranges follow the user's typing without searching again.
struct SearchTextEditDelta
{
    qsizetype start = 0;  // length of the common prefix
    qsizetype oldEnd = 0; // end of the changed part in the old text
    qsizetype newEnd = 0; // end of the changed part in the new text

    // None when the texts are equal. The common prefix is taken first, so the common suffix
    // never overlaps it.
    static std::optional<SearchTextEditDelta> between(const QString& oldText,
                                                      const QString& newText);

    // The range's place in the new text; TextRange::none() when the edit swallowed it.
    TextRange transformRange(TextRange range) const;
    // True for a pure insertion placed exactly at the range's start or end.
    bool extendsModifiedRange(TextRange range) const;

    bool operator==(const SearchTextEditDelta& other) const = default;
};

} // namespace vellora
