/*
 * Tests WorkspaceSearchMatcher's pieces. Text is split into tokens and queries into chunks, and
 * the query kind decides whether token matching is used. findAllMatches is checked across option
 * sets, and chunk and best-field lookup run on a tokenised field. Further tests cover all-chunks
 * matching across fields, case-aware indexOfText, and parsing <mark> tags into plain text with
 * highlight ranges. Ranges are half-open UTF-16 offsets into the text as given, even where
 * lower-casing changes lengths.
 */
#include "core/utils/workspace_search_matcher.h"
#include "text_range_printing.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {

// Found by argument-dependent lookup, so it must live in vellora beside the chunk type, not in the
// unnamed namespace.
inline void PrintTo(const WorkspaceSearchChunk& chunk, std::ostream* os)
{
    *os << '"' << chunk.text.toStdString() << "\" tokens " << chunk.tokens.join(u'|').toStdString();
}

namespace {

// The default is literal, case-insensitive, and allows prefix matches.
constexpr WorkspaceSearchMatchOptions plain{};
constexpr WorkspaceSearchMatchOptions caseSensitive{.isCaseSensitive = true};
constexpr WorkspaceSearchMatchOptions wholeWordSearch{.isWholeWord = true};
constexpr WorkspaceSearchMatchOptions regexSearch{.isRegexMode = true};

TEST(WorkspaceSearchMatcherTest, TokenizeByCodePoint)
{
    // Tokens are runs of word code points. The astral letter counts as one letter, so "a", it and
    // "b" form one token spanning four units. "_" and digits join a token, while ", " and " -"
    // split tokens. U+00BD forms a token of its own.
    const QList<WorkspaceSearchTokenSpan> tokens =
        WorkspaceSearchMatcher::tokenize(u"a\U0001D400b, c_1 -\u00bd"_s);
    const QList<WorkspaceSearchTokenSpan> expected{
        {u"a\U0001D400b"_s, 0, 4}, {u"c_1"_s, 6, 9}, {u"\u00bd"_s, 11, 12}};
    EXPECT_EQ(tokens, expected);
    // A text made only of separators gives no tokens.
    EXPECT_TRUE(WorkspaceSearchMatcher::tokenize(u" -- "_s).isEmpty());
}

TEST(WorkspaceSearchMatcherTest, SearchChunks)
{
    // Chunks split on runs of white space. Each chunk keeps its raw text and its word tokens, so
    // "-" splits "Foo-bar" into two tokens but leaves it one chunk.
    EXPECT_EQ(WorkspaceSearchMatcher::searchChunks(u"  Foo-bar\tbaz "_s),
              (QList<WorkspaceSearchChunk>{{u"Foo-bar"_s, {u"Foo"_s, u"bar"_s}},
                                           {u"baz"_s, {u"baz"_s}}}));
    // A chunk without word characters is kept, with an empty token list.
    EXPECT_EQ(WorkspaceSearchMatcher::searchChunks(u"!!"_s),
              (QList<WorkspaceSearchChunk>{{u"!!"_s, {}}}));
    EXPECT_TRUE(WorkspaceSearchMatcher::searchChunks(u"   "_s).isEmpty());
    // U+0085 is no run white space, so it does not split a chunk.
    EXPECT_EQ(WorkspaceSearchMatcher::searchChunks(u"a\u0085b"_s),
              (QList<WorkspaceSearchChunk>{{u"a\u0085b"_s, {u"a"_s, u"b"_s}}}));
}

TEST(WorkspaceSearchMatcherTest, QueryKinds)
{
    // A leading quote counts only when more text follows it.
    EXPECT_TRUE(WorkspaceSearchMatcher::hasQuotedTokenQuery(u"\"foo"_s));
    EXPECT_FALSE(WorkspaceSearchMatcher::hasQuotedTokenQuery(u"\""_s));
    EXPECT_FALSE(WorkspaceSearchMatcher::hasQuotedTokenQuery(u"foo"_s));
    // Token matching needs at least one word token somewhere in the query; "-> !" and blank
    // queries have none.
    EXPECT_TRUE(WorkspaceSearchMatcher::usesTokenMatching(u"-> x"_s));
    EXPECT_FALSE(WorkspaceSearchMatcher::usesTokenMatching(u"-> !"_s));
    EXPECT_FALSE(WorkspaceSearchMatcher::usesTokenMatching(u"   "_s));
}

struct FindAllCase
{
    const char* name;
    QString text;
    WorkspaceSearchMatchOptions options;
    QString query;
    QList<TextRange> expected;
};

void PrintTo(const FindAllCase& c, std::ostream* os)
{
    *os << c.name;
}

class WorkspaceFindAllTable : public testing::TestWithParam<FindAllCase>
{};

TEST_P(WorkspaceFindAllTable, FindsTheExpectedRanges)
{
    const FindAllCase& c = GetParam();
    // ChunkPrefix: the chunk "foo,ba" matches its tokens in order across ", " to give [2,9), with
    // "ba" a prefix of "bar". Whole-word mode rejects that prefix but accepts "foo,bar" as [2,10).
    // Separators between tokens are not compared literally, but "_" is a word character, so
    // "foo_bar" is one token and "foo-bar" finds nothing.
    EXPECT_EQ(WorkspaceSearchMatcher::findAllMatches(c.text, c.options, c.query), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Matches, WorkspaceFindAllTable, testing::Values(
    FindAllCase{"ChunkPrefix", u"x Foo, bar y"_s, plain, u"foo,ba"_s, {{2, 9}}},
    FindAllCase{"ChunkPrefixNotWholeWord", u"x Foo, bar y"_s, wholeWordSearch, u"foo,ba"_s, {}},
    FindAllCase{"ChunkWholeWord", u"x Foo, bar y"_s, wholeWordSearch, u"foo,bar"_s, {{2, 10}}},
    FindAllCase{"TwoChunks", u"x Foo, bar y"_s, plain, u"foo ba"_s, {{2, 5}, {7, 9}}},
    FindAllCase{"TwoChunksWholeWord", u"x Foo, bar y"_s, wholeWordSearch, u"foo ba"_s, {{2, 5}}},
    FindAllCase{"ChunkOverSpace", u"foo bar"_s, plain, u"foo-bar"_s, {{0, 7}}},
    FindAllCase{"ChunkOverDot", u"foo.bar"_s, plain, u"foo-bar"_s, {{0, 7}}},
    FindAllCase{"UnderscoreJoinsTokens", u"foo_bar"_s, plain, u"foo-bar"_s, {}},
    FindAllCase{"Prefix", u"prompt"_s, plain, u"prom"_s, {{0, 4}}},
    FindAllCase{"PrefixNotWholeWord", u"prompt"_s, wholeWordSearch, u"prom"_s, {}},
    FindAllCase{"WholeWordToken", u"a prom b"_s, wholeWordSearch, u"prom"_s, {{2, 6}}},
    FindAllCase{"CaseSensitiveTokens", u"Foo foo"_s, caseSensitive, u"foo"_s, {{4, 7}}},
    FindAllCase{"RepeatedRangeOnce", u"foo bar"_s, plain, u"foo foo"_s, {{0, 3}}},
    FindAllCase{"SortedByStartThenEnd", u"foo bar foobar"_s, plain, u"foob bar foo"_s,
                {{0, 3}, {4, 7}, {8, 11}, {8, 12}}},
    FindAllCase{"OverlappingChunkMatches", u"a a a"_s, plain, u"a-a"_s, {{0, 3}, {2, 5}}},
    FindAllCase{"PunctuationLiteral", u"a->b"_s, plain, u"->"_s, {{1, 3}}},
    FindAllCase{"PunctuationOverlapping", u"---"_s, plain, u"--"_s, {{0, 2}, {1, 3}}},
    FindAllCase{"PunctuationKeepsInnerWhitespace", u"! ? !?"_s, plain, u"! ?"_s, {{0, 3}}},
    FindAllCase{"TokenlessChunkBesideTokens", u"x -> y"_s, plain, u"-> y"_s, {{2, 4}, {5, 6}}},
    FindAllCase{"QuotedTokenQuery", u"say \"foo\""_s, plain, u"\"foo"_s, {}},
    FindAllCase{"RegexMode", u"ab12cd3"_s, regexSearch, u"\\d+"_s, {{2, 4}, {6, 7}}},
    FindAllCase{"InvalidRegexGivesNothing", u"(a)"_s, regexSearch, u"("_s, {}},
    FindAllCase{"EmptyText", QString(), plain, u"a"_s, {}},
    FindAllCase{"BlankQuery", u"a"_s, plain, u" "_s, {}},
    // Lower-casing U+0130 lengthens it; ranges still point into the given text.
    FindAllCase{"DottedCapitalIBeforeLiteral", u"\u0130\u0130->"_s, plain, u"->"_s, {{2, 4}}},
    FindAllCase{"DottedCapitalIToken", u"\u0130stanbul"_s, plain, u"\u0130st"_s, {{0, 3}}},
    FindAllCase{"DottedCapitalITokenByI", u"x \u0130"_s, plain, u"i"_s, {{2, 3}}}),
    [](const testing::TestParamInfo<FindAllCase>& param) { return std::string(param.param.name); });
// clang-format on

TEST(WorkspaceSearchMatcherTest, ChunkMatchAndBestFieldMatch)
{
    // Tokens are ab [0,2), cde [3,6) and fg [7,9).
    const WorkspaceSearchableField field = WorkspaceSearchableField::fromText(u"ab cde fg"_s);
    const QList<WorkspaceSearchChunk> laterFirst =
        WorkspaceSearchMatcher::searchChunks(u"fg cde"_s);
    // A single chunk is looked up anywhere in the field: fg at [7,9).
    EXPECT_EQ(WorkspaceSearchMatcher::findChunkMatch(field, laterFirst[0], plain),
              (TextRange{7, 9}));
    // The best match is the earliest-starting one, cde at 3, not the match of the first chunk.
    EXPECT_EQ(WorkspaceSearchMatcher::findBestFieldMatch(field, laterFirst, plain),
              (TextRange{3, 6}));

    const QList<WorkspaceSearchChunk> sameStart = WorkspaceSearchMatcher::searchChunks(u"cd cde"_s);
    // "cd" as a prefix and "cde" both start at 3. The result is [3,5), the first chunk's and the
    // shorter match.
    EXPECT_EQ(WorkspaceSearchMatcher::findBestFieldMatch(field, sameStart, plain),
              (TextRange{3, 5}));

    const QList<WorkspaceSearchChunk> none = WorkspaceSearchMatcher::searchChunks(u"zz"_s);
    EXPECT_EQ(WorkspaceSearchMatcher::findChunkMatch(field, none[0], plain), std::nullopt);
    EXPECT_EQ(WorkspaceSearchMatcher::findBestFieldMatch(field, none, plain), std::nullopt);
    // A default chunk without text matches nothing.
    EXPECT_EQ(WorkspaceSearchMatcher::findChunkMatch(field, WorkspaceSearchChunk{}, plain),
              std::nullopt);
}

TEST(WorkspaceSearchMatcherTest, MatchesAllChunks)
{
    const QList<WorkspaceSearchableField> fields{WorkspaceSearchableField::fromText(u"Alpha"_s),
                                                 WorkspaceSearchableField::fromText(u"beta"_s)};
    // Each chunk may be found in any field: "alp" in Alpha, "bet" in beta.
    const auto matchesAll = [&](const QString& query, const WorkspaceSearchMatchOptions& options) {
        return WorkspaceSearchMatcher::matchesAllChunks(
            fields, WorkspaceSearchMatcher::searchChunks(query), options);
    };
    EXPECT_TRUE(matchesAll(u"alp bet"_s, plain));
    EXPECT_FALSE(matchesAll(u"alp gam"_s, plain));
    // Case-sensitive, "alp" misses "Alpha".
    EXPECT_FALSE(matchesAll(u"alp bet"_s, caseSensitive));
    // An empty query has no chunks, so it matches trivially.
    EXPECT_TRUE(matchesAll(QString(), plain));
}

TEST(WorkspaceSearchMatcherTest, IndexOfText)
{
    // The Qt::CaseSensitivity argument picks the comparison; -1 means not found.
    EXPECT_EQ(WorkspaceSearchMatcher::indexOfText(u"Hello"_s, u"LL"_s, Qt::CaseInsensitive), 2);
    EXPECT_EQ(WorkspaceSearchMatcher::indexOfText(u"Hello"_s, u"LL"_s, Qt::CaseSensitive), -1);
    EXPECT_EQ(WorkspaceSearchMatcher::indexOfText(u"Hello"_s, u"ll"_s, Qt::CaseSensitive), 2);
    EXPECT_EQ(WorkspaceSearchMatcher::indexOfText(u"Hello"_s, u"x"_s, Qt::CaseInsensitive), -1);
    // Found after two characters whose lower case is longer: the index is in the given text.
    EXPECT_EQ(WorkspaceSearchMatcher::indexOfText(u"\u0130\u0130x"_s, u"X"_s, Qt::CaseInsensitive),
              2);
}

struct MarkedCase
{
    QString input;
    WorkspaceSearchMarkedText expected;
};

TEST(WorkspaceSearchMatcherTest, ParseMarkedText)
{
    // An unclosed <mark> runs to the end of the text, and a stray </mark> is dropped. A second
    // <mark> inside an open one is ignored ({0,2}), and an empty pair yields no range. Removing a
    // tag can join the characters around it into "<mark>", which is then kept as text.
    const MarkedCase cases[] = {
        {u"plain"_s, {u"plain"_s, {}}},
        {u"a<mark>b</mark>c"_s, {u"abc"_s, {{1, 2}}}},
        {u"a<mark>bc"_s, {u"abc"_s, {{1, 3}}}},
        {u"ab</mark>c"_s, {u"abc"_s, {}}},
        {u"<mark>a<mark>b</mark>c"_s, {u"abc"_s, {{0, 2}}}},
        {u"a<mark></mark>b"_s, {u"ab"_s, {}}},
        {u"<mark>a</mark> <mark>b</mark>"_s, {u"a b"_s, {{0, 1}, {2, 3}}}},
        {u"a<mark>"_s, {u"a"_s, {}}},
        {u"<mar<mark>k>"_s, {u"<mark>"_s, {{4, 6}}}},
    };
    for (const MarkedCase& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(WorkspaceSearchMatcher::parseMarkedText(c.input), c.expected);
    }
}

} // namespace
} // namespace vellora
