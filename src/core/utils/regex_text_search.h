#pragma once

#include "core/utils/text_range.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace vellora {

// Regular-expression search over a text with the flags in-view find and the workspace search
// share: multi-line, dot-all, Unicode properties, and ignore-case unless case-sensitive.
//
// The pattern is the user's own input, so its cost is bounded: each engine call stops at the
// engine's match limit (a call that hits it ends the search), and the whole search stops once
// its time budget is spent, keeping the ranges found until then.
class RegexTextSearch
{
public:
    RegexTextSearch() = delete;

    static constexpr std::chrono::milliseconds defaultBudget{250};

    // The ranges of all non-empty matches in order, or none when the pattern does not compile.
    static std::optional<QList<TextRange>>
    findAll(const QString& text, const QString& pattern, bool caseSensitive,
            std::chrono::milliseconds budget = defaultBudget);
};

} // namespace vellora
