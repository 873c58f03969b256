/*
 * Keeps the composer's editing value and its search highlights, and cuts the text into the pieces
 * the field draws. The setters store new state and skip writes that change nothing; `segments()`
 * passes the stored state to `composerTextSegments`. That function collects boundaries from the
 * composing range, every kept match and every tab, sorts them, and labels each piece between
 * neighbours with its background, underline and tab width.
 */
#include "application/services/composer_text_controller.h"

#include <algorithm>

namespace vellora {

namespace {

bool isComposingRangeValid(const TextEditingValue& value)
{
    const TextRange& range = value.composing;
    // A reversed range, a negative offset, or a range reaching past the text is treated as having
    // no composing range, so nothing is underlined.
    return range.start >= 0 && range.end >= 0 && range.start <= range.end &&
           range.end <= value.text.size();
}

// Matches clamped to the text, with the ones that became empty dropped. Flags and the active
// index count positions in this list.
QList<TextRange> keptHighlightRanges(const QList<TextRange>& ranges, qsizetype textLength)
{
    QList<TextRange> kept;
    for (const TextRange& range : ranges) {
        if (range.start < 0 || range.end < 0)
            continue;
        // Example with a text of length 10: [8,14) becomes [8,10), while [12,15) clamps to [10,10)
        // and is dropped.
        const qsizetype start = std::clamp<qsizetype>(range.start, 0, textLength);
        const qsizetype end = std::clamp<qsizetype>(range.end, 0, textLength);
        if (start < end)
            kept.append({start, end});
    }
    return kept;
}

quint32 matchBackgroundOf(bool touched, bool active)
{
    // Picks one of four colours: touched or not, active or not.
    if (touched)
        return active ? ComposerTextController::activeTouchedMatchBackground
                      : ComposerTextController::touchedMatchBackground;
    return active ? ComposerTextController::activeMatchBackground
                  : ComposerTextController::matchBackground;
}

} // namespace

ComposerTextController::ComposerTextController(QObject* parent)
    : QObject(parent)
{}

void ComposerTextController::setValue(const TextEditingValue& value)
{
    // An equal value emits nothing, so listeners do no work for it.
    if (value == m_value)
        return;
    m_value = value;
    emit changed();
}

void ComposerTextController::moveCaretTo(qsizetype offset)
{
    const qsizetype clamped = std::clamp<qsizetype>(offset, 0, m_value.text.size());
    const TextSelection& current = m_value.selection;
    // The caret is already collapsed at that offset.
    if (current.isCollapsed() && current.baseOffset == clamped)
        return;
    TextEditingValue next = m_value;
    next.selection = TextSelection::collapsed(clamped);
    setValue(next);
}

void ComposerTextController::setSearchHighlights(const QList<TextRange>& ranges,
                                                 std::optional<int> activeIndex,
                                                 const QList<bool>& flags, bool notify)
{
    // Unchanged highlights are neither stored nor signalled, even with `notify`.
    if (ranges == m_highlightRanges && flags == m_highlightFlags &&
        activeIndex == m_activeHighlightIndex)
        return;
    m_highlightRanges = ranges;
    m_highlightFlags = flags;
    m_activeHighlightIndex = activeIndex;
    if (notify)
        emit highlightsChanged();
}

std::vector<ComposerTextSegment> ComposerTextController::segments(bool showComposing) const
{
    return composerTextSegments(m_value, showComposing, m_highlightRanges, m_highlightFlags,
                                m_activeHighlightIndex);
}

std::vector<ComposerTextSegment> composerTextSegments(const TextEditingValue& value,
                                                      bool showComposing,
                                                      const QList<TextRange>& highlightRanges,
                                                      const QList<bool>& highlightFlags,
                                                      std::optional<int> activeHighlightIndex)
{
    const QString& text = value.text;
    const qsizetype length = text.size();
    // An empty text yields no pieces at all.
    if (length == 0)
        return {};
    const TextRange composing =
        showComposing && isComposingRangeValid(value) ? value.composing : TextRange::none();
    const QList<TextRange> kept = keptHighlightRanges(highlightRanges, length);
    const bool hasTabs = text.contains(u'\t');

    // 0 and the length are always boundaries, so the pieces cover the whole text.
    std::vector<qsizetype> boundaries{0, length};
    // An empty composing range adds no cut.
    if (composing.start != composing.end) {
        boundaries.push_back(composing.start);
        boundaries.push_back(composing.end);
    }
    for (const TextRange& range : kept) {
        boundaries.push_back(range.start);
        boundaries.push_back(range.end);
    }
    if (hasTabs) {
        // Each tab gets its own one-character piece, so it can be drawn as a box.
        for (qsizetype i = 0; i < length; ++i) {
            if (text[i] == u'\t') {
                boundaries.push_back(i);
                boundaries.push_back(i + 1);
            }
        }
    }
    // Sorting and deduplicating leaves strictly rising cuts. {0,10,3,6,3,4} becomes {0,3,4,6,10},
    // giving the pieces [0,3), [3,4), [4,6) and [6,10).
    std::sort(boundaries.begin(), boundaries.end());
    boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());

    std::vector<ComposerTextSegment> pieces;
    qsizetype scan = 0;
    qsizetype column = 0;
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        const qsizetype from = boundaries[i];
        const qsizetype to = boundaries[i + 1];
        if (from >= to)
            continue;
        // `scan` only moves forward, so this relies on the kept matches arriving in text order. It
        // skips matches that end at or before this piece.
        while (scan < kept.size() && kept[scan].end <= from)
            ++scan;
        ComposerTextSegment piece;
        piece.from = from;
        piece.to = to;
        // Pieces never cross a cut, so a match that starts at or before `from` and ends after it
        // covers the whole piece.
        if (scan < kept.size() && kept[scan].start <= from) {
            // A match without a flag counts as untouched.
            const bool touched = scan < highlightFlags.size() && highlightFlags[scan];
            piece.background = matchBackgroundOf(touched, activeHighlightIndex == scan);
        }
        // A composing range with a negative start never underlines.
        piece.underlined = composing.start >= 0 && composing.start <= from && from < composing.end;
        if (hasTabs && to - from == 1 && text[from] == u'\t') {
            // The box reaches the next stop. At column 6 with a width of 4 it is 4 - 2 = 2 spaces
            // and the column becomes 8; at column 8 it is a full 4.
            piece.tabSpaces = ComposerTextController::tabWidth -
                              static_cast<int>(column % ComposerTextController::tabWidth);
            column += piece.tabSpaces;
        } else if (hasTabs) {
            // Columns are tracked only when the text has tabs. Across a newline the count restarts
            // after the last one: for piece [5,12) with a newline at 9, the column is 12 - 9 - 1 =
            // 2. Otherwise the piece's length is added.
            const qsizetype lastBreak = text.lastIndexOf(u'\n', to - 1);
            column = lastBreak >= from ? to - lastBreak - 1 : column + (to - from);
        }
        pieces.push_back(piece);
    }
    return pieces;
}

} // namespace vellora
