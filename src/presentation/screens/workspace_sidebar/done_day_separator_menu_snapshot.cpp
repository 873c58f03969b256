/*
 * Wraps the list's extent resolver to turn a content offset into a press on an entry or on the gap
 * between two entries, and judges from the entries around a press whether the completion-day bulk
 * menu applies.
 */
#include "presentation/screens/workspace_sidebar/done_day_separator_menu_snapshot.h"

#include "core/dialog_status.h"

#include <utility>

namespace vellora {

namespace {

bool isDoneGroupTask(const ConversationListEntry& entry)
{
    // Separators and other entry kinds give null here, so a gap next to one never supports the
    // bulk menu.
    const auto* task = std::get_if<ConversationIdListEntry>(&entry);
    return task && task->statusScope == DialogStatus::done;
}

} // namespace

ConversationDoneDayContextMenuSnapshot::ConversationDoneDayContextMenuSnapshot(
    QStringList doneDayKeys, std::shared_ptr<ConversationListExtentResolver> resolver)
    : m_doneDayKeys(std::move(doneDayKeys))
    , m_resolver(std::move(resolver))
{}

std::optional<ConversationDoneDayContextMenuHit>
ConversationDoneDayContextMenuSnapshot::hitTest(qreal contentOffset, qreal crossAxisExtent) const
{
    const std::optional<int> child = m_resolver->childIndexAt(contentOffset, crossAxisExtent);
    if (!child)
        return std::nullopt;
    // The resolver's children cover both entries and gaps; a gap maps to the entry above it, so it
    // lies between entries index and index + 1.
    const int index = ConversationListExtentResolver::entryIndexOfChild(*child);
    const ConversationListEntries& list = entries();
    if (ConversationListExtentResolver::isGap(*child))
        return ConversationDoneDayContextMenuGapHit{list[index], list[index + 1]};
    return ConversationDoneDayContextMenuEntryHit{index, list[index]};
}

bool ConversationDoneDayContextMenuSnapshot::supportsBulkMenu(
    const ConversationDoneDayContextMenuHit& hit)
{
    if (const auto* gap = std::get_if<ConversationDoneDayContextMenuGapHit>(&hit))
        return isDoneGroupTask(gap->before) && isDoneGroupTask(gap->after);
    const ConversationListEntry& entry =
        std::get<ConversationDoneDayContextMenuEntryHit>(hit).entry;
    // A status separator counts only for DONE; any other entry falls through to the day-separator
    // test, so a task entry itself never qualifies.
    if (const auto* status = std::get_if<ConversationStatusSeparatorEntry>(&entry))
        return status->status == DialogStatus::done;
    return std::holds_alternative<ConversationDoneDaySeparatorEntry>(entry);
}

} // namespace vellora
