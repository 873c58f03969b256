/*
 * Cuts a task's notes into plain and link segments, splits those segments into painted runs under
 * the search matches, and turns the runs into text-layout formats. Each of the three steps takes
 * the previous one's output. Beside them, a small press tracker counts left-button presses into
 * double clicks by their time and distance.
 */
#include "presentation/widgets/conversation_notes_segments.h"

#include "infrastructure/navigation/external_url_opener.h"

#include <QLineF>
#include <QRegularExpression>

#include <algorithm>

namespace vellora {

namespace {

const QRegularExpression& webAddressPattern()
{
    static const QRegularExpression pattern(QStringLiteral("https?://[^\\s<]+"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Characters that end an address only as sentence punctuation; the whole trailing run of them is
// stripped, not just one.
bool isTrailingPunctuation(QChar c)
{
    static const QString closing = QStringLiteral(".,;:!?)]}");
    return closing.contains(c);
}

// Skips empty ranges, so an address at the very start, or two addresses next to each other, leave
// no zero-length plain segment.
void appendPlain(QList<ConversationNotesSegment>& segments, qsizetype start, qsizetype end)
{
    if (start < end)
        segments.append({start, end, std::nullopt});
}

} // namespace

QList<ConversationNotesSegment> conversationNotesSegments(const QString& notes)
{
    QList<ConversationNotesSegment> segments;
    qsizetype covered = 0;
    for (auto it = webAddressPattern().globalMatch(notes); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype start = match.capturedStart();
        const qsizetype matchEnd = match.capturedEnd();
        qsizetype linkEnd = matchEnd;
        while (linkEnd > start && isTrailingPunctuation(notes.at(linkEnd - 1)))
            --linkEnd;
        appendPlain(segments, covered, start);
        // Only an address the opener would follow is shown as one.
        const QUrl url(notes.sliced(start, linkEnd - start));
        if (ExternalUrlOpenService::supports(url)) {
            segments.append({start, linkEnd, url});
            appendPlain(segments, linkEnd, matchEnd);
        } else {
            // An address the opener does not support stays one plain segment, trimmed punctuation
            // included.
            appendPlain(segments, start, matchEnd);
        }
        // The next gap starts after the full match, not the trimmed link, because the trimmed tail
        // is already appended.
        covered = matchEnd;
    }
    // Text after the last address, or all of the notes when there is none; empty notes give an
    // empty list.
    appendPlain(segments, covered, notes.size());
    return segments;
}

QList<ConversationNotesRun> conversationNotesRuns(const QList<ConversationNotesSegment>& segments,
                                                  const QList<TextMatchHighlight>& highlights,
                                                  QStringView notes)
{
    QList<ConversationNotesRun> runs;
    QList<TextMatchHighlight> local;
    local.reserve(highlights.size());
    for (const ConversationNotesSegment& segment : segments) {
        // Bounds are clamped into the notes, and end is kept at or after start, so segments made
        // for other text cannot slice out of range.
        const qsizetype start = std::clamp<qsizetype>(segment.start, 0, notes.size());
        const qsizetype end = std::clamp<qsizetype>(segment.end, start, notes.size());
        // The segment's matches moved to its own offsets: clamping to the segment is then the
        // walk's clamping to the text.
        local.clear();
        for (const TextMatchHighlight& highlight : highlights) {
            // Only non-empty matches that overlap the segment count. Example: a match [5,15) over
            // segment [10,20) becomes [-5,5) here.
            if (!highlight.isEmpty() && highlight.range.start < end &&
                highlight.range.end > start) {
                TextMatchHighlight shifted = highlight;
                shifted.range = {highlight.range.start - start, highlight.range.end - start};
                local.append(shifted);
            }
        }
        const QList<HighlightedTextSpan> spans =
            buildHighlightedTextSpan(local, notes.sliced(start, end - start));
        for (const HighlightedTextSpan& span : spans) {
            // Zero-length spans are dropped, and each start is shifted back to an offset in the
            // whole notes.
            if (span.length > 0)
                runs.append({start + span.start, span.length, segment.isLink(), span.background});
        }
    }
    return runs;
}

QList<QTextLayout::FormatRange> conversationNotesFormats(const QList<ConversationNotesRun>& runs,
                                                         const QColor& linkColor)
{
    QList<QTextLayout::FormatRange> formats;
    for (const ConversationNotesRun& run : runs) {
        // A plain run outside any match needs no format; the base style covers it.
        if (!run.isLink && !run.background)
            continue;
        QTextCharFormat format;
        if (run.isLink) {
            format.setForeground(linkColor);
            format.setFontWeight(600);
            format.setFontUnderline(true);
            format.setUnderlineColor(linkColor);
        }
        // Merged after the link style, so where both set a property the match's value wins and the
        // link's other properties stay.
        if (run.background)
            format.merge(textMatchHighlightFormat(*run.background));
        formats.append({static_cast<int>(run.start), static_cast<int>(run.length), format});
    }
    return formats;
}

bool ConversationNotesDoubleClick::press(Qt::MouseButtons buttons, std::chrono::microseconds time,
                                         const QPointF& position)
{
    // Only the left button on its own counts; any other combination returns false without touching
    // the recorded press.
    if (buttons != Qt::LeftButton)
        return false;
    // The absolute difference makes the order of the timestamps irrelevant. Example: presses at 0
    // and 250000 µs, 40 px apart, make a double click; a third press at 400000 µs is then recorded
    // only as a new first press.
    const bool isDouble = m_last && std::chrono::abs(time - m_last->time) <= maxInterval &&
                          QLineF(m_last->position, position).length() <= maxDistance;
    if (isDouble) {
        m_last.reset();
        return true;
    }
    // A press that comes too late or lands too far away becomes the new first press.
    m_last = Press{time, position};
    return false;
}

} // namespace vellora
