#pragma once

#include "core/utils/dialog_prompt_text_projection.h"
#include "domain/models/dialog_list_item.h"

#include <QString>

#include <optional>
#include <vector>

namespace vellora {

// One prompt of the notepad's timeline: the active one (open in the text field) or a collapsed
// row. An active prompt that is not stored yet has no item.
struct NotepadTimelineEntry
{
    QString id;
    std::optional<DialogListItem> item;
    bool isActive = false;
};

// The prompts of a task in list order, the active one among them.
struct NotepadTimeline
{
    static constexpr double collapsedRowHeight = 17;
    // The height the active prompt takes when the editor's own height is unbounded.
    static constexpr double unboundedHeight = 640;
    static constexpr int previewLength = 180;

    std::vector<NotepadTimelineEntry> entries;
    std::optional<int> activeIndex;

    // One entry per item; an active id missing from the items gets an entry of its own at the
    // end (a new prompt before its first save).
    static NotepadTimeline build(const std::vector<DialogListItem>& items,
                                 const std::optional<QString>& activeId);

    std::optional<int> indexOf(const QString& id) const;
    double extentOf(int index, double activeHeight) const;
    // Every row above the active one is a collapsed row: the offset that shows the active prompt
    // at the top.
    double offsetOfActive() const;
    // "OPEN" for an active prompt that is not stored yet.
    QString statusOf(int index) const;
};

// The one-line preview of a collapsed prompt: its text with white-space runs made single
// spaces, cut to 177 characters and "..."; its source offsets map matches onto it.
DialogPromptTextProjection notepadPromptPreview(const DialogListItem& item);
// What the row shows: the preview, or "Empty prompt".
QString notepadPromptPreviewText(const DialogPromptTextProjection& preview);
// "Prompt 4".
QString notepadPromptLabel(int number);

} // namespace vellora
