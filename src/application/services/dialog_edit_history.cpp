/*
 * Keeps a per-prompt undo and redo history of composer values as groups of text deltas. recordEdit
 * turns each change into a TextEditDelta and either appends it to the newest group or opens a new
 * one, bounded by time and by group count. undo and redo move whole groups between the two stacks
 * and replay their deltas backward or forward over the current value, then reset coalescing so the
 * next keystroke starts a new group. rebaseOnStored records a forced boundary and marks the text
 * as stored. syncSelection and syncFromAppliedHistory take a value without adding a delta.
 */
#include "application/services/dialog_edit_history.h"

#include "core/utils/search_text_edit_delta.h"

#include <algorithm>

namespace vellora {

namespace {

bool isInitialEmptyValue(const TextEditingValue& value)
{
    // Empty text with a collapsed composing range counts as the untouched start. Groups recorded
    // from it are flagged so canUndo can refuse them in a fresh draft.
    return value.text.isEmpty() && value.composing.start == value.composing.end;
}

TextSelection clampedSelection(const TextSelection& selection, qsizetype length)
{
    // Negative offsets mean no selection and pass through unchanged. Otherwise both offsets are
    // clamped into the new text.
    if (selection.start() < 0 || selection.end() < 0)
        return selection;
    TextSelection clamped = selection;
    clamped.baseOffset = std::clamp<qsizetype>(selection.baseOffset, 0, length);
    clamped.extentOffset = std::clamp<qsizetype>(selection.extentOffset, 0, length);
    return clamped;
}

TextRange clampedComposing(const TextRange& range, qsizetype length)
{
    // A negative composing range becomes none, and any other is clamped into the text.
    if (range.start < 0 || range.end < 0)
        return TextRange::none();
    return {std::clamp<qsizetype>(range.start, 0, length),
            std::clamp<qsizetype>(range.end, 0, length)};
}

TextEditingValue replaced(const TextEditingValue& value, qsizetype start, qsizetype removedLength,
                          const QString& inserted, const TextSelection& selection,
                          const TextRange& composing)
{
    const qsizetype length = value.text.size();
    // The bounds are clamped so a delta never reaches outside the text: "hello" with start 1,
    // removedLength 3 and inserted "X" gives "hXo".
    const qsizetype from = std::clamp<qsizetype>(start, 0, length);
    const qsizetype to = std::clamp<qsizetype>(start + removedLength, from, length);
    TextEditingValue next;
    next.text = value.text.left(from) + inserted + value.text.mid(to);
    next.selection = clampedSelection(selection, next.text.size());
    next.composing = clampedComposing(composing, next.text.size());
    return next;
}

TextEditingValue applyForward(const TextEditGroup& group, TextEditingValue value)
{
    // Deltas replay in recorded order, because each start refers to the text left by the delta
    // before it.
    for (const TextEditDelta& delta : group.deltas)
        value = replaced(value, delta.start, delta.removedText.size(), delta.insertedText,
                         delta.selectionAfter, delta.composingAfter);
    return value;
}

TextEditingValue applyBackward(const TextEditGroup& group, TextEditingValue value)
{
    // Backward replay runs in reverse order. Each delta removes what it inserted, puts back what
    // it removed, and restores its before selection and composing range.
    for (auto it = group.deltas.rbegin(); it != group.deltas.rend(); ++it)
        value = replaced(value, it->start, it->insertedText.size(), it->removedText,
                         it->selectionBefore, it->composingBefore);
    return value;
}

} // namespace

std::optional<TextEditDelta> TextEditDelta::between(const TextEditingValue& before,
                                                    const TextEditingValue& after)
{
    if (before == after)
        return std::nullopt;
    const auto span = SearchTextEditDelta::between(before.text, after.text);
    // Equal texts: the difference lies in the selection or the composing range alone.
    const qsizetype start = span ? span->start : before.text.size();
    const qsizetype oldEnd = span ? span->oldEnd : before.text.size();
    const qsizetype newEnd = span ? span->newEnd : after.text.size();
    // The delta holds only the differing middle. If the span for "abc" to "abXc" is start 2,
    // oldEnd 2 and newEnd 3, removed is "" and inserted is "X".
    return TextEditDelta{start,
                         before.text.mid(start, oldEnd - start),
                         after.text.mid(start, newEnd - start),
                         before.selection,
                         after.selection,
                         before.composing,
                         after.composing};
}

DialogEditHistory::DialogEditHistory(bool freshDraft, TextEditingValue initialValue)
    : m_freshDraft(freshDraft)
    , m_current(std::move(initialValue))
    , m_storedText(freshDraft ? QString() : m_current.text)
{}

bool DialogEditHistory::hasTextOrComposingChange(const TextEditingValue& value) const
{
    // A change to the selection alone does not count here.
    return value.text != m_current.text || value.composing.start != m_current.composing.start ||
           value.composing.end != m_current.composing.end;
}

void DialogEditHistory::recordEdit(const TextEditingValue& value, bool forceBoundary, qint64 nowMs)
{
    if (value == m_current)
        return;
    const auto delta = TextEditDelta::between(m_current, value);
    if (!delta) {
        m_current = value;
        return;
    }
    // A new group starts on a forced boundary, on the first edit after a reset, after a pause of
    // groupWindowMs since the last edit, or once the current group is groupWindowMs old. With
    // window W, edits at 0, W/2 and W make two groups, and the third edit opens the second group.
    const bool newGroup = forceBoundary || !m_lastEditAt ||
                          nowMs - *m_lastEditAt >= groupWindowMs || !m_groupStartedAt ||
                          nowMs - *m_groupStartedAt >= groupWindowMs;
    if (newGroup || m_undo.empty()) {
        m_undo.push_back(TextEditGroup{isInitialEmptyValue(m_current), {*delta}});
        // The oldest groups are dropped once there are more than maxUndoGroups.
        while (m_undo.size() > static_cast<std::size_t>(maxUndoGroups))
            m_undo.pop_front();
        m_groupStartedAt = nowMs;
    } else {
        m_undo.back().deltas.push_back(*delta);
    }
    m_current = value;
    // Any recorded edit discards the redo stack.
    m_redo.clear();
    m_lastEditAt = nowMs;
}

void DialogEditHistory::rebaseOnStored(const TextEditingValue& value, qint64 nowMs)
{
    // The forced boundary makes the stored value its own undo step. Resetting afterwards makes the
    // next keystroke open a new group.
    recordEdit(value, true, nowMs);
    resetCoalescing();
    m_storedText = value.text;
}

void DialogEditHistory::syncSelection(const TextEditingValue& value)
{
    m_current = value;
    // Only with no redo pending does the last delta describe the newest edit. Its after-state is
    // patched so that undoing and then redoing it puts the caret and composing range where the
    // user last left them.
    if (m_redo.empty() && !m_undo.empty() && !m_undo.back().deltas.empty()) {
        TextEditDelta& last = m_undo.back().deltas.back();
        last.selectionAfter = value.selection;
        last.composingAfter = value.composing;
    }
}

void DialogEditHistory::syncFromAppliedHistory(const TextEditingValue& value)
{
    // The replayed value is taken without a delta, and coalescing is reset so the next edit opens
    // a new group.
    m_current = value;
    resetCoalescing();
}

void DialogEditHistory::resetCoalescing()
{
    m_lastEditAt.reset();
    m_groupStartedAt.reset();
}

bool DialogEditHistory::canUndo() const
{
    if (m_undo.empty())
        return false;
    if (!m_freshDraft)
        return true;
    // In a fresh draft, a sole remaining group recorded from the empty start cannot be undone.
    // With more groups, the newest can be undone.
    return !(m_undo.size() == 1 && m_undo.front().initialEmpty);
}

std::optional<TextEditingValue> DialogEditHistory::undo()
{
    if (!canUndo())
        return std::nullopt;
    TextEditGroup group = std::move(m_undo.back());
    m_undo.pop_back();
    // The group is replayed backward over the current value, then moved onto the redo stack.
    m_current = applyBackward(group, m_current);
    m_redo.push_back(std::move(group));
    resetCoalescing();
    return m_current;
}

std::optional<TextEditingValue> DialogEditHistory::redo()
{
    if (m_redo.empty())
        return std::nullopt;
    TextEditGroup group = std::move(m_redo.back());
    m_redo.pop_back();
    // The group is replayed forward and moved back onto the undo stack.
    m_current = applyForward(group, m_current);
    m_undo.push_back(std::move(group));
    resetCoalescing();
    return m_current;
}

} // namespace vellora
