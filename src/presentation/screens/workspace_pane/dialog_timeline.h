#pragma once

#include "domain/models/dialog_list_item.h"
#include "presentation/screens/workspace_pane/dialog_timeline_layout_metrics.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vellora {

// Where the task notes card stands among the prompts.
enum class TaskNotesPlacement
{
    first,
    last,
};
// "first" or "last"; anything else is the default, last.
TaskNotesPlacement parseTaskNotesPlacement(const QString& stored);

inline const QString dialogTimelineHintText =
    QStringLiteral("Start typing below. Drafts persist automatically.");

// One entry of a task's timeline: a prompt card, the task notes card or the hint line shown
// under notes while the task has no prompts.
struct DialogTimelineEntry
{
    enum class Kind
    {
        dialog,
        notes,
        hint,
    };

    Kind kind = Kind::dialog;
    DialogListItem item; // dialog entries
    int index = 0;       // position among the task's prompts
    QString text;        // the notes, or the hint

    bool operator==(const DialogTimelineEntry&) const = default;
};

// The entries of a task in order: notes first when so placed, the prompts, notes last when so
// placed, and the hint when there are notes but no prompts. `notes` are the trimmed task notes.
QList<DialogTimelineEntry> buildDialogTimelineEntries(const std::vector<DialogListItem>& items,
                                                      const QString& notes,
                                                      TaskNotesPlacement placement);

// The exact height of every timeline entry at one width, and the list's children: entries with
// an 8 px gap between each two (2n - 1 children). Heights are kept until the width changes.
class DialogTimelineExtentResolver
{
public:
    struct Inputs
    {
        DialogTimelineLayoutMetrics metrics;
        bool showCreationDate = true;
        // Whether the card shows its whole text (asked for, or a highlight needs it).
        std::function<bool(const DialogListItem&)> isEffectivelyExpanded;
        std::function<bool(const QString& dialogId)> isAttachmentsExpanded;
        qint64 nowMs = 0;
    };

    DialogTimelineExtentResolver(QList<DialogTimelineEntry> entries, Inputs inputs);

    const QList<DialogTimelineEntry>& entries() const { return m_entries; }
    const Inputs& inputs() const { return m_inputs; }

    static int childCount(int entryCount) { return entryCount > 0 ? 2 * entryCount - 1 : 0; }
    static bool isGap(int child) { return child % 2 == 1; }
    static int entryIndexOfChild(int child) { return child / 2; }
    static int childOfEntry(int entryIndex) { return 2 * entryIndex; }

    qreal extentForEntryIndex(int index, qreal width);
    qreal childExtent(int child, qreal width);
    // The height of all entries and gaps; none before a width is known.
    std::optional<qreal> estimatedMaxScrollExtent();
    // Drops every height (the data behind them changed).
    void invalidate();
    // Puts new data in entry `index`; only its height is measured again.
    void replaceEntry(int index, DialogTimelineEntry entry);

private:
    void updateCrossAxisExtent(qreal width);
    qreal computeEntryExtent(const DialogTimelineEntry& entry) const;

    QList<DialogTimelineEntry> m_entries;
    Inputs m_inputs;
    std::optional<qreal> m_crossAxisExtent;
    QHash<int, qreal> m_extentByEntryIndex;
    std::optional<qreal> m_totalExtent;
};

} // namespace vellora
