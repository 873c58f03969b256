/*
 * Tests regex search with ECMAScript pattern rules: which patterns compile, which ranges are
 * found, and when a result is marked incomplete. RegexTextSearch::findAll takes text, pattern,
 * case sensitivity and a time budget, and returns no value for a pattern it refuses. A result
 * counts as incomplete when the budget runs out or when start positions that exhaust the engine
 * are skipped. CompiledRegex compiles a pattern once and then searches with findFirst or findAll.
 * translateEcmaScriptPattern refuses syntax that belongs to the engine and not to ECMAScript.
 */
#include "core/utils/ecma_script_pattern.h"
#include "core/utils/regex_text_search.h"
#include "text_range_printing.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Ranges = QList<TextRange>;
// Short names keep each row of the case table on one line.
constexpr auto kSensitive = Qt::CaseSensitive;
constexpr auto kInsensitive = Qt::CaseInsensitive;
// Long enough that no machine reaches it: results then depend on the engine alone.
constexpr std::chrono::hours kUnbounded{1};

// One row of the conformance table. For a refused pattern the text is left empty, because no
// search takes place.
struct EcmaScriptCase
{
    QString pattern;
    QString text;
    Qt::CaseSensitivity caseSensitivity;
    std::optional<Ranges> expected; // none: the pattern is not valid ECMAScript
};

// Every row gives the ranges that ECMAScript's own engine finds with the flags "gmsu" (plus "i"
// where case is ignored), dropping empty matches; none marks a pattern it refuses.
TEST(RegexTextSearchTest, PatternsBehaveAsInEcmaScript)
{
    // clang-format off
    const EcmaScriptCase cases[] = {
        {u"\\d+"_s, u"\u06634"_s, kSensitive, Ranges{{1, 2}}},
        {u"\\w+"_s, u"\u00e9_a1"_s, kSensitive, Ranges{{1, 4}}},
        {u"\\bcat\\b"_s, u"\u00e9cat cat"_s, kSensitive, Ranges{{1, 4}, {5, 8}}},
        {u"\u00e9"_s, u"\u00c9"_s, kInsensitive, Ranges{{0, 1}}},
        {u"\u03c3"_s, u"\u03a3\u03c2"_s, kInsensitive, Ranges{{0, 1}, {1, 2}}},
        {u"k"_s, u"\u212a"_s, kInsensitive, Ranges{{0, 1}}},
        {u"^b"_s, u"a\rb"_s, kSensitive, Ranges{{2, 3}}},
        {u"a$"_s, u"a\rb"_s, kSensitive, Ranges{{0, 1}}},
        {u"^b"_s, u"a\u2028b"_s, kSensitive, Ranges{{2, 3}}},
        {u"^b"_s, u"a\u2029b"_s, kSensitive, Ranges{{2, 3}}},
        {u"a$"_s, u"a\r\nb"_s, kSensitive, Ranges{{0, 1}}},
        {u"^\\n"_s, u"a\r\nb"_s, kSensitive, Ranges{{2, 3}}},
        {u"^b"_s, u"a" u"\x85" u"b"_s, kSensitive, Ranges{}},
        {u"a$"_s, u"a\fb"_s, kSensitive, Ranges{}},
        {u"a.b"_s, u"a\u2028b"_s, kSensitive, Ranges{{0, 3}}},
        {u"[^]"_s, u"a\n"_s, kSensitive, Ranges{{0, 1}, {1, 2}}},
        {u"[]"_s, u"a"_s, kSensitive, Ranges{}},
        {u"a[]?b"_s, u"ab"_s, kSensitive, Ranges{{0, 2}}},
        {u"(a)?b\\1"_s, u"b"_s, kSensitive, Ranges{{0, 1}}},
        {u"(?<n>a)\\k<n>"_s, u"aa"_s, kSensitive, Ranges{{0, 2}}},
        {u"\\1(a)"_s, u"a"_s, kSensitive, Ranges{{0, 1}}},
        {u"\\s+"_s, u"a\u00a0\ufeffb"_s, kSensitive, Ranges{{1, 3}}},
        {u"\\S+"_s, u"a\u00a0\ufeffb"_s, kSensitive, Ranges{{0, 1}, {3, 4}}},
        {u"[^\\S\\n]+"_s, u"a \n b"_s, kSensitive, Ranges{{1, 2}, {3, 4}}},
        {u"[\\S\\n]+"_s, u"a \n b"_s, kSensitive, Ranges{{0, 1}, {2, 3}, {4, 5}}},
        {u"[\\s\\d]+"_s, u"a 1\tb"_s, kSensitive, Ranges{{1, 4}}},
        {u"\\uD83D\\uDE00"_s, u"x\U0001f600"_s, kSensitive, Ranges{{1, 3}}},
        {u"\\v"_s, u"\v\n"_s, kSensitive, Ranges{{0, 1}}},
        {u"\\cJ"_s, u"a\n"_s, kSensitive, Ranges{{1, 2}}},
        {u"a+?"_s, u"aaa"_s, kSensitive, Ranges{{0, 1}, {1, 2}, {2, 3}}},
        {u"a*?"_s, u"aa"_s, kSensitive, Ranges{}},
        {u"(?<=a)b"_s, u"ab"_s, kSensitive, Ranges{{1, 2}}},
        {u"\\W"_s, u"\u00e9"_s, kSensitive, Ranges{{0, 1}}},
        {u"\\p{Letter}+"_s, u"a\u00e91"_s, kSensitive, Ranges{{0, 2}}},
        {u"\\p{Script=Greek}"_s, u"a\u03b2"_s, kSensitive, Ranges{{1, 2}}},
        {u"\\P{Assigned}"_s, u"a\u0378"_s, kSensitive, Ranges{{1, 2}}},
        {u"[\\-]"_s, u"a-b"_s, kSensitive, Ranges{{1, 2}}},
        {u"\\/"_s, u"a/b"_s, kSensitive, Ranges{{1, 2}}},
        {u"\\0"_s, u"a" u"\x00"_s, kSensitive, Ranges{{1, 2}}},
        {u"\\u{1F600}"_s, u"\U0001f600"_s, kSensitive, Ranges{{0, 2}}},
        {u"[\\u{1F600}-\\u{1F601}]"_s, u"x\U0001f601"_s, kSensitive, Ranges{{1, 3}}},
        {u"\\x41"_s, u"A"_s, kSensitive, Ranges{{0, 1}}},
        {u"(?:ab)+"_s, u"abab"_s, kSensitive, Ranges{{0, 4}}},
        {u"a|"_s, u"ba"_s, kSensitive, Ranges{{1, 2}}},
        {u"\\a"_s, {}, kSensitive, std::nullopt},
        {u"{"_s, {}, kSensitive, std::nullopt},
        {u"a{"_s, {}, kSensitive, std::nullopt},
        {u"}"_s, {}, kSensitive, std::nullopt},
        {u"]"_s, {}, kSensitive, std::nullopt},
        {u"(?=a)*"_s, {}, kSensitive, std::nullopt},
        {u"a**"_s, {}, kSensitive, std::nullopt},
        {u"a*+"_s, {}, kSensitive, std::nullopt},
        {u"\\2(a)"_s, {}, kSensitive, std::nullopt},
        {u"\\k<m>(?<n>a)"_s, {}, kSensitive, std::nullopt},
        {u"(?i)a"_s, {}, kSensitive, std::nullopt},
        {u"\\Qa\\E"_s, {}, kSensitive, std::nullopt},
        {u"[\\d-z]"_s, {}, kSensitive, std::nullopt},
        {u"[z-a]"_s, {}, kSensitive, std::nullopt},
        {u"\\p{letter}"_s, {}, kSensitive, std::nullopt},
        {u"\\u{110000}"_s, {}, kSensitive, std::nullopt},
        {u"\\c1"_s, {}, kSensitive, std::nullopt},
        {u"\\x4"_s, {}, kSensitive, std::nullopt},
        {u"\\-"_s, {}, kSensitive, std::nullopt},
        {u"(*ACCEPT)"_s, {}, kSensitive, std::nullopt},
        {u"\\z"_s, {}, kSensitive, std::nullopt},
        {u"\\A"_s, {}, kSensitive, std::nullopt},
        {u"(?#c)"_s, {}, kSensitive, std::nullopt},
        {u"\\012"_s, {}, kSensitive, std::nullopt},
        {u"a{2,1}"_s, {}, kSensitive, std::nullopt},
        {u"a{,2}"_s, {}, kSensitive, std::nullopt},
        {u"(?<a>x)(?<a>y)"_s, {}, kSensitive, std::nullopt},
        {u"^*"_s, {}, kSensitive, std::nullopt},
        {u"\\b+"_s, {}, kSensitive, std::nullopt},
        {u"("_s, {}, kSensitive, std::nullopt},
        {u")"_s, {}, kSensitive, std::nullopt},
        {u"[a"_s, {}, kSensitive, std::nullopt},
        {u"\\"_s, {}, kSensitive, std::nullopt},
        {u"\\e"_s, {}, kSensitive, std::nullopt},
        {u"\\p{Script=Greek"_s, {}, kSensitive, std::nullopt},
        {u"[\\B]"_s, {}, kSensitive, std::nullopt},
        {u"(?<1a>x)"_s, {}, kSensitive, std::nullopt},
    };
    // clang-format on
    for (const EcmaScriptCase& c : cases) {
        // The trace names both the pattern and the text, so a failing row among dozens can be
        // found.
        SCOPED_TRACE(c.pattern.toStdString() + " in " + c.text.toStdString());
        const std::optional<RegexSearchResult> result =
            RegexTextSearch::findAll(c.text, c.pattern, c.caseSensitivity, kUnbounded);
        // Validity must agree first, since only a compiled pattern has ranges to compare. With an
        // unbounded budget, every accepted search must also report itself complete.
        ASSERT_EQ(result.has_value(), c.expected.has_value());
        if (result) {
            EXPECT_EQ(result->ranges, *c.expected);
            EXPECT_TRUE(result->isComplete);
        }
    }
}

TEST(RegexTextSearchTest, StartPositionThatExhaustsTheEngineIsSkippedAndTheSearchGoesOn)
{
    // Every start inside the run of a's backtracks exponentially before failing at the b; the
    // third line still holds a match.
    const QString text = QString(30, u'a') + u"b\naaa"_s;
    // The pattern needs $ right after a run of a's. The first line ends in b, so only the last
    // line can match.
    const std::optional<RegexSearchResult> result =
        RegexTextSearch::findAll(text, u"(a+)+$"_s, kSensitive, kUnbounded);
    ASSERT_TRUE(result.has_value());
    // Units 0 to 29 are a's, 30 is the b and 31 the line feed, so the final aaa spans 32 to 35. In
    // multiline mode $ matches at the end of the text.
    EXPECT_EQ(result->ranges, (Ranges{{32, 35}}));
    // Whether the skipped starts would have matched is unknown, so the search says so.
    EXPECT_FALSE(result->isComplete);
}

TEST(RegexTextSearchTest, MatchesAroundASkippedStartAreAllFound)
{
    // Each costly run is 29 units, so the x's sit at 0, 30 and 60. The (a+)+c branch never matches
    // and exhausts the engine at starts inside the runs, yet the x branch is still tried at every
    // other start.
    const QString costly = QString(28, u'a') + u'b';
    const QString text = u"x"_s + costly + u"x"_s + costly + u"x"_s;
    const std::optional<RegexSearchResult> result =
        RegexTextSearch::findAll(text, u"(a+)+c|x"_s, kSensitive, kUnbounded);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->ranges, (Ranges{{0, 1}, {30, 31}, {60, 61}}));
    // Skipped starts make the result incomplete even though every x was found.
    EXPECT_FALSE(result->isComplete);
}

TEST(RegexTextSearchTest, SpentBudgetEndsTheSearchAsIncomplete)
{
    // A zero budget is spent before any match. The search returns empty ranges marked incomplete,
    // not a complete result with no matches.
    const std::optional<RegexSearchResult> result =
        RegexTextSearch::findAll(u"abc"_s, u"b"_s, kSensitive, std::chrono::milliseconds(0));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->ranges.isEmpty());
    EXPECT_FALSE(result->isComplete);
}

TEST(RegexTextSearchTest, OrdinarySearchIsComplete)
{
    // Called without a budget, so the default one applies; a trivial search finishes inside it.
    const std::optional<RegexSearchResult> result =
        RegexTextSearch::findAll(u"abcb"_s, u"b"_s, kSensitive);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->ranges, (Ranges{{1, 2}, {3, 4}}));
    EXPECT_TRUE(result->isComplete);
}

TEST(CompiledRegexTest, FirstMatchCountsAnEmptyOne)
{
    // findFirst keeps an empty match: b* matches nothing at 0, before the 'a'. findAll drops empty
    // matches and returns only the bb at 1 to 3.
    const std::optional<CompiledRegex> optionalB = CompiledRegex::compile(u"b*"_s, kSensitive);
    ASSERT_TRUE(optionalB.has_value());
    EXPECT_EQ(optionalB->findFirst(u"abb"_s), (TextRange{0, 0}));
    EXPECT_EQ(optionalB->findAll(u"abb"_s).ranges, (Ranges{{1, 3}}));
    // An engine directive and an unterminated class both fail, so compile gives no value for
    // either.
    EXPECT_EQ(CompiledRegex::compile(u"(*LIMIT_MATCH=1)a"_s, kSensitive), std::nullopt);
    EXPECT_EQ(CompiledRegex::compile(u"[a-"_s, kSensitive), std::nullopt);
}

TEST(CompiledRegexTest, LiteralPatternMatchesItsTextOnly)
{
    struct Case
    {
        QString literal;
        QString text;
        Qt::CaseSensitivity caseSensitivity;
        std::optional<TextRange> expected;
    };
    // Literal patterns take ., (*, \E and $ as plain text. Case-insensitive matching folds É to é,
    // while case-sensitive matching finds nothing.
    const Case cases[] = {
        {u"a.b"_s, u"axb a.b"_s, kSensitive, TextRange{4, 7}},
        {u"(*"_s, u"x(*"_s, kSensitive, TextRange{1, 3}},
        {u"\\E$"_s, u"\\E$"_s, kSensitive, TextRange{0, 3}},
        {u"\u00c9->"_s, u"x\u00e9->"_s, kInsensitive, TextRange{1, 4}},
        {u"\u00c9->"_s, u"x\u00e9->"_s, kSensitive, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompiledRegex::literal(c.literal, c.caseSensitivity).findFirst(c.text),
                  c.expected)
            << c.literal.toStdString();
}

// Each pattern is engine syntax with no ECMAScript meaning here, so translation must refuse it
// rather than pass it through.
TEST(EcmaScriptPatternTest, EngineDirectivesAndOptionSettingsAreRefused)
{
    // Written at the start of a pattern, these would change the engine's own limits or modes.
    for (const QString& pattern :
         {u"(*LIMIT_MATCH=1)a"_s, u"(*CR)a"_s, u"(?x) a"_s, u"\\K"_s, u"(?|a)"_s, u"(?>a)"_s})
        EXPECT_EQ(translateEcmaScriptPattern(pattern), std::nullopt) << pattern.toStdString();
}

} // namespace
} // namespace vellora
