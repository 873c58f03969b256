#pragma once

#include "core/utils/text_range.h"

#include <QList>
#include <QString>

namespace vellora {

// A prompt's shown (display) text together with where every display unit comes from in the
// full source text, so that highlights, find matches and the caret can move between the two.
//
// sourceOffsets has one more entry than the display text has units: display unit i stands for
// source [sourceOffsets[i], sourceOffsets[i + 1]); the last entry is where the shown part of
// the source ends. Entries never decrease.
struct DialogPromptTextProjection
{
    // What happens to the whitespace inside the trimmed text.
    enum class Whitespace
    {
        collapse, // every run becomes one space, and the result is cut to maxLength
        preserve, // only CR LF pairs become LF, and nothing is cut
    };

    QString text;
    QList<qsizetype> sourceOffsets;

    // Trims the text and treats its whitespace as asked; a collapsed text longer than maxLength
    // is cut to maxLength units ending in "..." (maxLength must then be at least 3).
    static DialogPromptTextProjection fromSource(int maxLength, Whitespace whitespace,
                                                 const QString& source);
    // The collapsed projection that in-view find searches; never cut.
    static DialogPromptTextProjection collapsedSearchProjection(const QString& source);

    qsizetype sourceTextOffsetForDisplayOffset(qsizetype displayOffset) const;
    TextRange sourceRangeForDisplayRange(TextRange displayRange) const;
    // The display ranges that paint the source range, in ascending order.
    QList<TextRange> displayRangesForSourceRange(TextRange sourceRange) const;
    // Whether the whole source range is visible in the display text.
    bool canDisplaySourceRange(TextRange sourceRange) const;

    bool operator==(const DialogPromptTextProjection& other) const = default;
};

} // namespace vellora
