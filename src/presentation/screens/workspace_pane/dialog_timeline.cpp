/*
 * Turns a task's prompts and notes into ordered timeline entries and measures each entry's height
 * at one width, caching it by entry index. The resolver is built from the list that
 * buildDialogTimelineEntries returns. Its children alternate entries and gaps, and childExtent
 * maps each child to a gap or to an entry height. Every height goes through extentForEntryIndex,
 * which first records the width and clears the cache when the width changes. The summed total is
 * cached separately and reset whenever any height is dropped.
 */
#include "presentation/screens/workspace_pane/dialog_timeline.h"

#include "presentation/screens/workspace_pane/dialog_card_model.h"

namespace vellora {

TaskNotesPlacement parseTaskNotesPlacement(const QString& stored)
{
    // Only the exact string "first" selects first; an empty or unknown value gives last.
    return stored == QLatin1String("first") ? TaskNotesPlacement::first : TaskNotesPlacement::last;
}

QList<DialogTimelineEntry> buildDialogTimelineEntries(const std::vector<DialogListItem>& items,
                                                      const QString& notes,
                                                      TaskNotesPlacement placement)
{
    using Kind = DialogTimelineEntry::Kind;
    QList<DialogTimelineEntry> entries;
    entries.reserve(qsizetype(items.size()) + 2);
    const bool hasNotes = !notes.isEmpty();
    if (hasNotes && placement == TaskNotesPlacement::first)
        entries.append({.kind = Kind::notes, .item = {}, .index = 0, .text = notes});
    int index = 0;
    for (const DialogListItem& item : items)
        entries.append({.kind = Kind::dialog, .item = item, .index = index++, .text = {}});
    if (hasNotes && placement == TaskNotesPlacement::last)
        entries.append({.kind = Kind::notes, .item = {}, .index = 0, .text = notes});
    // With no prompts the hint follows the notes under either placement. An empty task without
    // notes gives an empty list.
    if (hasNotes && items.empty())
        entries.append(
            {.kind = Kind::hint, .item = {}, .index = 0, .text = dialogTimelineHintText});
    return entries;
}

DialogTimelineExtentResolver::DialogTimelineExtentResolver(QList<DialogTimelineEntry> entries,
                                                           Inputs inputs)
    : m_entries(std::move(entries))
    , m_inputs(std::move(inputs))
{}

void DialogTimelineExtentResolver::updateCrossAxisExtent(qreal width)
{
    // The comparison is exact because any width change alters wrapping. The first width seen also
    // clears the cache.
    if (m_crossAxisExtent == width)
        return;
    m_crossAxisExtent = width;
    invalidate();
}

void DialogTimelineExtentResolver::invalidate()
{
    m_extentByEntryIndex.clear();
    m_totalExtent.reset();
}

void DialogTimelineExtentResolver::replaceEntry(int index, DialogTimelineEntry entry)
{
    // `index` must name an existing entry. Other entries keep their cached heights.
    m_entries[index] = std::move(entry);
    m_extentByEntryIndex.remove(index);
    m_totalExtent.reset();
}

qreal DialogTimelineExtentResolver::extentForEntryIndex(int index, qreal width)
{
    // Recording the width before the lookup means a height cached at an old width is never
    // returned.
    updateCrossAxisExtent(width);
    if (const auto cached = m_extentByEntryIndex.constFind(index);
        cached != m_extentByEntryIndex.cend())
        return *cached;
    const qreal extent = computeEntryExtent(m_entries.at(index));
    m_extentByEntryIndex.insert(index, extent);
    return extent;
}

qreal DialogTimelineExtentResolver::childExtent(int child, qreal width)
{
    // For three entries, children 0 to 4 are entry 0, gap, entry 1, gap, entry 2. Child 3 is an 8
    // px gap and child 4 maps to entry 2.
    if (isGap(child))
        return DialogTimelineLayoutMetrics::entryGap;
    return extentForEntryIndex(entryIndexOfChild(child), width);
}

std::optional<qreal> DialogTimelineExtentResolver::estimatedMaxScrollExtent()
{
    if (!m_crossAxisExtent)
        return std::nullopt;
    if (!m_totalExtent) {
        qreal total = 0;
        for (int i = 0; i < m_entries.size(); ++i)
            total += extentForEntryIndex(i, *m_crossAxisExtent);
        // Three entries of 100 px give 300 + 2 × 8 = 316.
        if (m_entries.size() > 1)
            total += DialogTimelineLayoutMetrics::entryGap * qreal(m_entries.size() - 1);
        m_totalExtent = total;
    }
    return m_totalExtent;
}

qreal DialogTimelineExtentResolver::computeEntryExtent(const DialogTimelineEntry& entry) const
{
    const qreal width = m_crossAxisExtent.value_or(0);
    const DialogTimelineLayoutMetrics& metrics = m_inputs.metrics;
    switch (entry.kind) {
    case DialogTimelineEntry::Kind::hint:
        return metrics.hintExtentFor(entry.text, width);
    case DialogTimelineEntry::Kind::notes:
        return metrics.notesExtentFor(entry.text, width);
    case DialogTimelineEntry::Kind::dialog:
        break;
    }
    // A missing callback counts as not expanded. Changed answers show up only after invalidate or
    // replaceEntry.
    const bool expanded =
        m_inputs.isEffectivelyExpanded && m_inputs.isEffectivelyExpanded(entry.item);
    const bool attachmentsExpanded =
        m_inputs.isAttachmentsExpanded && m_inputs.isAttachmentsExpanded(entry.item.dialog.id);
    return metrics.dialogExtentFor(entry.item, expanded, attachmentsExpanded,
                                   m_inputs.showCreationDate, m_inputs.nowMs, width);
}

} // namespace vellora
