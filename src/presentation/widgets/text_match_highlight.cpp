/*
 * Cuts a shown text into an ordered, gap-free list of runs, some plain and some carrying a match
 * background, and supplies the colour and character format for each highlighted run. Empty ranges
 * are dropped first. The rest are stably sorted by start and walked once, with a running end of
 * covered text. Gaps before a range become plain runs, and overlaps are trimmed against that
 * covered end.
 */
#include "presentation/widgets/text_match_highlight.h"

#include <QColor>

#include <algorithm>

namespace vellora {

QRgb textMatchHighlightColor(const TextMatchHighlight& highlight)
{
    if (highlight.isModified)
        return highlight.isActive ? 0xD7FF9F43 : 0xC9FFCC80;
    return highlight.isActive ? 0xD7FFD24D : 0xC9FFF0A8;
}

QTextCharFormat textMatchHighlightFormat(QRgb background)
{
    QTextCharFormat format;
    format.setBackground(QColor::fromRgba(background));
    format.setForeground(QColor::fromRgba(textMatchHighlightTextColor));
    return format;
}

QList<HighlightedTextSpan> buildHighlightedTextSpan(const QList<TextMatchHighlight>& highlights,
                                                    QStringView text)
{
    const qsizetype length = text.size();
    if (length == 0)
        return {};
    QList<TextMatchHighlight> sorted;
    sorted.reserve(highlights.size());
    for (const TextMatchHighlight& highlight : highlights) {
        if (!highlight.isEmpty())
            sorted.append(highlight);
    }
    if (sorted.isEmpty())
        return {HighlightedTextSpan{0, length, std::nullopt}};
    // Stable, so of two ranges starting together the one listed first is painted.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TextMatchHighlight& a, const TextMatchHighlight& b) {
                         return a.range.start < b.range.start;
                     });

    QList<HighlightedTextSpan> spans;
    qsizetype coveredEnd = 0;
    for (const TextMatchHighlight& highlight : sorted) {
        qsizetype start = std::clamp<qsizetype>(highlight.range.start, 0, length);
        const qsizetype end = std::clamp<qsizetype>(highlight.range.end, 0, length);
        // Skips a range that clamps to nothing or lies wholly inside what is already covered. For
        // example, with coveredEnd 5, a range [3, 4) adds nothing.
        if (start >= end || coveredEnd >= end)
            continue;
        // Trims an overlap. With text length 10 and ranges [2, 5) and [4, 8), the runs are plain
        // {0, 2}, then {2, 3}, then {5, 3} with the second range's colour, then plain {8, 2}.
        start = std::max(start, coveredEnd);
        if (start > coveredEnd)
            spans.append({coveredEnd, start - coveredEnd, std::nullopt});
        spans.append({start, end - start, textMatchHighlightColor(highlight)});
        coveredEnd = end;
    }
    // Closes the list with a plain tail, so the runs always reach the text's end.
    if (coveredEnd < length)
        spans.append({coveredEnd, length - coveredEnd, std::nullopt});
    return spans;
}

} // namespace vellora
