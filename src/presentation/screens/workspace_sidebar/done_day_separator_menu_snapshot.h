#pragma once

#include "presentation/screens/workspace_sidebar/conversation_list_extent_resolver.h"
#include "presentation/screens/workspace_sidebar/conversation_list_grouping_entries.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

namespace vellora {

// A press on an entry of the task list.
struct ConversationDoneDayContextMenuEntryHit
{
    int entryIndex = 0;
    ConversationListEntry entry;

    bool operator==(const ConversationDoneDayContextMenuEntryHit&) const = default;
};

// A press in the gap between two entries.
struct ConversationDoneDayContextMenuGapHit
{
    ConversationListEntry before;
    ConversationListEntry after;

    bool operator==(const ConversationDoneDayContextMenuGapHit&) const = default;
};

using ConversationDoneDayContextMenuHit =
    std::variant<ConversationDoneDayContextMenuEntryHit, ConversationDoneDayContextMenuGapHit>;

// The task list of one build as the bulk menu of the completion days sees it: which row a press
// lands on, and whether that row belongs to the DONE group's days.
class ConversationDoneDayContextMenuSnapshot
{
public:
    // The resolver is the list's own, so the hit test shares the extents of its layout.
    ConversationDoneDayContextMenuSnapshot(
        QStringList doneDayKeys, std::shared_ptr<ConversationListExtentResolver> resolver);

    const ConversationListEntries& entries() const { return m_resolver->entries(); }
    // The days the menu may collapse.
    const QStringList& doneDayKeys() const { return m_doneDayKeys; }

    // The row at a content offset (from the top of the first entry) when the entries are
    // `crossAxisExtent` wide; none above the list, at or past its end, or for NaN.
    std::optional<ConversationDoneDayContextMenuHit> hitTest(qreal contentOffset,
                                                             qreal crossAxisExtent) const;
    // The DONE status separator, a completion-day separator, or the gap between two tasks of
    // the DONE group.
    static bool supportsBulkMenu(const ConversationDoneDayContextMenuHit& hit);

private:
    QStringList m_doneDayKeys;
    std::shared_ptr<ConversationListExtentResolver> m_resolver;
};

} // namespace vellora
