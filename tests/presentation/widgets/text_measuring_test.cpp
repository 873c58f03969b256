/*
 * Table-driven checks of two pure layout helpers. wrapMeasurementHeight stacks child sizes into
 * wrapping runs and returns their total height. buildHighlightedTextSpan and
 * textMatchHighlightColor split a text into plain and coloured spans from match ranges. Each row
 * carries a name that is streamed into the failure message, so a failing row identifies itself.
 */
#include "presentation/widgets/text_match_highlight.h"
#include "presentation/widgets/wrap_measurement.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// One row of the wrap table: the child sizes, the width available to a run, and the expected total
// height.
struct WrapCase
{
    const char* name;
    std::vector<QSizeF> children;
    double maxWidth;
    double height;
};

TEST(WrapMeasurementTest, RunsBreakWhereTheNextChildAndItsGapNoLongerFit)
{
    // Infinity stands for no width limit, so no sum of widths can go past it.
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    const QSizeF chip(100, 20);
    // The rows imply a 6 px gap between children in a run and between runs. Three 100 px chips
    // need 100+6+100+6+100 = 312, so at 306 the third wraps and the height is 20+6+20 = 46. Two
    // chips at 205.999 miss their 206 by a hair. The over-wide middle child takes a run of its
    // own: 20+6+30+6+20 = 82.
    const std::vector<WrapCase> cases = {
        {"nothing", {}, 306, 0},
        {"two share a run, the third starts another", {chip, chip, chip}, 306, 46},
        {"all three fit exactly with their gaps", {chip, chip, chip}, 312, 20},
        {"a hair narrower than the exact fit", {chip, chip}, 205.999, 46},
        {"an unbounded row never wraps", {chip, chip, chip}, unbounded, 20},
        {"an over-wide child keeps its empty run", {QSizeF(400, 30)}, 306, 30},
        {"an over-wide child between two others", {chip, QSizeF(400, 30), chip}, 306, 82},
        {"the tallest child sets the run", {QSizeF(50, 12), QSizeF(50, 28)}, 306, 28},
        {"children without width never start a run", {QSizeF(0, 10), QSizeF(0, 10), chip}, 50, 20},
        {"a negative width counts as none", {chip, chip}, -5, 46},
    };
    for (const WrapCase& c : cases)
        EXPECT_DOUBLE_EQ(wrapMeasurementHeight(c.children, c.maxWidth), c.height) << c.name;
}

TEST(TextMatchHighlightTest, HueTellsExactFromCarriedAndAlphaMarksTheCurrentMatch)
{
    // Each of the four flag combinations maps to one fixed colour; the two unmodified colours
    // reappear below as the match and current colours.
    struct Case
    {
        bool isModified;
        bool isActive;
        QRgb color;
    };
    for (const Case& c : {Case{false, false, 0xC9FFF0A8}, Case{false, true, 0xD7FFD24D},
                          Case{true, false, 0xC9FFCC80}, Case{true, true, 0xD7FF9F43}}) {
        // The aggregate takes range, then active, then modified, which is the reverse of the Case
        // field order.
        const TextMatchHighlight highlight{{0, 1}, c.isActive, c.isModified};
        EXPECT_EQ(textMatchHighlightColor(highlight), c.color)
            << "modified " << c.isModified << ", active " << c.isActive;
    }
}

struct SpanCase
{
    const char* name;
    QList<TextMatchHighlight> highlights;
    QList<HighlightedTextSpan> spans;
};

TEST(TextMatchHighlightTest, SpansCoverTheTextOnceWithEachRangePaintedWhereItShows)
{
    const QString text = u"abcdefghij"_s;
    constexpr QRgb match = 0xC9FFF0A8;
    constexpr QRgb current = 0xD7FFD24D;
    // A span is start, length and an optional colour; no colour means unpainted text.
    const auto plain = [](qsizetype start, qsizetype length) {
        return HighlightedTextSpan{start, length, std::nullopt};
    };
    const auto painted = [](qsizetype start, qsizetype length, QRgb color) {
        return HighlightedTextSpan{start, length, color};
    };
    // Ranges are written as start and exclusive end, while spans use start and length, so {2, 5}
    // becomes a painted span at 2 of length 3. Where ranges overlap, the one starting first keeps
    // its characters and the later one is trimmed. For example, {2, 6} and {4, 8} give 2..6 in the
    // match colour and 6..8 in the current colour. Every result covers all ten characters exactly
    // once.
    const std::vector<SpanCase> cases = {
        {"no ranges", {}, {plain(0, 10)}},
        {"only empty ranges", {{{3, 3}}, {{7, 7}, true}}, {plain(0, 10)}},
        {"one range", {{{2, 5}}}, {plain(0, 2), painted(2, 3, match), plain(5, 5)}},
        {"the whole text", {{{0, 10}, true}}, {painted(0, 10, current)}},
        {"given out of order",
         {{{6, 8}}, {{0, 2}}},
         {painted(0, 2, match), plain(2, 4), painted(6, 2, match), plain(8, 2)}},
        {"an overlap is trimmed, not dropped",
         {{{2, 6}}, {{4, 8}, true}},
         {plain(0, 2), painted(2, 4, match), painted(6, 2, current), plain(8, 2)}},
        {"a range inside an earlier one adds nothing",
         {{{1, 8}}, {{3, 5}, true}},
         {plain(0, 1), painted(1, 7, match), plain(8, 2)}},
        {"a range past the end is cut there", {{{7, 20}}}, {plain(0, 7), painted(7, 3, match)}},
        {"a range starting past the end adds nothing", {{{12, 15}}}, {plain(0, 10)}},
        {"a range before the start is cut there", {{{-4, 2}}}, {painted(0, 2, match), plain(2, 8)}},
    };
    for (const SpanCase& c : cases)
        EXPECT_EQ(buildHighlightedTextSpan(c.highlights, text), c.spans) << c.name;
    // An empty text yields no spans at all, not even one empty plain span.
    EXPECT_TRUE(buildHighlightedTextSpan({{{0, 2}}}, QStringView()).isEmpty());
}

} // namespace
} // namespace vellora
