/*
 * Carries each tracked match through one edit. A match keeps its place in the list unless the edit
 * leaves it none or empty, and it gains the modified flag when the edit reaches inside it.
 */
#include "application/services/composer_match_tracking.h"

#include "core/utils/search_text_edit_delta.h"

namespace vellora {

QList<TrackedComposerRange> followComposerEdit(const QList<TrackedComposerRange>& ranges,
                                               const SearchTextEditDelta& edit)
{
    // No text was replaced: the edit only inserts at `start`.
    const bool pureInsertion = edit.start == edit.oldEnd;
    // Net change in length. For example, replacing [3,5) with four characters gives oldEnd 5,
    // newEnd 7 and a shift of 2.
    const qsizetype shift = edit.newEnd - edit.oldEnd;
    QList<TrackedComposerRange> carried;
    for (const TrackedComposerRange& tracked : ranges) {
        const TextRange range = tracked.range;
        // A grown range keeps its start, and its end moves by the shift: [4,9) with three
        // characters inserted at 9 becomes [4,12).
        const bool grows = tracked.isModified && edit.extendsModifiedRange(range);
        const TextRange moved =
            grows ? TextRange{range.start, range.end + shift} : edit.transformRange(range);
        if (moved == TextRange::none() || moved.length() <= 0)
            continue;
        // The comparisons are strict, so an insertion exactly at either edge of a range does not
        // flag it.
        const bool insertedInside =
            pureInsertion && range.start < edit.start && edit.start < range.end;
        const bool overlapped =
            !pureInsertion && range.start < edit.oldEnd && edit.start < range.end;
        carried.append({moved, tracked.isModified || grows || insertedInside || overlapped});
    }
    return carried;
}

} // namespace vellora
