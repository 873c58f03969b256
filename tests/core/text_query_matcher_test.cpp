/*
 * Checks TextQueryMatcher::findMatches against a table of texts, option sets and queries. Each row
 * names its expected half-open ranges in UTF-16 units of the given text. Separate tests cover
 * invalid patterns, regex searches that stop early and the word-character test. The last two tests
 * cover SearchTextEditDelta: between() reduces two texts to one edited span, and transformRange
 * and extendsModifiedRange carry an old range across that edit. The option constants at the top
 * are shared by the table rows and the standalone tests.
 */
#include "core/utils/search_text_edit_delta.h"
#include "core/utils/text_query_matcher.h"
#include "text_range_printing.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// The default is literal, case-insensitive and not whole-word; the IgnoresCase row depends on
// case-insensitivity being that default.
constexpr TextQueryMatchOptions literal{};
constexpr TextQueryMatchOptions literalCaseSensitive{.isCaseSensitive = true};
constexpr TextQueryMatchOptions wholeWord{.isWholeWord = true};
constexpr TextQueryMatchOptions regex{.isRegexMode = true};
constexpr TextQueryMatchOptions regexCaseSensitive{.isRegexMode = true, .isCaseSensitive = true};

// One table row. Its name becomes the test's parameter suffix through the lambda closing
// INSTANTIATE_TEST_SUITE_P, so every name must be unique and a valid identifier.
struct MatchCase
{
    const char* name;
    QString text;
    TextQueryMatchOptions options;
    QString query;
    QList<TextRange> expected;
};

// Prints only the row name, so a failure identifies its row without dumping the texts.
void PrintTo(const MatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextQueryMatcherTable : public testing::TestWithParam<MatchCase>
{};

// Rows pin down the search steps. Overlapping: "aa" in "aaaa" yields [0,2), [1,3) and [2,4), so
// the search moves on one unit after a hit, not past it. WholeWordSkipsWordNeighbours keeps only
// [0,3) and [16,19): "con" and "_" are word neighbours, while "." is not.
TEST_P(TextQueryMatcherTable, FindsTheExpectedRanges)
{
    const MatchCase& c = GetParam();
    const TextQueryMatchResult result = TextQueryMatcher::findMatches(c.text, c.options, c.query);
    EXPECT_EQ(result.ranges, c.expected);
    // Valid queries, blank ones included, never set errorMessage; only a regex that fails to
    // compile does.
    EXPECT_FALSE(result.errorMessage.has_value());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Matches, TextQueryMatcherTable, testing::Values(
    MatchCase{"QueryIsTrimmed", u"a foo b"_s, literal, u" foo "_s, {{2, 5}}},
    MatchCase{"QueryLineBreaksUnified", u"a\nb"_s, literal, u"a\r\nb"_s, {{0, 3}}},
    MatchCase{"BlankQueryLiteral", u"a b"_s, literal, u" \t\n"_s, {}},
    MatchCase{"BlankQueryRegex", u"a b"_s, regex, u"  "_s, {}},
    MatchCase{"BlankQueryWholeWord", u"a b"_s, wholeWord, u" "_s, {}},
    MatchCase{"IgnoresCase", u"ab AB aB"_s, literal, u"Ab"_s, {{0, 2}, {3, 5}, {6, 8}}},
    MatchCase{"CaseSensitive", u"ab AB aB"_s, literalCaseSensitive, u"Ab"_s, {}},
    MatchCase{"Overlapping", u"aaaa"_s, literal, u"aa"_s, {{0, 2}, {1, 3}, {2, 4}}},
    MatchCase{"WholeWordSkipsWordNeighbours", u"cat concat cat_ cat."_s, wholeWord, u"cat"_s,
              {{0, 3}, {16, 19}}},
    MatchCase{"WholeWordLetterBefore", u"\u00e9cat"_s, wholeWord, u"cat"_s, {}},
    MatchCase{"InsideWordWithoutWholeWord", u"\u00e9cat"_s, literal, u"cat"_s, {{1, 4}}},
    MatchCase{"SurrogateHalvesAreNoWordCharacters", u"\U0001D400cat\U0001D400"_s, wholeWord,
              u"cat"_s, {{2, 5}}},
    MatchCase{"TextShorterThanQuery", u"ab"_s, literal, u"abc"_s, {}},
    MatchCase{"EmptyText", QString(), literal, u"a"_s, {}},
    MatchCase{"RegexDotAll", u"a\nb"_s, regex, u"a.b"_s, {{0, 3}}},
    MatchCase{"RegexMultiLine", u"a\nb"_s, regex, u"^b"_s, {{2, 3}}},
    MatchCase{"RegexEmptyMatchesDropped", u"abc"_s, regex, u"x*"_s, {}},
    MatchCase{"RegexIgnoresCase", u"aA"_s, regex, u"a"_s, {{0, 1}, {1, 2}}},
    MatchCase{"RegexCaseSensitive", u"aA"_s, regexCaseSensitive, u"A"_s, {{1, 2}}},
    MatchCase{"RegexLetterProperty", u"\u00e9t\u00e9 42"_s, regex, u"\\p{L}+"_s, {{0, 3}}},
    MatchCase{"RegexNumberProperty", u"\u00e9t\u00e9 42"_s, regex, u"\\p{N}+"_s, {{4, 6}}},
    MatchCase{"RegexDotTakesWholeCodePoint", u"x\U0001F600y"_s, regex, u"x.y"_s, {{0, 4}}},
    MatchCase{"RegexUnicodeEscape", u"bA"_s, regexCaseSensitive, u"\\u0041"_s, {{1, 2}}},
    MatchCase{"RegexBracedUnicodeEscape", u"a\U0001F600"_s, regex, u"\\u{1F600}"_s, {{1, 3}}},
    MatchCase{"RegexEscapedBackslashBeforeU", u"\\u0041"_s, regexCaseSensitive, u"\\\\u0041"_s,
              {{0, 6}}},
    MatchCase{"RegexAroundUnpairedSurrogate", u"ab"_s.insert(1, QChar(0xD800)) + u"b"_s, regex,
              u"b"_s, {{2, 3}, {3, 4}}},
    // Lower-casing U+0130 yields two units; every range still points into the given text.
    MatchCase{"DottedCapitalIBeforeMatch", u"\u0130\u0130x"_s, literal, u"x"_s, {{2, 3}}},
    MatchCase{"DottedCapitalIMatchedByI", u"\u0130x"_s, literal, u"i"_s, {{0, 1}}},
    MatchCase{"DottedCapitalIQuery", u"a\u0130b"_s, literal, u"\u0130"_s, {{1, 2}}},
    MatchCase{"DottedCapitalIWholeWord", u"\u0130 x"_s, wholeWord, u"x"_s, {{2, 3}}},
    MatchCase{"DottedCapitalIWholeWordNeighbour", u"\u0130x"_s, wholeWord, u"x"_s, {}}),
    [](const testing::TestParamInfo<MatchCase>& param) { return std::string(param.param.name); });
// clang-format on

TEST(TextQueryMatcherTest, InvalidRegularExpressionGivesTheErrorAndNoRanges)
{
    // "(" opens a group that is never closed, so the pattern fails to compile in regex mode.
    const TextQueryMatchResult result = TextQueryMatcher::findMatches(u"(a)"_s, regex, u"("_s);
    // Compares the whole result through operator== with the canonical failure value, not just the
    // ranges and message.
    EXPECT_EQ(result, TextQueryMatchResult::invalidRegularExpression());
    EXPECT_TRUE(result.ranges.isEmpty());
    EXPECT_EQ(result.errorMessage, u"Invalid regular expression"_s);
}

TEST(TextQueryMatcherTest, InvalidPatternIsOnlyAnErrorInRegexMode)
{
    // In literal mode "(" is plain text and is found at offset 1 of "f(x)".
    EXPECT_EQ(TextQueryMatcher::findMatches(u"f(x)"_s, literal, u"("_s).ranges,
              (QList<TextRange>{{1, 2}}));
}

TEST(TextQueryMatcherTest, RegexSearchThatLeftTextUnsearchedSaysSo)
{
    // Whether the engine gives up on the costly starts or the time budget runs out first, the
    // result must not look complete; the literal search of the same text always is.
    const QString text = QString(40, u'a') + u"b\naaa"_s;
    // Nested quantifiers on forty a's followed by "b" force heavy backtracking at each start
    // before the match fails. "b$" in the same text matches cheaply at the line end.
    const TextQueryMatchResult costly = TextQueryMatcher::findMatches(text, regex, u"(a+)+$"_s);
    EXPECT_FALSE(costly.isComplete);
    // Stopping early is not an error, so callers can tell a partial result from a bad pattern.
    EXPECT_FALSE(costly.errorMessage.has_value());
    EXPECT_TRUE(TextQueryMatcher::findMatches(text, literal, u"aaa"_s).isComplete);
    EXPECT_TRUE(TextQueryMatcher::findMatches(text, regex, u"b$"_s).isComplete);
}

TEST(TextQueryMatcherTest, WordCharacters)
{
    EXPECT_TRUE(TextQueryMatcher::isWordCharacter(u'a'));
    EXPECT_TRUE(TextQueryMatcher::isWordCharacter(u'_'));
    EXPECT_TRUE(TextQueryMatcher::isWordCharacter(u'7'));
    EXPECT_TRUE(TextQueryMatcher::isWordCharacter(u'\u00e9'));
    EXPECT_TRUE(TextQueryMatcher::isWordCharacter(u'\u00bd')); // a number, not a digit
    EXPECT_FALSE(TextQueryMatcher::isWordCharacter(u'-'));
    EXPECT_FALSE(TextQueryMatcher::isWordCharacter(u' '));
    // A lone surrogate half is never a word character. This is why
    // SurrogateHalvesAreNoWordCharacters still finds "cat" between two astral letters.
    EXPECT_FALSE(TextQueryMatcher::isWordCharacter(char16_t(0xD835)));
    EXPECT_FALSE(TextQueryMatcher::isWordCharacter(char16_t(0xDC00)));
}

// expected is nullopt only when the two texts are equal.
struct BetweenCase
{
    QString oldText;
    QString newText;
    std::optional<SearchTextEditDelta> expected;
};

TEST(SearchTextEditDeltaTest, Between)
{
    // A delta {start, oldEnd, newEnd} is the span [start, oldEnd) in the old text and [start,
    // newEnd) in the new one. "aaa" to "aa" gives {2,3,2}, so the common prefix is taken as long
    // as it can be before the suffix is matched. "abcd" to "aXYd" keeps prefix "a" and suffix "d",
    // giving {1,3,3}.
    const BetweenCase cases[] = {
        {u"abc"_s, u"abc"_s, std::nullopt},
        {u"abc"_s, u"abXc"_s, SearchTextEditDelta{2, 2, 3}},
        {u"abc"_s, u"ac"_s, SearchTextEditDelta{1, 2, 1}},
        {u"aaa"_s, u"aa"_s, SearchTextEditDelta{2, 3, 2}},
        {QString(), u"x"_s, SearchTextEditDelta{0, 0, 1}},
        {u"x"_s, QString(), SearchTextEditDelta{0, 1, 0}},
        {u"abcd"_s, u"aXYd"_s, SearchTextEditDelta{1, 3, 3}},
    };
    for (const BetweenCase& c : cases) {
        // The loop has no per-case name, so the trace labels each failure with its pair of texts.
        SCOPED_TRACE(c.oldText.toStdString() + " -> " + c.newText.toStdString());
        EXPECT_EQ(SearchTextEditDelta::between(c.oldText, c.newText), c.expected);
    }
}

// extends is true only in the two insertion rows whose insertion point equals a range boundary.
// Such a range is kept or moved rather than grown, and extendsModifiedRange flags it.
struct TransformCase
{
    SearchTextEditDelta delta;
    TextRange range;
    TextRange expected;
    bool extends;
};

TEST(SearchTextEditDeltaTest, TransformRangeAndExtension)
{
    const SearchTextEditDelta insertAt2{2, 2, 3};
    const SearchTextEditDelta removeTwoAt1{1, 3, 1};
    const SearchTextEditDelta replaceOneByThreeAt2{2, 3, 5};
    // A range after the edit shifts by newEnd minus oldEnd ({5,6} becomes {6,7}). A range lying
    // wholly inside a removal becomes none(). A range containing the removal shrinks ({0,4}
    // becomes {0,2}). A range containing a replacement grows by its net length ({1,4} becomes
    // {1,6}).
    const TransformCase cases[] = {
        {insertAt2, {0, 2}, {0, 2}, true},
        {insertAt2, {2, 4}, {3, 5}, true},
        {insertAt2, {1, 3}, {1, 4}, false},
        {insertAt2, {5, 6}, {6, 7}, false},
        {removeTwoAt1, {1, 3}, TextRange::none(), false},
        {removeTwoAt1, {0, 4}, {0, 2}, false},
        {removeTwoAt1, {3, 5}, {1, 3}, false},
        {removeTwoAt1, {2, 3}, TextRange::none(), false},
        {removeTwoAt1, {0, 1}, {0, 1}, false},
        {replaceOneByThreeAt2, {2, 3}, {2, 5}, false},
        {replaceOneByThreeAt2, {1, 4}, {1, 6}, false},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "edit (" << c.delta.start << ", " << c.delta.oldEnd
                                        << ", " << c.delta.newEnd << ") range [" << c.range.start
                                        << ", " << c.range.end << ")");
        EXPECT_EQ(c.delta.transformRange(c.range), c.expected);
        EXPECT_EQ(c.delta.extendsModifiedRange(c.range), c.extends);
    }
}

} // namespace
} // namespace vellora
