#pragma once

#include "core/utils/text_range.h"

#include <QList>
#include <QRgb>
#include <QStringView>
#include <QTextCharFormat>

#include <optional>

namespace vellora {

// One search match to paint inside a shown text. `isActive` marks the current find-in-view match;
// `isModified` a range an edit has touched since the search computed it (shifted, not searched
// again). Built afresh for every build of a view, never stored.
struct TextMatchHighlight
{
    TextRange range;
    bool isActive = false;
    bool isModified = false;

    bool isEmpty() const { return range.start == range.end; }
    bool operator==(const TextMatchHighlight& other) const = default;
};

// The background of a highlighted range: yellow while the range is exact, orange once an edit
// carried it; the stronger alpha marks the current match.
QRgb textMatchHighlightColor(const TextMatchHighlight& highlight);

// The colour of highlighted text. The highlights are light yellows and oranges in every theme,
// so the text on them stays dark: a dark theme's light text fades into them.
inline constexpr QRgb textMatchHighlightTextColor = 0xFF1C1B1F;

// How a highlighted range is drawn: `background` behind it, its text in the readable colour.
QTextCharFormat textMatchHighlightFormat(QRgb background);

// A run of the text in the base style, or, with a background, a highlighted range.
struct HighlightedTextSpan
{
    qsizetype start = 0;
    qsizetype length = 0;
    std::optional<QRgb> background;

    bool operator==(const HighlightedTextSpan& other) const = default;
};

// The text cut into runs in order, covering it whole: ranges are sorted by start, cut at the
// text's end, an overlapping range is trimmed to start where the earlier one ended, and one
// lying inside an earlier range adds nothing. Without text or without a non-empty range: one
// plain run (none for an empty text).
QList<HighlightedTextSpan> buildHighlightedTextSpan(const QList<TextMatchHighlight>& highlights,
                                                    QStringView text);

} // namespace vellora
