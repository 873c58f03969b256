#pragma once

#include "presentation/notepad/notepad_document_metrics.h"

#include <QLineF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace vellora {

// Where the text field's scroll stands, in the field's own scroll units.
struct NotepadScrollExtent
{
    double offset = 0;
    double maxExtent = 0;
    double viewport = 0;
};

// A line number painted beside the first row of its line.
struct NotepadLineNumberMark
{
    qsizetype lineNumber = 0;
    double top = 0;
    double height = 0;
    bool isCurrent = false;
};

// The sizes and mappings of the notepad editor's gutter and minimap, free of widgets.
namespace NotepadChromeGeometry {

inline constexpr double minimumBandHeight = 8;
inline constexpr int maximumSampleBudget = 720;
inline constexpr double pixelsPerLine = 2;
inline constexpr double markTolerance = 0.25;

// 52 px, 40 px for an editor narrower than 240 px.
double gutterWidth(double editorWidth);
// 11 % of the editor within 48 … 90 px; none for an editor narrower than 300 px.
std::optional<double> minimapWidth(double editorWidth);
// Two strokes per pixel row, at most 720.
int sampleBudget(double minimapHeight);
// The height the lines take: 2 px each, squeezed into the minimap when they do not fit.
double documentPaintHeight(double minimapHeight, qsizetype lineCount);

// The band that stands for the visible part of a text painted `documentHeight` high. Its top
// runs over [0, documentHeight − band] as the offset runs over [0, maxExtent], so a band raised
// to its minimum height still reaches the bottom exactly when the text does.
QRectF viewportBand(const std::optional<NotepadScrollExtent>& scroll, double documentHeight,
                    double width);
// The scroll offset that puts the band's top at `bandTop` (the inverse of `viewportBand`); none
// when there is nothing to scroll.
std::optional<double> scrollTargetForBandTop(double bandTop, const NotepadScrollExtent& scroll,
                                             double documentHeight);

// Equal when numbers and current flags match and tops and heights differ by at most 0.25 px.
bool marksEqual(const std::vector<NotepadLineNumberMark>& a,
                const std::vector<NotepadLineNumberMark>& b);

// One stroke per sample with a width: its indent to its width, on the sample's row.
std::vector<QLineF> minimapStrokes(const std::vector<NotepadMinimapSample>& samples,
                                   qsizetype lineCount, qsizetype maxLineWidth, QSizeF size);

} // namespace NotepadChromeGeometry

} // namespace vellora
