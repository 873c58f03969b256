/*
 * Checks how a prompt's source text becomes display text and how positions map between the two.
 * fromSource either collapses each whitespace run to one space or keeps whitespace with CR LF
 * turned into LF. It trims both ends, and in collapse mode cuts text longer than maxLength to
 * maxLength minus three units plus "...". It records a source offset for every display unit and
 * for the end. The mapping methods translate source ranges to display ranges and back through
 * those offsets, and report when part of a range was cut away.
 */
#include "core/utils/dialog_prompt_text_projection.h"
#include "text_range_printing.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Projection = DialogPromptTextProjection;
// Per the table, collapse shrinks whitespace runs and may cut, while preserve keeps whitespace and
// is never cut.
constexpr auto kCollapse = Projection::Whitespace::collapse;
constexpr auto kPreserve = Projection::Whitespace::preserve;

// a, CR LF, CR LF, two spaces, b: eight source units.
const QString kSpacedSource = u"a\r\n\r\n  b"_s;

struct ProjectionCase
{
    const char* name;
    int maxLength;
    Projection::Whitespace whitespace;
    QString source;
    QString expectedText;
    // One source offset per display unit, then the end of the kept source, so every case has text
    // length plus one entries. For example, Collapsed maps a to 0, the space to 1 where its run
    // starts, b to 7, and ends at 8. Trimmed trailing whitespace is left out of that end
    // (EndsTrimmed ends at 3, not 4), while all-whitespace input ends at the source length.
    QList<qsizetype> expectedOffsets;
};

// GoogleTest finds this overload by argument-dependent lookup and prints a failing parameter by
// its case name instead of raw bytes.
void PrintTo(const ProjectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProjectionTable : public testing::TestWithParam<ProjectionCase>
{};

// In a cut, the three ellipsis units and the end all map to the source offset where the cut
// happened. Cut keeps ab and maps the rest to 2, and CutAfterCollapsedRun maps them to 3, just
// after the skipped run.
TEST_P(ProjectionTable, BuildsTextAndOffsets)
{
    const ProjectionCase& c = GetParam();
    const DialogPromptTextProjection projection =
        DialogPromptTextProjection::fromSource(c.maxLength, c.whitespace, c.source);
    EXPECT_EQ(projection.text, c.expectedText);
    EXPECT_EQ(projection.sourceOffsets, c.expectedOffsets);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Projections, ProjectionTable, testing::Values(
    ProjectionCase{"Collapsed", 320, kCollapse, kSpacedSource, u"a b"_s, {0, 1, 7, 8}},
    ProjectionCase{"Preserved", 320, kPreserve, kSpacedSource, u"a\n\n  b"_s, {0, 1, 3, 5, 6, 7, 8}},
    ProjectionCase{"EndsTrimmed", 320, kCollapse, u"  x\t"_s, u"x"_s, {2, 3}},
    ProjectionCase{"EndsTrimmedPreserved", 320, kPreserve, u"  x\t"_s, u"x"_s, {2, 3}},
    ProjectionCase{"Empty", 320, kCollapse, QString(), QString(), {0}},
    ProjectionCase{"AllWhitespace", 320, kCollapse, u"  \r\n"_s, QString(), {4}},
    ProjectionCase{"Cut", 5, kCollapse, u"abcdefgh"_s, u"ab..."_s, {0, 1, 2, 2, 2, 2}},
    ProjectionCase{"ExactlyMaxLength", 5, kCollapse, u"abcde"_s, u"abcde"_s, {0, 1, 2, 3, 4, 5}},
    ProjectionCase{"CutAfterCollapsedRun", 5, kCollapse, u"a  bcdef"_s, u"a ..."_s,
                   {0, 1, 3, 3, 3, 3}},
    ProjectionCase{"FitsAfterCollapsing", 5, kCollapse, u" ab   cd "_s, u"ab cd"_s, {1, 2, 3, 6, 7, 8}},
    ProjectionCase{"FitsBeforeTrailingRun", 5, kCollapse, u"abcde \r\n"_s, u"abcde"_s,
                   {0, 1, 2, 3, 4, 5}},
    ProjectionCase{"CutByRunAfterMaxLength", 5, kCollapse, u"abcde\r\nf"_s, u"ab..."_s,
                   {0, 1, 2, 2, 2, 2}},
    ProjectionCase{"PreservedIsNeverCut", 5, kPreserve, u"abcdefgh"_s, u"abcdefgh"_s,
                   {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    ProjectionCase{"LoneCarriageReturnKept", 320, kPreserve, u"a\rb"_s, u"a\rb"_s, {0, 1, 2, 3}}),
    [](const testing::TestParamInfo<ProjectionCase>& param) { return std::string(param.param.name); });
// clang-format on

TEST(DialogPromptTextProjectionTest, MapsBetweenCollapsedAndSource)
{
    const auto projection = DialogPromptTextProjection::fromSource(320, kCollapse, kSpacedSource);
    // Source [2, 4) lies inside the run that became the single space at display 1, so it maps to
    // that one unit.
    EXPECT_EQ(projection.displayRangesForSourceRange({2, 4}), (QList<TextRange>{{1, 2}}));
    EXPECT_TRUE(projection.canDisplaySourceRange({2, 4}));
    // Going back, the space widens to the whole run it stands for, source 1 to 7.
    EXPECT_EQ(projection.sourceRangeForDisplayRange({1, 2}), (TextRange{1, 7}));
    // An empty display range at 2 sits on b and maps to b's source offset 7.
    EXPECT_EQ(projection.sourceRangeForDisplayRange({2, 2}), (TextRange{7, 7}));
    // Display offsets are clamped: past the end gives the source end 8, below zero gives 0.
    EXPECT_EQ(projection.sourceTextOffsetForDisplayOffset(99), 8);
    EXPECT_EQ(projection.sourceTextOffsetForDisplayOffset(-5), 0);
    EXPECT_EQ(projection.displayRangesForSourceRange({0, 8}), (QList<TextRange>{{0, 3}}));
    // An empty source range yields no display ranges.
    EXPECT_TRUE(projection.displayRangesForSourceRange({3, 3}).isEmpty());
}

TEST(DialogPromptTextProjectionTest, CutAwayTextCannotBeDisplayed)
{
    const auto projection = DialogPromptTextProjection::fromSource(5, kCollapse, u"abcdefgh"_s);
    // Source 3 to 5 lies wholly in the cut part, which has no display units.
    EXPECT_TRUE(projection.displayRangesForSourceRange({3, 5}).isEmpty());
    EXPECT_FALSE(projection.canDisplaySourceRange({3, 5}));
    // b at display 1 plus the ellipsis units, all mapped to offset 2, make [1, 5); c at source 2
    // was cut, so the range cannot be fully shown.
    EXPECT_EQ(projection.displayRangesForSourceRange({1, 3}), (QList<TextRange>{{1, 5}}));
    EXPECT_FALSE(projection.canDisplaySourceRange({1, 3}));
    // Both a and b survive the cut.
    EXPECT_TRUE(projection.canDisplaySourceRange({0, 2}));
}

TEST(DialogPromptTextProjectionTest, SeparateRunsGiveSeparateRanges)
{
    // Source "ab cd" shown collapsed; the range [1, 4) covers b, the space and c.
    const auto projection = DialogPromptTextProjection::fromSource(320, kCollapse, u"ab  cd"_s);
    // Display offsets here are 0, 1, 2, 4, 5, 6, so b, the collapsed space and c form display [1,
    // 4).
    EXPECT_EQ(projection.displayRangesForSourceRange({1, 5}), (QList<TextRange>{{1, 4}}));
    const auto preserved = DialogPromptTextProjection::fromSource(320, kPreserve, u"ab  cd"_s);
    // Preserved keeps both spaces, so the same source range spans four display units.
    EXPECT_EQ(preserved.displayRangesForSourceRange({1, 5}), (QList<TextRange>{{1, 5}}));
}

TEST(DialogPromptTextProjectionTest, EmptyDisplayHasNoRanges)
{
    const auto projection = DialogPromptTextProjection::fromSource(320, kCollapse, u"   "_s);
    EXPECT_TRUE(projection.displayRangesForSourceRange({0, 3}).isEmpty());
    EXPECT_FALSE(projection.canDisplaySourceRange({0, 3}));
    // With no display text the offsets hold only the end 3, so an empty display range maps there.
    EXPECT_EQ(projection.sourceRangeForDisplayRange({0, 0}), (TextRange{3, 3}));
}

TEST(DialogPromptTextProjectionTest, CollapsedSearchProjectionIsNeverCut)
{
    const QString longSource = QString(1000, u'x');
    const auto longProjection = DialogPromptTextProjection::collapsedSearchProjection(longSource);
    EXPECT_EQ(longProjection.text, longSource);
    // The expected limits, 1003 for 1000 units and 323 for 10, are three above the larger of the
    // source length and 320, so the text fits whole in both.
    EXPECT_EQ(longProjection, DialogPromptTextProjection::fromSource(1003, kCollapse, longSource));

    const QString shortSource = u"0123456789"_s;
    EXPECT_EQ(DialogPromptTextProjection::collapsedSearchProjection(shortSource),
              DialogPromptTextProjection::fromSource(323, kCollapse, shortSource));

    // 321 source units that collapse to 321 display units still show whole.
    const QString justOver = QString(321, u'y');
    EXPECT_EQ(DialogPromptTextProjection::collapsedSearchProjection(justOver).text, justOver);
}

TEST(DialogPromptTextProjectionTest, TooSmallMaxLengthForACutIsRejected)
{
    // A cut needs room for the three-unit ellipsis, so a limit of 2 with longer text throws
    // std::invalid_argument.
    EXPECT_THROW(DialogPromptTextProjection::fromSource(2, kCollapse, u"abc"_s),
                 std::invalid_argument);
    // Text that already fits needs no cut, so the same small limit is accepted.
    EXPECT_EQ(DialogPromptTextProjection::fromSource(2, kCollapse, u"ab"_s).text, u"ab"_s);
}

} // namespace
} // namespace vellora
