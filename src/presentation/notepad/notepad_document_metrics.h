#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace vellora {

// One line of a measured text. Columns count UTF-16 code units, a tab moving to the next
// multiple of 4.
struct NotepadLineMetrics
{
    // Offset of the line's first code unit (the text length for the empty line after a final
    // break).
    qsizetype start = 0;
    // Columns of the leading spaces and tabs.
    qsizetype indent = 0;
    // Columns of the whole line, its break excluded.
    qsizetype width = 0;

    bool operator==(const NotepadLineMetrics& other) const = default;
};

// A line the minimap draws as one stroke.
struct NotepadMinimapSample
{
    qsizetype lineIndex = 0;
    qsizetype indent = 0;
    qsizetype width = 0;

    bool operator==(const NotepadMinimapSample& other) const = default;
};

// Where the caret stands, both 1-based. The column counts code units (a tab is one column here).
struct NotepadCaretPosition
{
    qsizetype line = 1;
    qsizetype column = 1;

    // What the bottom bar shows: "Line 12, Column 5".
    QString text() const;

    bool operator==(const NotepadCaretPosition& other) const = default;
};

size_t qHash(const NotepadCaretPosition& position, size_t seed = 0) noexcept;

// The line starts, indents and widths of one text. Immutable and free of Qt objects, so it is
// measured on any thread and shared between the editor, the gutter and the minimap.
class NotepadDocumentMetrics
{
public:
    // The metrics of the empty text: one empty line.
    NotepadDocumentMetrics();

    // One pass over the text; LF, CR and CR LF each end a line.
    static NotepadDocumentMetrics fromText(QStringView text);

    qsizetype textLength() const { return m_textLength; }
    // Never empty; starts strictly increase.
    const std::vector<NotepadLineMetrics>& lines() const { return m_lines; }
    qsizetype maxLineWidth() const { return m_maxLineWidth; }

    // The line holding the offset, clamped into the text. An offset between CR and LF belongs
    // to the line the pair ends.
    qsizetype lineIndexForOffset(qsizetype offset) const;
    NotepadCaretPosition caretPositionForOffset(qsizetype offset) const;
    // At most `budget` lines to draw: every line while they fit, else the widest of five probes
    // per bucket of consecutive lines.
    std::vector<NotepadMinimapSample> minimapSamples(int budget) const;

private:
    NotepadMinimapSample sampleForLine(qsizetype index) const;

    qsizetype m_textLength = 0;
    std::vector<NotepadLineMetrics> m_lines;
    qsizetype m_maxLineWidth = 0;
};

} // namespace vellora
