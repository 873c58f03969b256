/*
 * Finds the single changed span between two texts by stripping their common prefix, then a common
 * suffix that stops at that prefix, and moves match ranges across that span.
 */
#include "core/utils/search_text_edit_delta.h"

#include <algorithm>

namespace vellora {

std::optional<SearchTextEditDelta> SearchTextEditDelta::between(const QString& oldText,
                                                                const QString& newText)
{
    if (oldText == newText)
        return std::nullopt;
    const qsizetype shorter = std::min(oldText.size(), newText.size());
    qsizetype prefix = 0;
    while (prefix < shorter && oldText[prefix] == newText[prefix])
        ++prefix;
    qsizetype oldEnd = oldText.size();
    qsizetype newEnd = newText.size();
    while (oldEnd > prefix && newEnd > prefix && oldText[oldEnd - 1] == newText[newEnd - 1]) {
        --oldEnd;
        --newEnd;
    }
    return SearchTextEditDelta{prefix, oldEnd, newEnd};
}

TextRange SearchTextEditDelta::transformRange(TextRange range) const
{
    const qsizetype shift = newEnd - oldEnd;
    // A range that ends at or before the edit's start is untouched, even one that ends exactly
    // there.
    if (range.end <= start)
        return range;
    if (range.start >= oldEnd)
        return {range.start + shift, range.end + shift};
    // Example: start 5, oldEnd 8, newEnd 10 (three units replaced by five). The range [6, 12) ends
    // past the edit, so it becomes [5, 14).
    const qsizetype newStart = std::min(range.start, start);
    const qsizetype newRangeEnd = range.end > oldEnd ? range.end + shift : newEnd;
    if (newRangeEnd <= newStart)
        return TextRange::none();
    return {newStart, newRangeEnd};
}

bool SearchTextEditDelta::extendsModifiedRange(TextRange range) const
{
    return start == oldEnd && (start == range.start || start == range.end);
}

} // namespace vellora
