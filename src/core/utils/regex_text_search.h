#pragma once

#include "core/utils/text_range.h"

#include <QList>
#include <QRegularExpression>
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

// A pattern compiled once for a pass over many texts, with the flags and the cost bounds of
// RegexTextSearch.
class CompiledRegex
{
public:
    // None when the pattern is not a valid ECMAScript regular expression.
    static std::optional<CompiledRegex> compile(const QString& pattern,
                                                Qt::CaseSensitivity caseSensitivity);
    // A pattern that matches `text` literally; always valid.
    static CompiledRegex literal(const QString& text, Qt::CaseSensitivity caseSensitivity);

    // The first match, an empty one included; none when there is none within the budget.
    std::optional<TextRange> findFirst(const QString& text,
                                       std::chrono::milliseconds budget = defaultBudget) const;
    // Every non-empty match, in order.
    RegexSearchResult findAll(const QString& text,
                              std::chrono::milliseconds budget = defaultBudget) const;

    static constexpr std::chrono::milliseconds defaultBudget{250};

private:
    explicit CompiledRegex(QRegularExpression expression)
        : m_expression(std::move(expression))
    {}

    QRegularExpression m_expression;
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

    static constexpr std::chrono::milliseconds defaultBudget = CompiledRegex::defaultBudget;
    // A hundredth of PCRE2's default: a start position that runs away costs about a
    // millisecond, while ordinary patterns stay far below it even on long texts.
    static constexpr int matchLimit = 100'000;

    // None when the pattern is not a valid ECMAScript regular expression.
    static std::optional<RegexSearchResult>
    findAll(const QString& text, const QString& pattern, Qt::CaseSensitivity caseSensitivity,
            std::chrono::milliseconds budget = defaultBudget);
};

} // namespace vellora
