/*
 * Implements Tab and Shift+Tab by collecting the start of every line that the selection covers,
 * then inserting a tab at each start or removing an indentation prefix there. Edits run from the
 * last line start back to the first, so the offsets still to be edited do not move. Afterwards
 * each selection end is shifted by the tabs inserted at or before it, or pulled back by the prefix
 * lengths removed before it.
 */
#include "core/utils/composer_indentation.h"

#include <QList>

#include <algorithm>

namespace vellora {

namespace {

constexpr QChar indentTab = u'\t';
constexpr QChar indentLineFeed = u'\n';
constexpr int maxOutdentSpaces = 4;

bool isValidSelection(const TextEditingValue& value)
{
    const qsizetype length = value.text.size();
    const TextSelection& selection = value.selection;
    return selection.baseOffset >= 0 && selection.extentOffset >= 0 &&
           selection.baseOffset <= length && selection.extentOffset <= length;
}

// Searches backwards from offset - 1 for an LF; with none, lastIndexOf gives -1, so the result is
// 0. Example: in "ab\ncd", offset 3 gives 2 + 1 = 3, and offset 2 (the LF itself) gives 0.
qsizetype lineStartOf(const QString& text, qsizetype offset)
{
    const qsizetype limited = std::min(offset, text.size());
    if (limited <= 0)
        return 0;
    return text.lastIndexOf(indentLineFeed, limited - 1) + 1;
}

QList<qsizetype> selectedLineStarts(const QString& text, const TextSelection& selection,
                                    bool includeCollapsed)
{
    if (selection.isCollapsed() && !includeCollapsed)
        return {};
    // Drops a final LF that ends the selection, so its next line is not included; a caret keeps
    // its own line.
    qsizetype last = selection.end();
    if (!selection.isCollapsed() && last > 0 && text.at(last - 1) == indentLineFeed)
        --last;
    const qsizetype lastStart = lineStartOf(text, last);
    QList<qsizetype> starts;
    qsizetype start = lineStartOf(text, selection.start());
    // Walks forward one line break at a time and stops once the last line's start is reached or no
    // LF remains.
    while (true) {
        starts.append(start);
        if (start >= lastStart)
            break;
        const qsizetype nextBreak = text.indexOf(indentLineFeed, start);
        if (nextBreak < 0)
            break;
        start = nextBreak + 1;
    }
    return starts;
}

struct PrefixRemoval
{
    qsizetype lineStart = 0;
    qsizetype length = 0;
};

// A leading tab counts as the whole prefix; otherwise spaces are counted up to four. Example: "
// x" gives 4, and an empty line or one that starts with any other character gives 0.
qsizetype outdentPrefixLength(const QString& text, qsizetype lineStart)
{
    if (lineStart >= text.size())
        return 0;
    if (text.at(lineStart) == indentTab)
        return 1;
    qsizetype spaces = 0;
    while (spaces < maxOutdentSpaces && lineStart + spaces < text.size() &&
           text.at(lineStart + spaces) == u' ')
        ++spaces;
    return spaces;
}

// The removals are in ascending order. Each removal before the offset subtracts at most the part
// that lies before the offset. Example: a removal at 10 of length 4 moves offset 12 to 10 (the
// line start) and offset 20 to 16.
qsizetype offsetAfterRemovals(qsizetype offset, const QList<PrefixRemoval>& removals)
{
    qsizetype shift = 0;
    for (const PrefixRemoval& removal : removals) {
        if (removal.lineStart >= offset)
            break;
        shift += std::min(removal.length, offset - removal.lineStart);
    }
    return offset - shift;
}

TextEditingValue withTextAndSelection(const TextEditingValue& value, QString text, qsizetype base,
                                      qsizetype extent)
{
    // Starts from the old selection so its other fields carry over; only the two ends change, and
    // the composing range is cleared.
    TextSelection selection = value.selection;
    selection.baseOffset = base;
    selection.extentOffset = extent;
    return {std::move(text), selection, TextRange::none()};
}

} // namespace

TextEditingValue indentComposerText(const TextEditingValue& value)
{
    if (!isValidSelection(value))
        return value;
    const TextSelection& selection = value.selection;
    if (selection.isCollapsed()) {
        const qsizetype caret = selection.baseOffset;
        QString text = value.text;
        text.insert(caret, indentTab);
        return {std::move(text), TextSelection::collapsed(caret + 1), TextRange::none()};
    }
    const QList<qsizetype> starts = selectedLineStarts(value.text, selection, false);
    if (starts.isEmpty())
        return value;
    QString text = value.text;
    // Inserts from the last start back to the first, so starts not yet used keep their offsets.
    for (auto it = starts.crbegin(); it != starts.crend(); ++it)
        text.insert(*it, indentTab);
    // Counts the tabs inserted at or before an offset. An end exactly at a line start moves past
    // its new tab. Example: starts {0, 5} move base 0 to 1 and extent 7 to 9.
    const auto shifted = [&starts](qsizetype offset) {
        return offset + std::count_if(starts.cbegin(), starts.cend(),
                                      [offset](qsizetype start) { return start <= offset; });
    };
    return withTextAndSelection(value, std::move(text), shifted(selection.baseOffset),
                                shifted(selection.extentOffset));
}

TextEditingValue outdentComposerText(const TextEditingValue& value)
{
    if (!isValidSelection(value))
        return value;
    QList<PrefixRemoval> removals;
    // Passes true so a caret outdents its own line.
    for (const qsizetype start : selectedLineStarts(value.text, value.selection, true)) {
        const qsizetype length = outdentPrefixLength(value.text, start);
        if (length > 0)
            removals.append({start, length});
    }
    if (removals.isEmpty())
        return value;
    QString text = value.text;
    for (auto it = removals.crbegin(); it != removals.crend(); ++it)
        text.remove(it->lineStart, it->length);
    return withTextAndSelection(value, std::move(text),
                                offsetAfterRemovals(value.selection.baseOffset, removals),
                                offsetAfterRemovals(value.selection.extentOffset, removals));
}

} // namespace vellora
