/*
 * Pure geometry for the notepad editor's chrome: the gutter width, whether a minimap shows and how
 * wide it is, how many lines to sample for it, the band that marks the visible part of the
 * document, the reverse mapping from a dragged band to a scroll offset, and the strokes that
 * sketch each sampled line. viewportBand and scrollTargetForBandTop share bandHeightFor and
 * canScroll, so an offset turned into a band top maps back to the same offset.
 */
#include "presentation/notepad/notepad_chrome_geometry.h"

#include <algorithm>
#include <cmath>

namespace vellora::NotepadChromeGeometry {

double gutterWidth(double editorWidth)
{
    // Editors 240 wide or more get the wider 52 gutter; any narrower editor gets 40.
    return editorWidth >= 240 ? 52 : 40;
}

std::optional<double> minimapWidth(double editorWidth)
{
    // Below 300 there is no minimap. At 500 it is 55 wide; at 1,000 the 110 it would get is capped
    // at 90.
    if (editorWidth < 300)
        return std::nullopt;
    return std::clamp(editorWidth * 0.11, 48.0, 90.0);
}

int sampleBudget(double minimapHeight)
{
    // Two samples per pixel of height, rounded up: a height of 100.5 gives 201. The budget is
    // clamped to at least 1 and at most maximumSampleBudget.
    const double budget = std::ceil(minimapHeight * 2);
    return int(std::clamp(budget, 1.0, double(maximumSampleBudget)));
}

double documentPaintHeight(double minimapHeight, qsizetype lineCount)
{
    // The painted document is as tall as its lines need, never taller than the minimap and never
    // negative.
    return std::max(0.0, std::min(minimapHeight, double(lineCount) * pixelsPerLine));
}

namespace {

double bandHeightFor(const NotepadScrollExtent& scroll, double documentHeight)
{
    const double total = scroll.maxExtent + scroll.viewport;
    // The band shows the viewport's share of the whole scroll range. A viewport of 500 out of
    // 2,000 over a document height of 200 gives 50, which is then raised to minimumBandHeight and
    // capped at the document height.
    const double raised = std::max(scroll.viewport / total * documentHeight, minimumBandHeight);
    return std::min(raised, documentHeight);
}

bool canScroll(const NotepadScrollExtent& scroll)
{
    // A positive maxExtent is needed because the band and its inverse divide by it.
    return scroll.maxExtent > 0 && scroll.maxExtent + scroll.viewport > 0;
}

} // namespace

QRectF viewportBand(const std::optional<NotepadScrollExtent>& scroll, double documentHeight,
                    double width)
{
    // When nothing can scroll, the band covers the whole painted document.
    if (!scroll || documentHeight <= 0 || !canScroll(*scroll))
        return {0, 0, width, std::max(documentHeight, 0.0)};
    const double band = bandHeightFor(*scroll, documentHeight);
    const double travel = std::max(documentHeight - band, 0.0);
    // The offset's share of maxExtent places the band along its travel: an offset of 750 of 1,500
    // with a travel of 150 puts the top at 75.
    const double top = std::clamp(scroll->offset / scroll->maxExtent * travel, 0.0, travel);
    return {0, top, width, band};
}

std::optional<double> scrollTargetForBandTop(double bandTop, const NotepadScrollExtent& scroll,
                                             double documentHeight)
{
    if (documentHeight <= 0 || !canScroll(scroll))
        return std::nullopt;
    const double travel = std::max(documentHeight - bandHeightFor(scroll, documentHeight), 0.0);
    // A band that fills the document has no travel, so every drag maps to offset 0.
    if (travel <= 0)
        return 0.0;
    const double top = std::clamp(bandTop, 0.0, travel);
    // This inverts viewportBand: a top of 75 over a travel of 150 with a maxExtent of 1,500 gives
    // 750.
    return std::clamp(top / travel * scroll.maxExtent, 0.0, scroll.maxExtent);
}

bool marksEqual(const std::vector<NotepadLineNumberMark>& a,
                const std::vector<NotepadLineNumberMark>& b)
{
    // Lists of different lengths are unequal. Line numbers and the current flag must match
    // exactly, while tops and heights may differ by up to markTolerance, so tiny shifts in
    // position are not counted as changes.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const NotepadLineNumberMark& x, const NotepadLineNumberMark& y) {
                          return x.lineNumber == y.lineNumber && x.isCurrent == y.isCurrent &&
                                 std::abs(x.top - y.top) <= markTolerance &&
                                 std::abs(x.height - y.height) <= markTolerance;
                      });
}

std::vector<QLineF> minimapStrokes(const std::vector<NotepadMinimapSample>& samples,
                                   qsizetype lineCount, qsizetype maxLineWidth, QSizeF size)
{
    std::vector<QLineF> strokes;
    const double w = size.width();
    const double h = size.height();
    if (samples.empty() || lineCount <= 0 || w <= 0 || h <= 0)
        return strokes;
    // Rows share the height evenly but are never taller than 2 px: 100 lines in 150 px give 1.5.
    const double rowHeight = std::min(h / double(std::max<qsizetype>(lineCount, 1)), 2.0);
    // Columns are scaled so that the longest line spans the full width.
    const double columnWidth = w / double(std::max<qsizetype>(maxLineWidth, 1));
    strokes.reserve(samples.size());
    for (const NotepadMinimapSample& sample : samples) {
        // Samples with no width draw no stroke.
        if (sample.width <= 0)
            continue;
        // The start stays at least 1 px inside the right edge. With a width of 90 and a longest
        // line of 120 columns, an indent of 4 starts at 3.
        const double x0 =
            std::clamp(double(sample.indent) * columnWidth, 0.0, std::max(w - 1, 0.0));
        // The sample's width counts from column zero, not from its indent, and the stroke is
        // always at least 1 px long: a width of 40 ends at 30.
        const double x1 =
            std::clamp(double(sample.width) * columnWidth, x0 + 1, std::max(w, x0 + 1));
        // Strokes run through the middle of their row: line index 10 with 1.5 px rows lies at
        // 15.75.
        const double y = (double(sample.lineIndex) + 0.5) * rowHeight;
        strokes.emplace_back(x0, y, x1, y);
    }
    return strokes;
}

} // namespace vellora::NotepadChromeGeometry
