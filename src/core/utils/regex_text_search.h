#pragma once

#include "core/utils/text_range.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace vellora {

struct RegexSearchResult
{
    // The non-empty matches, in order.
    QList<TextRange> ranges;
    // False when part of the text went unsearched: a start position on which the engine gave up
    // (its match limit) was skipped, or the time budget ran out. The ranges are those found.
    bool isComplete = true;

    bool operator==(const RegexSearchResult& other) const = default;
};

// Regular-expression search over a text with the flags that in-view find and the workspace
// search share: ECMAScript syntax in Unicode mode, multi-line, dot-all, and ignore-case unless
// case-sensitive.
//
// The pattern is the user's own input, so its cost is bounded: one start position may cost the
// engine at most matchLimit steps (beyond that it is skipped and the search goes on with the
// next one), and the whole search stops once its time budget is spent.
class RegexTextSearch
{
public:
    RegexTextSearch() = delete;

    static constexpr std::chrono::milliseconds defaultBudget{250};
    // A hundredth of PCRE2's default: a start position that runs away costs about a
    // millisecond, while ordinary patterns stay far below it even on long texts.
    static constexpr int matchLimit = 100'000;

    // None when the pattern is not a valid ECMAScript regular expression.
    static std::optional<RegexSearchResult>
    findAll(const QString& text, const QString& pattern, Qt::CaseSensitivity caseSensitivity,
            std::chrono::milliseconds budget = defaultBudget);
};

} // namespace vellora
