#include "core/utils/dialog_prompt_text_projection.h"

#include "core/utils/text_normalizer.h"

#include <QStringView>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// The source with every CR LF pair as one LF; offsets[k] is where canonical unit k begins in
// the source, and the last entry is the source length.
struct CanonicalDialogText
{
    QString text;
    QList<qsizetype> offsets;

    static CanonicalDialogText fromSource(const QString& source)
    {
        CanonicalDialogText canonical;
        canonical.text.reserve(source.size());
        canonical.offsets.reserve(source.size() + 1);
        canonical.offsets.append(0);
        qsizetype i = 0;
        while (i < source.size()) {
            if (source[i] == u'\r' && i + 1 < source.size() && source[i + 1] == u'\n') {
                canonical.text.append(u'\n');
                i += 2;
            } else {
                canonical.text.append(source[i]);
                i += 1;
            }
            canonical.offsets.append(i);
        }
        return canonical;
    }
};

bool isProjectionWhitespace(QChar ch)
{
    return TextNormalizer::isTrimWhitespace(ch.unicode());
}

// [first non-whitespace unit, just after the last one); both ends equal the length for an
// empty or all-whitespace text.
std::pair<qsizetype, qsizetype> trimmedCanonicalRange(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && isProjectionWhitespace(text[start]))
        ++start;
    qsizetype end = text.size();
    while (end > start && isProjectionWhitespace(text[end - 1]))
        --end;
    return {start, end};
}

// The trimmed source with every whitespace run as one space, read only until it holds
// `unitsWanted` units: a preview of a prompt of megabytes reads no further than it shows. A
// collapsed space stands for its whole run (a CR LF pair lies inside one, as CR is whitespace).
DialogPromptTextProjection collapsedPrefix(const QString& source, qsizetype unitsWanted)
{
    const qsizetype n = source.size();
    const auto whitespaceRunEnd = [&](qsizetype i) {
        while (i < n && isProjectionWhitespace(source[i]))
            ++i;
        return i;
    };
    qsizetype i = whitespaceRunEnd(0);
    DialogPromptTextProjection collapsed;
    collapsed.sourceOffsets.append(i);
    while (i < n && collapsed.text.size() < unitsWanted) {
        if (isProjectionWhitespace(source[i])) {
            const qsizetype runEnd = whitespaceRunEnd(i);
            // Trailing whitespace is trimmed.
            if (runEnd == n)
                break;
            collapsed.text.append(u' ');
            i = runEnd;
        } else {
            collapsed.text.append(source[i]);
            ++i;
        }
        collapsed.sourceOffsets.append(i);
    }
    return collapsed;
}

} // namespace

DialogPromptTextProjection
DialogPromptTextProjection::fromSource(int maxLength, Whitespace whitespace, const QString& source)
{
    if (whitespace == Whitespace::preserve) {
        const CanonicalDialogText canonical = CanonicalDialogText::fromSource(source);
        const auto [start, end] = trimmedCanonicalRange(canonical.text);
        if (start == end)
            return {QString(), {canonical.offsets[start]}};
        return {canonical.text.sliced(start, end - start),
                canonical.offsets.sliced(start, end - start + 1)};
    }

    // One unit past maxLength tells that the text is cut.
    DialogPromptTextProjection collapsed = collapsedPrefix(source, qsizetype(maxLength) + 1);
    if (collapsed.text.size() <= maxLength)
        return collapsed;
    if (maxLength < 3)
        throw std::invalid_argument("A prompt projection needs a maxLength of at least 3");
    const qsizetype cut = maxLength - 3;
    DialogPromptTextProjection shortened{collapsed.text.first(cut) + u"..."_s,
                                         collapsed.sourceOffsets.first(cut + 1)};
    // The dots and the end all stand at the first source unit that was cut away.
    for (int dot = 0; dot < 3; ++dot)
        shortened.sourceOffsets.append(collapsed.sourceOffsets[cut]);
    return shortened;
}

DialogPromptTextProjection
DialogPromptTextProjection::collapsedSearchProjection(const QString& source)
{
    constexpr int previewLength = 320;
    const int maxLength =
        source.size() <= previewLength ? previewLength + 3 : int(source.size()) + 3;
    return fromSource(maxLength, Whitespace::collapse, source);
}

qsizetype
DialogPromptTextProjection::sourceTextOffsetForDisplayOffset(qsizetype displayOffset) const
{
    if (sourceOffsets.isEmpty())
        return 0;
    return sourceOffsets[std::clamp<qsizetype>(displayOffset, 0, sourceOffsets.size() - 1)];
}

TextRange DialogPromptTextProjection::sourceRangeForDisplayRange(TextRange displayRange) const
{
    return {sourceTextOffsetForDisplayOffset(displayRange.start),
            sourceTextOffsetForDisplayOffset(displayRange.end)};
}

QList<TextRange>
DialogPromptTextProjection::displayRangesForSourceRange(TextRange sourceRange) const
{
    QList<TextRange> ranges;
    if (sourceRange.start == sourceRange.end || text.isEmpty())
        return ranges;
    const qsizetype n = text.size();
    qsizetype runStart = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const bool covered =
            sourceOffsets[i] < sourceRange.end && sourceRange.start < sourceOffsets[i + 1];
        if (covered && runStart < 0)
            runStart = i;
        if (!covered && runStart >= 0) {
            ranges.append({runStart, i});
            runStart = -1;
        }
    }
    if (runStart >= 0)
        ranges.append({runStart, n});
    return ranges;
}

bool DialogPromptTextProjection::canDisplaySourceRange(TextRange sourceRange) const
{
    const QList<TextRange> ranges = displayRangesForSourceRange(sourceRange);
    if (ranges.isEmpty())
        return false;
    return sourceTextOffsetForDisplayOffset(ranges.first().start) <= sourceRange.start &&
           sourceTextOffsetForDisplayOffset(ranges.last().end) >= sourceRange.end;
}

} // namespace vellora
