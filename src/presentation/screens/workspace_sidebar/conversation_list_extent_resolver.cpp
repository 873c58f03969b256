/*
 * Works out the scroll extent of each child of the conversation list, where a child is either an
 * entry or a gap between two entries. It turns those extents into running end offsets for
 * positioning and hit testing. Extents are cached per child and ends are extended lazily, and both
 * are dropped whenever the cross-axis extent changes, since tile extents are measured against it.
 * Tiles are measured by the supplied callback, and separators by their height plus insets.
 */
#include "presentation/screens/workspace_sidebar/conversation_list_extent_resolver.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vellora {

namespace {

// Above a separator that is not the first entry.
constexpr qreal separatorTopInset = 10;
// Above a priority separator right under a status separator, which already keeps its distance.
constexpr qreal prioritySeparatorUnderStatusTopInset = 4;
constexpr qreal doneDaySeparatorTopInset = 6;
constexpr qreal separatorBottomInset = 6;
constexpr qreal separatorSideInset = 2;

// Bounds-checked, so index - 1 at the first entry simply answers false.
bool isStatusSeparatorAt(const ConversationListEntries& entries, int index)
{
    return index >= 0 && index < entries.size() &&
           std::holds_alternative<ConversationStatusSeparatorEntry>(entries[index]);
}

// Called only for separators; anything that is not a status or priority separator is taken as a
// done-day separator.
qreal separatorHeight(const ConversationListEntry& entry)
{
    if (std::holds_alternative<ConversationStatusSeparatorEntry>(entry))
        return ConversationListSeparatorHeights::status;
    if (std::holds_alternative<ConversationPrioritySeparatorEntry>(entry))
        return ConversationListSeparatorHeights::priority;
    return ConversationListSeparatorHeights::doneDay;
}

} // namespace

QMarginsF conversationListEntryInsets(const ConversationListEntries& entries, int index)
{
    const ConversationListEntry& entry = entries.at(index);
    if (!isConversationListSeparator(entry))
        return {};
    // The first entry gets no top inset, except a done-day head, which always keeps its 6.
    qreal top = index > 0 ? separatorTopInset : 0;
    if (std::holds_alternative<ConversationDoneDaySeparatorEntry>(entry))
        top = doneDaySeparatorTopInset;
    else if (std::holds_alternative<ConversationPrioritySeparatorEntry>(entry) &&
             isStatusSeparatorAt(entries, index - 1))
        top = prioritySeparatorUnderStatusTopInset;
    return {separatorSideInset, top, separatorSideInset, separatorBottomInset};
}

qreal conversationListGapExtent(const ConversationListEntries& entries, int gapIndex)
{
    // Zero beside a separator, whose own insets already space it.
    return isConversationListSeparator(entries.at(gapIndex)) ||
                   isConversationListSeparator(entries.at(gapIndex + 1))
               ? 0
               : conversationListTaskGap;
}

qreal conversationPrioritySeparatorExtent(const ConversationListEntries& entries, int index)
{
    const QMarginsF insets = conversationListEntryInsets(entries, index);
    return ConversationListSeparatorHeights::priority + insets.top() + insets.bottom();
}

ConversationListExtentResolver::ConversationListExtentResolver(ConversationListEntries entries,
                                                               ConversationListEntryRecords records,
                                                               TileExtent tileExtent)
    : m_entries(std::move(entries))
    , m_records(std::move(records))
    , m_tileExtent(std::move(tileExtent))
{}

void ConversationListExtentResolver::updateCrossAxisExtent(qreal crossAxisExtent)
{
    // An unchanged width keeps every cache; any other value, including the first one, clears
    // extents, ends and total.
    if (m_crossAxisExtent == crossAxisExtent)
        return;
    m_crossAxisExtent = crossAxisExtent;
    m_extents.assign(size_t(childCount()), std::nullopt);
    m_ends.clear();
    m_total.reset();
}

qreal ConversationListExtentResolver::computeExtent(int child) const
{
    if (isGap(child))
        return conversationListGapExtent(m_entries, entryIndexOfChild(child));
    const int index = entryIndexOfChild(child);
    const ConversationListEntry& entry = m_entries.at(index);
    if (std::holds_alternative<ConversationIdListEntry>(entry)) {
        const ConversationListOrderRecord* record = recordOfEntry(index);
        // A tile with no record or no measuring callback takes no space.
        if (!record || !m_tileExtent)
            return 0;
        const qreal extent = m_tileExtent(*record, *m_crossAxisExtent);
        // Non-finite or non-positive results become 0, keeping the ends non-decreasing, which the
        // binary search in childIndexAt needs.
        return std::isfinite(extent) && extent > 0 ? extent : 0;
    }
    const QMarginsF insets = conversationListEntryInsets(m_entries, index);
    return separatorHeight(entry) + insets.top() + insets.bottom();
}

qreal ConversationListExtentResolver::extentForIndex(int child, qreal crossAxisExtent)
{
    updateCrossAxisExtent(crossAxisExtent);
    std::optional<qreal>& cached = m_extents.at(size_t(child));
    if (!cached)
        cached = computeExtent(child);
    return *cached;
}

void ConversationListExtentResolver::fillEnds(int count)
{
    // m_ends[i] is where child i ends; this carries on from the last filled child.
    qreal running = m_ends.empty() ? 0 : m_ends.back();
    for (int child = int(m_ends.size()); child < count; ++child) {
        running += extentForIndex(child, *m_crossAxisExtent);
        m_ends.push_back(running);
    }
}

std::optional<qreal> ConversationListExtentResolver::estimatedMaxScrollExtent()
{
    // There is no total until a cross-axis extent has been given.
    if (!m_crossAxisExtent)
        return std::nullopt;
    if (!m_total) {
        fillEnds(childCount());
        m_total = m_ends.empty() ? 0 : m_ends.back();
    }
    return m_total;
}

qreal ConversationListExtentResolver::offsetOfChild(int child, qreal crossAxisExtent)
{
    updateCrossAxisExtent(crossAxisExtent);
    const int bounded = std::clamp(child, 0, childCount());
    fillEnds(bounded);
    // A child starts where the one before ends: extents 20, 0, 50 give ends 20, 20, 70, so child 2
    // starts at 20.
    return bounded == 0 ? 0 : m_ends[size_t(bounded) - 1];
}

std::optional<int> ConversationListExtentResolver::childIndexAt(qreal offset, qreal crossAxisExtent)
{
    updateCrossAxisExtent(crossAxisExtent);
    if (std::isnan(offset) || offset < 0)
        return std::nullopt;
    fillEnds(childCount());
    // Finds the first end beyond the offset. With ends 20, 20, 70, an offset of 20 finds child 2
    // and skips the empty child 1, and an offset of 70 or more finds none.
    const auto found = std::upper_bound(m_ends.begin(), m_ends.end(), offset);
    if (found == m_ends.end())
        return std::nullopt;
    return int(found - m_ends.begin());
}

} // namespace vellora
