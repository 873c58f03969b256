#pragma once

#include "domain/models/conversation_list_order_record.h"
#include "presentation/screens/workspace_sidebar/conversation_list_grouping_entries.h"

#include <QMarginsF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellora {

// The heights of the separator views; their rows add the insets below.
struct ConversationListSeparatorHeights
{
    static constexpr qreal status = 22;
    static constexpr qreal priority = 26;
    static constexpr qreal doneDay = 16;
};

// The space between two entries: 6 between two tasks, none beside a separator.
inline constexpr qreal conversationListTaskGap = 6;
// The list's own insets around all entries (not part of any extent).
inline constexpr qreal conversationListPadding = 8;

// The space the list puts around entry `index` when it is a separator (tiles have none): 2 left
// and right, 6 below; above, 10 except for the first entry, 4 for a priority separator right
// under a status separator, and 6 for a completion day.
QMarginsF conversationListEntryInsets(const ConversationListEntries& entries, int index);
// The extent of the gap after entry `gapIndex`.
qreal conversationListGapExtent(const ConversationListEntries& entries, int gapIndex);
// The row of the priority separator at entry `index`: 32 first, 36 under a status separator,
// 42 elsewhere.
qreal conversationPrioritySeparatorExtent(const ConversationListEntries& entries, int index);

// The records a build's entries show, shared by everything that reads that build: entry k shows
// `*ofEntry[k]` (null for a separator, or a task without a record), which points into `records`.
struct ConversationListEntryRecords
{
    std::shared_ptr<const std::vector<ConversationListOrderRecord>> records;
    std::vector<const ConversationListOrderRecord*> ofEntry;

    // None for a separator, a task without a record, or an index past the entries.
    const ConversationListOrderRecord* ofEntryAt(int entryIndex) const
    {
        return entryIndex >= 0 && size_t(entryIndex) < ofEntry.size() ? ofEntry[size_t(entryIndex)]
                                                                      : nullptr;
    }
};

// The exact extent of every child of the task list: child 2k is entry k, child 2k + 1 the gap
// after it (2n - 1 children). Tiles are measured by the injected function; extents, their
// running sums and the total are kept until the width changes. Made anew with every list.
class ConversationListExtentResolver
{
public:
    using TileExtent =
        std::function<qreal(const ConversationListOrderRecord& record, qreal crossAxisExtent)>;

    ConversationListExtentResolver(ConversationListEntries entries,
                                   ConversationListEntryRecords records, TileExtent tileExtent);

    const ConversationListEntries& entries() const { return m_entries; }
    // The record of entry `entryIndex`; none for a separator or a task without one.
    const ConversationListOrderRecord* recordOfEntry(int entryIndex) const
    {
        return m_records.ofEntryAt(entryIndex);
    }

    static int childCount(int entryCount) { return entryCount > 0 ? 2 * entryCount - 1 : 0; }
    static bool isGap(int child) { return child % 2 == 1; }
    static int entryIndexOfChild(int child) { return child / 2; }
    static int childOfEntry(int entryIndex) { return 2 * entryIndex; }
    int childCount() const { return childCount(int(m_entries.size())); }

    // The child's extent at that width; a task without a record takes none.
    qreal extentForIndex(int child, qreal crossAxisExtent);
    // The sum of all children's extents at the last width asked for; none before any.
    std::optional<qreal> estimatedMaxScrollExtent();
    // Where child `child` starts (childCount() gives the end of the last).
    qreal offsetOfChild(int child, qreal crossAxisExtent);
    // The child that covers the offset: each covers [start, end), so an offset at a child's end
    // is the next one's. None for a negative offset, one at or past the total, or NaN.
    std::optional<int> childIndexAt(qreal offset, qreal crossAxisExtent);

private:
    void updateCrossAxisExtent(qreal crossAxisExtent);
    qreal computeExtent(int child) const;
    void fillEnds(int count);

    ConversationListEntries m_entries;
    ConversationListEntryRecords m_records;
    TileExtent m_tileExtent;

    std::optional<qreal> m_crossAxisExtent;
    // Per child; unset until asked.
    std::vector<std::optional<qreal>> m_extents;
    // Running ends of the first children, filled from the front.
    std::vector<qreal> m_ends;
    std::optional<qreal> m_total;
};

} // namespace vellora
