/*
 * Measures a text in one pass into each line's start offset, indent and width, and keeps the
 * widest line. The line list always holds at least one line: the default constructor adds one, and
 * fromText always records the final line. Offset queries find their line by binary search over the
 * line starts, and minimapSamples thins the lines to a drawing budget by picking wide lines from
 * consecutive buckets.
 */
#include "presentation/notepad/notepad_document_metrics.h"

#include <QHashFunctions>

#include <algorithm>

namespace vellora {

namespace {

// A tab moves the column to the next multiple of this stop: at column 5 it adds 4 − 5 % 4 = 3,
// reaching 8.
constexpr int tabStop = 4;

} // namespace

QString NotepadCaretPosition::text() const
{
    return QStringLiteral("Line %1, Column %2").arg(line).arg(column);
}

size_t qHash(const NotepadCaretPosition& position, size_t seed) noexcept
{
    return qHashMulti(seed, position.line, position.column);
}

// Start 0, indent 0 and width 0 are the same values fromText gives the empty text.
NotepadDocumentMetrics::NotepadDocumentMetrics()
    : m_lines{NotepadLineMetrics{}}
{}

NotepadDocumentMetrics NotepadDocumentMetrics::fromText(QStringView text)
{
    NotepadDocumentMetrics metrics;
    // Drops the default empty line so that only the lines the scan finishes remain.
    metrics.m_lines.clear();
    metrics.m_textLength = text.size();

    const char16_t* const begin = text.utf16();
    const qsizetype length = text.size();
    qsizetype lineStart = 0;
    qsizetype column = 0;
    qsizetype indent = 0;
    bool inIndent = true;
    qsizetype maxWidth = 0;
    // Stores the line that just ended, then resets the column and indent state for the line that
    // begins at nextStart.
    const auto finishLine = [&](qsizetype nextStart) {
        metrics.m_lines.push_back({lineStart, indent, column});
        maxWidth = std::max(maxWidth, column);
        lineStart = nextStart;
        column = 0;
        indent = 0;
        inIndent = true;
    };

    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = begin[i];
        if (unit == u'\t') {
            column += tabStop - column % tabStop;
            // The indent follows the column only while nothing but spaces and tabs has been seen,
            // so a tab after text leaves it unchanged.
            if (inIndent)
                indent = column;
        } else if (unit == u'\n') {
            finishLine(i + 1);
        } else if (unit == u'\r') {
            // A CR followed by LF consumes both, so the pair ends one line and the next line
            // starts after the LF.
            if (i + 1 < length && begin[i + 1] == u'\n')
                ++i;
            finishLine(i + 1);
        } else {
            ++column;
            if (inIndent && unit == u' ')
                indent = column;
            else
                inIndent = false;
        }
    }
    // Always runs, so a text ending in a break gets a last empty line starting at its length.
    finishLine(length);
    metrics.m_maxLineWidth = maxWidth;
    return metrics;
}

qsizetype NotepadDocumentMetrics::lineIndexForOffset(qsizetype offset) const
{
    // upper_bound finds the first line starting after the offset, and the line before it holds the
    // offset. With starts 0 and 3 for "a\r\nb", offset 2 (the LF) gives index 0.
    const qsizetype clamped = std::clamp<qsizetype>(offset, 0, m_textLength);
    const auto after = std::upper_bound(
        m_lines.begin(), m_lines.end(), clamped,
        [](qsizetype value, const NotepadLineMetrics& line) { return value < line.start; });
    return std::max<qsizetype>(after - m_lines.begin() - 1, 0);
}

NotepadCaretPosition NotepadDocumentMetrics::caretPositionForOffset(qsizetype offset) const
{
    const qsizetype clamped = std::clamp<qsizetype>(offset, 0, m_textLength);
    const qsizetype index = lineIndexForOffset(clamped);
    // The column is the distance from the line start plus one, in code units, so a tab counts as a
    // single column.
    return {index + 1, clamped - m_lines[size_t(index)].start + 1};
}

std::vector<NotepadMinimapSample> NotepadDocumentMetrics::minimapSamples(int budget) const
{
    std::vector<NotepadMinimapSample> samples;
    if (budget <= 0 || m_lines.empty())
        return samples;
    const auto count = qsizetype(m_lines.size());
    if (count <= budget) {
        samples.reserve(size_t(count));
        for (qsizetype i = 0; i < count; ++i)
            samples.push_back(sampleForLine(i));
        return samples;
    }
    samples.reserve(size_t(budget));
    for (qsizetype bucket = 0; bucket < budget; ++bucket) {
        // Integer division splits the lines into `budget` consecutive buckets of nearly equal
        // size. Since count > budget, each bucket holds at least one line: 10 lines over 4 buckets
        // give [0,2), [2,5), [5,7) and [7,10).
        const qsizetype first = bucket * count / budget;
        const qsizetype end = (bucket + 1) * count / budget;
        const qsizetype span = end - 1 - first;
        qsizetype chosen = first;
        // The candidates are `first` and four points up to the bucket's last line. For [2,5), span
        // 2 gives 3, 3 and 4. Only a strictly wider line replaces the choice, so ties keep the
        // earlier line.
        for (int probe = 1; probe <= 4; ++probe) {
            const qsizetype candidate = first + span * probe / 4;
            if (m_lines[size_t(candidate)].width > m_lines[size_t(chosen)].width)
                chosen = candidate;
        }
        samples.push_back(sampleForLine(chosen));
    }
    return samples;
}

NotepadMinimapSample NotepadDocumentMetrics::sampleForLine(qsizetype index) const
{
    const NotepadLineMetrics& line = m_lines[size_t(index)];
    return {index, line.indent, line.width};
}

} // namespace vellora
