/*
 * Finds every match of a normalised query in one text. Regular-expression mode goes through
 * RegexTextSearch; otherwise LiteralTextSearch is used, optionally filtered to whole words. The
 * outcome is packed into a TextQueryMatchResult with an error message or a completeness flag.
 */
#include "core/utils/text_query_matcher.h"

#include "core/utils/literal_text_search.h"
#include "core/utils/regex_text_search.h"
#include "core/utils/text_normalizer.h"

#include <QChar>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

bool isWholeWordAt(const QString& text, TextRange range)
{
    // A match is whole only if neither the unit just before its start nor the unit at its end is a
    // word character. The text's edges count as non-word.
    const bool wordBefore =
        range.start >= 1 && TextQueryMatcher::isWordCharacter(text[range.start - 1].unicode());
    const bool wordAfter =
        range.end < text.size() && TextQueryMatcher::isWordCharacter(text[range.end].unicode());
    return !wordBefore && !wordAfter;
}

} // namespace

const TextQueryMatchResult& TextQueryMatchResult::noMatch()
{
    static const TextQueryMatchResult result;
    return result;
}

const TextQueryMatchResult& TextQueryMatchResult::invalidRegularExpression()
{
    static const TextQueryMatchResult result{{}, u"Invalid regular expression"_s};
    return result;
}

bool TextQueryMatcher::isWordCharacter(char16_t unit)
{
    // A lone surrogate half cannot be classified as a code point. It is never a word character,
    // even when its pair would be a letter.
    if (QChar::isSurrogate(unit))
        return false;
    return unit == u'_' || QChar::isLetterOrNumber(char32_t(unit));
}

TextQueryMatchResult TextQueryMatcher::findMatches(const QString& text,
                                                   const TextQueryMatchOptions& options,
                                                   const QString& query)
{
    const QString q = TextNormalizer::normalizeSearchText(query);
    // A query that is empty after normalisation, such as "  \r\n ", finds nothing.
    if (q.isEmpty())
        return TextQueryMatchResult::noMatch();

    if (options.isRegexMode) {
        std::optional<RegexSearchResult> found =
            RegexTextSearch::findAll(text, q, options.caseSensitivity());
        // A pattern that does not compile yields the shared error result, with no ranges.
        if (!found)
            return TextQueryMatchResult::invalidRegularExpression();
        return TextQueryMatchResult{std::move(found->ranges), std::nullopt, found->isComplete};
    }

    QList<TextRange> ranges = LiteralTextSearch::findAll(text, q, options.caseSensitivity());
    // The whole-word filter is reached only in literal mode, since the regular-expression branch
    // has already returned.
    if (options.isWholeWord)
        ranges.removeIf([&](TextRange range) { return !isWholeWordAt(text, range); });
    return TextQueryMatchResult{std::move(ranges), std::nullopt};
}

} // namespace vellora
