/*
 * Table-driven tests pin down how NotepadDocumentMetrics::fromText splits text into lines and
 * gives each line a start offset, a leading indent and a display width. They also cover how
 * caretPositionForOffset turns a UTF-16 offset into a one-based line and column, and how
 * minimapSamples picks lines within a budget. Each case builds fresh metrics from its own text, so
 * no state is shared between cases. Widths follow tab stops every four columns, while caret
 * columns count a tab as a single column.
 */
#include "presentation/notepad/notepad_document_metrics.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {

// Lets googletest print a line in failure messages as its start, indent and width. It sits in the
// vellora namespace so argument-dependent lookup finds it when EXPECT_EQ compares vectors of
// lines.
void PrintTo(const NotepadLineMetrics& line, std::ostream* out)
{
    *out << "{start " << line.start << ", indent " << line.indent << ", width " << line.width
         << "}";
}

namespace {

using Lines = std::vector<NotepadLineMetrics>;

struct MeasureCase
{
    const char* name;
    QString text;
    Lines lines;
    // Width of the widest line. For example, it is 7 in widest_line_wins, where "\tabc" is a tab
    // to column 4 plus three characters.
    qsizetype maxLineWidth;
};

class NotepadMeasureTest : public ::testing::TestWithParam<MeasureCase>
{};

TEST_P(NotepadMeasureTest, MeasuresLinesIndentsAndWidths)
{
    const MeasureCase& c = GetParam();
    const NotepadDocumentMetrics metrics = NotepadDocumentMetrics::fromText(c.text);
    EXPECT_EQ(metrics.lines(), c.lines);
    EXPECT_EQ(metrics.maxLineWidth(), c.maxLineWidth);
    // The text length is the QString size in UTF-16 code units, so an astral character counts as
    // two.
    EXPECT_EQ(metrics.textLength(), c.text.size());
}

// Expected lines read {start, indent, width}. In space_tab_x the space takes column 0 and the tab
// jumps to the stop at 4, so the indent is 4 and x ends at 5. In tab_after_stop_adds_full_stop
// "abcd" already sits on stop 4, so the tab advances a full four to 8. A form feed or no-break
// space ends the indent but still counts one column. An empty text still yields one empty line.
INSTANTIATE_TEST_SUITE_P(
    Texts, NotepadMeasureTest,
    ::testing::Values(
        MeasureCase{"empty", u""_s, {{0, 0, 0}}, 0},
        MeasureCase{"crlf_is_one_break", u"a\r\nb"_s, {{0, 0, 1}, {3, 0, 1}}, 1},
        MeasureCase{"lone_cr_breaks", u"a\rb\nc"_s, {{0, 0, 1}, {2, 0, 1}, {4, 0, 1}}, 1},
        MeasureCase{"final_break_leaves_empty_line", u"a\n"_s, {{0, 0, 1}, {2, 0, 0}}, 1},
        MeasureCase{"tab_x", u"\tx"_s, {{0, 4, 5}}, 5},
        MeasureCase{"space_tab_x", u" \tx"_s, {{0, 4, 5}}, 5},
        MeasureCase{"spaces_tab_only", u"  \t"_s, {{0, 4, 4}}, 4},
        MeasureCase{"x_tab_y", u"x\ty"_s, {{0, 0, 5}}, 5},
        MeasureCase{"no_break_space_ends_indent", u"\u00a0"_s, {{0, 0, 1}}, 1},
        MeasureCase{"form_feed_ends_indent", u"  \f  x"_s, {{0, 2, 6}}, 6},
        MeasureCase{"tab_after_stop_adds_full_stop", u"abcd\t"_s, {{0, 0, 8}}, 8},
        MeasureCase{"astral_counts_two", u"\U0001F600"_s, {{0, 0, 2}}, 2},
        MeasureCase{"widest_line_wins", u"ab\n\tabc\nx"_s, {{0, 0, 2}, {3, 4, 7}, {8, 0, 1}}, 7}),
    [](const auto& param) { return std::string(param.param.name); });

struct CaretCase
{
    const char* name;
    QString text;
    qsizetype offset;
    qsizetype line;
    qsizetype column;
};

class NotepadCaretTest : public ::testing::TestWithParam<CaretCase>
{};

TEST_P(NotepadCaretTest, PlacesTheCaret)
{
    const CaretCase& c = GetParam();
    const NotepadCaretPosition caret =
        NotepadDocumentMetrics::fromText(c.text).caretPositionForOffset(c.offset);
    EXPECT_EQ(caret, (NotepadCaretPosition{c.line, c.column}));
}

INSTANTIATE_TEST_SUITE_P(Offsets, NotepadCaretTest,
                         ::testing::Values(CaretCase{"empty_text", u""_s, 0, 1, 1},
                                           CaretCase{"between_cr_and_lf", u"a\r\nb"_s, 2, 1, 3},
                                           CaretCase{"after_crlf", u"a\r\nb"_s, 3, 2, 1},
                                           CaretCase{"tab_is_one_column", u"\t\tab"_s, 4, 1, 5},
                                           CaretCase{"negative_reads_zero", u"ab\ncd"_s, -7, 1, 1},
                                           CaretCase{"beyond_reads_end", u"ab\ncd"_s, 99, 2, 3},
                                           CaretCase{"on_empty_last_line", u"a\n"_s, 2, 2, 1}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(NotepadCaretPositionTest, ReadsAsTheBottomBarShowsIt)
{
    EXPECT_EQ((NotepadCaretPosition{12, 5}).text(), u"Line 12, Column 5"_s);
    // Swapping line and column must change the hash, so the hash cannot treat the two fields
    // symmetrically.
    EXPECT_NE(qHash(NotepadCaretPosition{12, 5}), qHash(NotepadCaretPosition{5, 12}));
}

// Ten lines whose widths make the widest probe of each bucket obvious.
QString tenLines(const QList<int>& widths)
{
    QStringList lines;
    for (const int width : widths)
        lines << QString(width, u'x');
    // Joining without a trailing break gives exactly one line per width, with no empty last line.
    return lines.join(u'\n');
}

TEST(NotepadMinimapSamplesTest, EmptyForNoBudget)
{
    const auto metrics = NotepadDocumentMetrics::fromText(tenLines({1, 2, 3, 4, 5, 6, 7, 8, 9, 1}));
    // A budget of zero or below yields no samples rather than failing.
    EXPECT_TRUE(metrics.minimapSamples(0).empty());
    EXPECT_TRUE(metrics.minimapSamples(-3).empty());
}

TEST(NotepadMinimapSamplesTest, SamplesEveryLineWhileTheyFit)
{
    const auto metrics = NotepadDocumentMetrics::fromText(u"a\n\tbb\n"_s);
    // Samples read {lineIndex, indent, width}. The trailing break makes an empty third line, which
    // is sampled too.
    const std::vector<NotepadMinimapSample> expected{{0, 0, 1}, {1, 4, 6}, {2, 0, 0}};
    EXPECT_EQ(metrics.minimapSamples(3), expected);
    EXPECT_EQ(metrics.minimapSamples(10), expected);
}

TEST(NotepadMinimapSamplesTest, PicksTheWidestProbeOfEachBucket)
{
    // Buckets 0–2, 3–5, 6–9. Bucket two probes 6, 6, 7, 8, 9 (span 3): line 8 is the widest of
    // those; line 9 ties it and the earlier wins.
    const auto metrics = NotepadDocumentMetrics::fromText(tenLines({1, 5, 2, 3, 3, 9, 1, 2, 8, 8}));
    const std::vector<NotepadMinimapSample> expected{{1, 0, 5}, {5, 0, 9}, {8, 0, 8}};
    EXPECT_EQ(metrics.minimapSamples(3), expected);
}

TEST(NotepadMinimapSamplesTest, ALongLineAmongShortOnesShows)
{
    QStringList lines(1000, u"x"_s);
    lines[999] = QString(500, u'y');
    const auto samples = NotepadDocumentMetrics::fromText(lines.join(u'\n')).minimapSamples(10);
    // A thousand lines over a budget of ten give exactly ten samples. The single 500-wide final
    // line must be the last sample, so sampling may not skip the tail of the document.
    ASSERT_EQ(samples.size(), 10u);
    EXPECT_EQ(samples.back().lineIndex, 999);
    EXPECT_EQ(samples.back().width, 500);
}

} // namespace
} // namespace vellora
