// Property test: no range that a matcher or the projection hands out lies outside its text,
// for seeded random texts and queries that mix surrogate pairs, unpaired surrogate halves,
// characters whose lower case is longer (U+0130), white space and mark tags.
#include "core/utils/dialog_prompt_text_projection.h"
#include "core/utils/search_text_edit_delta.h"
#include "core/utils/text_query_matcher.h"
#include "core/utils/workspace_search_matcher.h"
#include "text_range_printing.h"

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Deterministic generator: a fixed seed replays the same texts, ranges and numbers, so a failing
// round can be reproduced.
class RandomText
{
public:
    explicit RandomText(std::uint32_t seed)
        : m_engine(seed)
    {}

    // Builds a text from zero to maxPieces pieces, so empty texts occur too.
    QString next(int maxPieces)
    {
        // Static, so the list is built once and shared by every instance.
        static const QStringList pieces{
            u"a"_s,          u"A"_s,          u"b"_s,          u"i"_s,      u"_"_s,
            u"-"_s,          u"."_s,          u"\""_s,         u" "_s,      u"\t"_s,
            u"\r\n"_s,       u"\r"_s,         u"\n"_s,         u"\u0085"_s, u"\u00a0"_s,
            u"\u0130"_s,     u"\u00e9"_s,     u"\u00df"_s,     u"\u03a3"_s, u"\U0001D400"_s,
            u"\U0001F600"_s, u"\U00010428"_s, u"\U00010400"_s, u"<mark>"_s, u"</mark>"_s,
            u"*"_s,          u"|"_s,          u"("_s,          u"\u212a"_s, u"7"_s};
        std::uniform_int_distribution<int> count(0, maxPieces);
        // The two indices past the end of the list are not pieces; they select the unpaired
        // surrogate halves below, which can then sit beside the pieces' surrogate pairs.
        std::uniform_int_distribution<int> pick(0, int(pieces.size()) + 1);
        QString text;
        for (int n = count(m_engine); n > 0; --n) {
            const int index = pick(m_engine);
            if (index == pieces.size())
                text.append(QChar(0xD835)); // an unpaired high half
            else if (index == pieces.size() + 1)
                text.append(QChar(0xDC00)); // an unpaired low half
            else
                text.append(pieces[index]);
        }
        return text;
    }

    // Both ends are drawn from [0, length] and then ordered. The range may therefore be empty, may
    // end at length, and may split a surrogate pair.
    TextRange rangeWithin(qsizetype length)
    {
        std::uniform_int_distribution<qsizetype> offset(0, length);
        qsizetype a = offset(m_engine);
        qsizetype b = offset(m_engine);
        return {std::min(a, b), std::max(a, b)};
    }

    int between(int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(m_engine);
    }

private:
    std::mt19937 m_engine;
};

// Requires 0 <= start <= end <= length for each range; an empty list passes.
void expectInside(const QList<TextRange>& ranges, qsizetype length, const QString& what)
{
    for (const TextRange& range : ranges) {
        EXPECT_TRUE(range.start >= 0 && range.start <= range.end && range.end <= length)
            << what.toStdString() << " gave [" << range.start << ", " << range.end
            << ") for a text of " << length;
    }
}

// Number of rounds for the edit-delta and projection tests.
constexpr int kRounds = 1500;
// Each round of the matcher test compiles sixteen patterns; fewer rounds keep it quick.
constexpr int kMatcherRounds = 400;

TEST(TextRangeBoundsTest, MatcherRangesStayInsideTheText)
{
    RandomText random(20240611u);
    for (int round = 0; round < kMatcherRounds; ++round) {
        const QString text = random.next(14);
        const QString query = random.next(4);
        // The three low bits of flags run through all eight combinations of regex, case
        // sensitivity and whole word. They are passed in that order to both option types.
        for (int flags = 0; flags < 8; ++flags) {
            const bool isRegex = flags & 1;
            const bool isCaseSensitive = flags & 2;
            const bool isWholeWord = flags & 4;
            expectInside(
                TextQueryMatcher::findMatches(text, {isRegex, isCaseSensitive, isWholeWord}, query)
                    .ranges,
                text.size(), u"findMatches"_s);
            expectInside(WorkspaceSearchMatcher::findAllMatches(
                             text, {isRegex, isCaseSensitive, isWholeWord}, query),
                         text.size(), u"findAllMatches"_s);
        }
        // Tokenised once; the same field feeds findBestFieldMatch and the token bounds check
        // below.
        const WorkspaceSearchableField field = WorkspaceSearchableField::fromText(text);
        const QList<WorkspaceSearchChunk> chunks = WorkspaceSearchMatcher::searchChunks(query);
        for (const bool wholeWords : {false, true}) {
            if (const auto best = WorkspaceSearchMatcher::findBestFieldMatch(
                    field, chunks, WorkspaceSearchMatchOptions{.isWholeWord = wholeWords}))
                expectInside({*best}, text.size(), u"findBestFieldMatch"_s);
        }
        for (const WorkspaceSearchTokenSpan& token : field.tokens)
            expectInside({{token.start, token.end}}, text.size(), u"tokenize"_s);
        const qsizetype index =
            WorkspaceSearchMatcher::indexOfText(text, query, Qt::CaseInsensitive);
        // Only the upper bound is checked, so -1 for "not found" passes.
        EXPECT_LE(index, text.size());

        const WorkspaceSearchMarkedText marked = WorkspaceSearchMatcher::parseMarkedText(text);
        // The tags are removed from the text, so the ranges are checked against marked.text, not
        // the input.
        expectInside(marked.ranges, marked.text.size(), u"parseMarkedText"_s);
    }
}

TEST(TextRangeBoundsTest, EditDeltaKeepsRangesInsideTheNewText)
{
    RandomText random(7u);
    for (int round = 0; round < kRounds; ++round) {
        const QString oldText = random.next(8);
        const QString newText = random.next(8);
        const auto delta = SearchTextEditDelta::between(oldText, newText);
        // No delta must mean no change, so the texts have to be equal.
        if (!delta) {
            EXPECT_EQ(oldText, newText);
            continue;
        }
        EXPECT_LE(delta->start, delta->oldEnd);
        EXPECT_LE(delta->start, delta->newEnd);
        EXPECT_LE(delta->oldEnd, oldText.size());
        EXPECT_LE(delta->newEnd, newText.size());
        // The range is drawn in old-text offsets. It must land inside the new text unless
        // transformRange discards it as none().
        const TextRange moved = delta->transformRange(random.rangeWithin(oldText.size()));
        if (moved != TextRange::none())
            expectInside({moved}, newText.size(), u"transformRange"_s);
    }
}

TEST(TextRangeBoundsTest, ProjectionStaysInsideBothTexts)
{
    RandomText random(99u);
    for (int round = 0; round < kRounds; ++round) {
        const QString source = random.next(14);
        // Picks each whitespace mode with equal odds.
        const auto whitespace = random.between(0, 1) == 1
                                    ? DialogPromptTextProjection::Whitespace::preserve
                                    : DialogPromptTextProjection::Whitespace::collapse;
        const auto projection =
            DialogPromptTextProjection::fromSource(random.between(3, 12), whitespace, source);
        // One source offset per display unit plus one for the end, so every display offset,
        // including text.size(), maps into the source. Being sorted and bounded makes any display
        // range map to an ordered source range.
        ASSERT_EQ(projection.sourceOffsets.size(), projection.text.size() + 1);
        EXPECT_TRUE(
            std::is_sorted(projection.sourceOffsets.cbegin(), projection.sourceOffsets.cend()));
        EXPECT_GE(projection.sourceOffsets.first(), 0);
        EXPECT_LE(projection.sourceOffsets.last(), source.size());

        const TextRange sourceRange = random.rangeWithin(source.size());
        // One source range may map to several display ranges, so a list comes back.
        expectInside(projection.displayRangesForSourceRange(sourceRange), projection.text.size(),
                     u"displayRangesForSourceRange"_s);
        const TextRange displayRange = random.rangeWithin(projection.text.size());
        expectInside({projection.sourceRangeForDisplayRange(displayRange)}, source.size(),
                     u"sourceRangeForDisplayRange"_s);
    }
}

} // namespace
} // namespace vellora
