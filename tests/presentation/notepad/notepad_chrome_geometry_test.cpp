/*
 * Checks the pure layout arithmetic in NotepadChromeGeometry against worked numbers. It covers the
 * gutter and minimap widths for a given editor width, the sample budget, and the painted height of
 * a document in the minimap. It also covers the viewport band drawn from a scroll extent, the
 * reverse mapping from a band top back to a scroll value, tolerant equality of line-number marks,
 * and the stroke lines built from minimap samples.
 */
#include "presentation/notepad/notepad_chrome_geometry.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

namespace Geometry = NotepadChromeGeometry;

// One row of the width table; an empty minimap means none is shown at that editor width.
struct WidthCase
{
    double editorWidth;
    double gutter;
    std::optional<double> minimap;
};

// Gutter width steps from 40 to 52 at an editor width of 240. The minimap first appears at 300
// with width 48, then grows to 55 at 500 and 90 at 1000.
TEST(NotepadChromeWidthsTest, GutterAndMinimapFollowTheEditorWidth)
{
    const WidthCase cases[] = {
        {239, 40, std::nullopt}, {240, 52, std::nullopt}, {299, 52, std::nullopt},
        {300, 52, 48},           {500, 52, 55},           {1000, 52, 90},
    };
    for (const WidthCase& c : cases) {
        // Puts the failing editor width into the failure output.
        SCOPED_TRACE(c.editorWidth);
        EXPECT_EQ(Geometry::gutterWidth(c.editorWidth), c.gutter);
        EXPECT_EQ(Geometry::minimapWidth(c.editorWidth), c.minimap);
    }
}

// Budget is two samples per unit, rounded up, with at least 1 and at most 720: 0 gives 1, 2 ×
// 100.2 = 200.4 gives 201, 360 gives 720, and 2000 is capped at 720.
TEST(NotepadChromeWidthsTest, SampleBudgetIsTwoPerRowUpTo720)
{
    EXPECT_EQ(Geometry::sampleBudget(0), 1);
    EXPECT_EQ(Geometry::sampleBudget(100.2), 201);
    EXPECT_EQ(Geometry::sampleBudget(360), 720);
    EXPECT_EQ(Geometry::sampleBudget(2000), 720);
}

TEST(NotepadMinimapBandTest, ShortTextBandCoversItsLinesOnly)
{
    // Ten lines in 400 px take the top 20 px; nothing to scroll.
    const double document = Geometry::documentPaintHeight(400, 10);
    EXPECT_EQ(document, 20);
    // When nothing can scroll, or there is no scroll extent at all, the band covers only the 20
    // painted pixels across the full 60 px width, and a drag has no scroll target.
    EXPECT_EQ(Geometry::viewportBand(NotepadScrollExtent{0, 0, 30}, document, 60),
              QRectF(0, 0, 60, 20));
    EXPECT_EQ(Geometry::viewportBand(std::nullopt, document, 60), QRectF(0, 0, 60, 20));
    EXPECT_FALSE(Geometry::scrollTargetForBandTop(10, NotepadScrollExtent{0, 0, 30}, document));
}

TEST(NotepadMinimapBandTest, BandFollowsTheOffsetWithinTheDocument)
{
    // 100 lines in a 600 px minimap (200 px painted), 20 lines visible.
    const NotepadScrollExtent scroll{40, 80, 20};
    const QRectF band = Geometry::viewportBand(scroll, 200, 60);
    EXPECT_DOUBLE_EQ(band.height(), 40);
    EXPECT_DOUBLE_EQ(band.top(), 80);
    // The reverse mapping gives top 80 back as offset 40, and clamps a top of -30 to 0 and a top
    // of 500 to the maximum of 80.
    EXPECT_DOUBLE_EQ(*Geometry::scrollTargetForBandTop(band.top(), scroll, 200), 40);
    EXPECT_DOUBLE_EQ(*Geometry::scrollTargetForBandTop(-30, scroll, 200), 0);
    EXPECT_DOUBLE_EQ(*Geometry::scrollTargetForBandTop(500, scroll, 200), 80);
}

TEST(NotepadMinimapBandTest, ARaisedBandStillReachesTheEndOfTheText)
{
    // 100,000 lines, 40 visible, a 600 px minimap: the band is raised to 8 px. Its bottom meets
    // the document's bottom exactly when the text is scrolled to its end, and dragging it there
    // scrolls to the end.
    const NotepadScrollExtent end{99'960, 99'960, 40};
    const QRectF band = Geometry::viewportBand(end, 600, 60);
    EXPECT_DOUBLE_EQ(band.height(), Geometry::minimumBandHeight);
    EXPECT_DOUBLE_EQ(band.bottom(), 600);
    // Dropping the raised band with its bottom on the document's bottom maps exactly to the
    // maximum offset, not short of it.
    EXPECT_DOUBLE_EQ(*Geometry::scrollTargetForBandTop(600 - band.height(), end, 600), 99'960);
    EXPECT_DOUBLE_EQ(Geometry::viewportBand(NotepadScrollExtent{0, 99'960, 40}, 600, 60).top(), 0);
}

TEST(NotepadLineNumberMarksTest, SmallMovementsAreEqual)
{
    // A mark holds line number, top, height and whether it is the caret's line.
    const std::vector<NotepadLineNumberMark> marks{{1, 0, 14, false}, {2, 14, 14, true}};
    auto moved = marks;
    // Moving a top by 0.25 and shrinking a height by 0.2 still count as equal. A total move of
    // 0.35 does not, so the tolerance lies between those two values.
    moved[1].top += 0.25;
    moved[0].height -= 0.2;
    EXPECT_TRUE(Geometry::marksEqual(marks, moved));
    moved[1].top += 0.1;
    EXPECT_FALSE(Geometry::marksEqual(marks, moved));
    auto otherCaret = marks;
    otherCaret[0].isCurrent = true;
    // A different caret line, or a different number of marks, is never equal.
    EXPECT_FALSE(Geometry::marksEqual(marks, otherCaret));
    EXPECT_FALSE(Geometry::marksEqual(marks, {marks[0]}));
}

// Ten lines of four spaces plus "line" in an 80 × 20 minimap. Each row is 2 px, so strokes sit at
// row centres y = 1, 3, … 19. Each stroke starts at 4/8 of the width, x = 40, and ends at the
// longest line's width, x = 80.
TEST(NotepadMinimapStrokesTest, TenLinesDrawTwoPixelsApart)
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << u"    line"_s;
    const auto metrics = NotepadDocumentMetrics::fromText(lines.join(u'\n'));
    const auto strokes = Geometry::minimapStrokes(metrics.minimapSamples(800), 10,
                                                  metrics.maxLineWidth(), QSizeF(80, 20));
    ASSERT_EQ(strokes.size(), 10u);
    for (size_t i = 0; i < strokes.size(); ++i) {
        EXPECT_DOUBLE_EQ(strokes[i].y1(), 1 + 2.0 * double(i));
        EXPECT_DOUBLE_EQ(strokes[i].x1(), 40);
        EXPECT_DOUBLE_EQ(strokes[i].x2(), 80);
    }
}

TEST(NotepadMinimapStrokesTest, StrokesAreAtLeastOnePixelAndStayInside)
{
    // Blank lines draw nothing; all spaces is 1 px at its indent; an indent past the edge
    // sits at the right edge.
    const std::vector<NotepadMinimapSample> samples{{0, 0, 0}, {1, 3, 3}, {2, 50, 51}};
    const auto strokes = Geometry::minimapStrokes(samples, 3, 10, QSizeF(20, 6));
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0], QLineF(6, 3, 7, 3));
    EXPECT_EQ(strokes[1], QLineF(19, 5, 20, 5));
    // An area with zero width yields no strokes at all.
    EXPECT_TRUE(Geometry::minimapStrokes(samples, 3, 10, QSizeF(0, 6)).empty());
}

} // namespace
} // namespace vellora
