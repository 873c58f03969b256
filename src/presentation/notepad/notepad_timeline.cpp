/*
 * Builds the notepad's timeline of a task's prompts and answers questions about it: where an id
 * sits, how tall a row is, how far down the active prompt starts, and which status a row shows.
 * build fills entries and activeIndex, which the other methods then read; the methods taking an
 * index expect one in range. The free functions turn a stored prompt into its collapsed-row
 * preview and its label.
 */
#include "presentation/notepad/notepad_timeline.h"

#include "core/dialog_status.h"
#include "presentation/screens/workspace_pane/dialog_card_model.h"

namespace vellora {

NotepadTimeline NotepadTimeline::build(const std::vector<DialogListItem>& items,
                                       const std::optional<QString>& activeId)
{
    NotepadTimeline timeline;
    // One slot more than the items, for the entry an unsaved active prompt may add.
    timeline.entries.reserve(items.size() + 1);
    for (const DialogListItem& item : items) {
        // If several items share the active id, each is marked active and activeIndex ends on the
        // last of them.
        const bool active = activeId && item.dialog.id == *activeId;
        if (active)
            timeline.activeIndex = int(timeline.entries.size());
        timeline.entries.push_back({item.dialog.id, item, active});
    }
    // The active id matched no item, so it gets an entry without an item at the end: with three
    // items it takes index 3.
    if (activeId && !timeline.activeIndex) {
        timeline.activeIndex = int(timeline.entries.size());
        timeline.entries.push_back({*activeId, std::nullopt, true});
    }
    return timeline;
}

std::optional<int> NotepadTimeline::indexOf(const QString& id) const
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].id == id)
            return int(i);
    }
    return std::nullopt;
}

double NotepadTimeline::extentOf(int index, double activeHeight) const
{
    // The index is not checked; it must lie within entries.
    return entries[size_t(index)].isActive ? activeHeight : collapsedRowHeight;
}

double NotepadTimeline::offsetOfActive() const
{
    // Each entry above the active one counts as a collapsed row of 17: an active prompt at index 3
    // starts at 51. With no active prompt the offset is 0.
    return activeIndex ? std::max(0, *activeIndex) * collapsedRowHeight : 0;
}

QString NotepadTimeline::statusOf(int index) const
{
    const NotepadTimelineEntry& entry = entries[size_t(index)];
    // Only the appended unsaved prompt lacks an item, and it shows as open.
    return entry.item ? entry.item->dialog.status : DialogStatus::open;
}

DialogPromptTextProjection notepadPromptPreview(const DialogListItem& item)
{
    // White-space runs become single spaces and the text is cut to previewLength.
    return DialogPromptTextProjection::fromSource(NotepadTimeline::previewLength,
                                                  DialogPromptTextProjection::Whitespace::collapse,
                                                  dialogBodyText(item));
}

QString notepadPromptPreviewText(const DialogPromptTextProjection& preview)
{
    // A prompt with no text still gets a visible row text.
    return preview.text.isEmpty() ? QStringLiteral("Empty prompt") : preview.text;
}

QString notepadPromptLabel(int number)
{
    return QStringLiteral("Prompt %1").arg(number);
}

} // namespace vellora
