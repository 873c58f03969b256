#pragma once

#include <QtGlobal>

namespace vellora {

// How a query is matched, for in-view find and for the workspace search alike: as a regular
// expression or not, with or without regard to letter case, and (outside regular-expression
// mode) whole words only.
struct TextMatchOptions
{
    bool isRegexMode = false;
    bool isCaseSensitive = false;
    bool isWholeWord = false;

    constexpr Qt::CaseSensitivity caseSensitivity() const
    {
        return isCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    }

    // Regular-expression mode and whole words exclude each other: a saved state with both on
    // keeps regular-expression mode only.
    constexpr TextMatchOptions withoutConflicts() const
    {
        return {isRegexMode, isCaseSensitive, isWholeWord && !isRegexMode};
    }

    bool operator==(const TextMatchOptions& other) const = default;
};

using TextQueryMatchOptions = TextMatchOptions;
using WorkspaceSearchMatchOptions = TextMatchOptions;

} // namespace vellora
