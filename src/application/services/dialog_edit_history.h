#pragma once

#include "core/utils/text_editing_value.h"

#include <QString>

#include <deque>
#include <optional>
#include <vector>

namespace vellora {

// One difference between two successive composer values: only the changed middle of the text,
// so a long prompt costs little per keystroke.
struct TextEditDelta
{
    qsizetype start = 0;
    QString removedText;
    QString insertedText;
    TextSelection selectionBefore;
    TextSelection selectionAfter;
    TextRange composingBefore;
    TextRange composingAfter;

    // None for equal values. Texts are compared by UTF-16 unit; the common suffix never reaches
    // into the common prefix.
    static std::optional<TextEditDelta> between(const TextEditingValue& before,
                                                const TextEditingValue& after);

    bool operator==(const TextEditDelta& other) const = default;
};

// One undo step: the edits typed within one half second.
struct TextEditGroup
{
    // The step began at the initial empty value.
    bool initialEmpty = false;
    std::vector<TextEditDelta> deltas;
};

// The undo and redo history of one prompt's composer. Edits within 500 ms of the group's first
// edit form one step, a forced boundary always starts a new one, at most 200 steps are kept,
// and a fresh draft's first step from the empty value cannot be undone while it is the only one.
class DialogEditHistory
{
public:
    static constexpr qint64 groupWindowMs = 500;
    static constexpr int maxUndoGroups = 200;

    DialogEditHistory(bool freshDraft, TextEditingValue initialValue);

    const TextEditingValue& currentValue() const { return m_current; }
    bool isFreshDraft() const { return m_freshDraft; }

    // The text last known to be stored for the prompt: the loaded text of a stored prompt,
    // nothing for a fresh draft, then whatever a save wrote.
    void markStored(const QString& text) { m_storedText = text; }
    const QString& storedText() const { return m_storedText; }
    // Whether the current text holds edits that no save has written.
    bool hasUnstoredText() const { return m_current.text != m_storedText; }
    // Makes the stored `value`, written meanwhile by someone else, the current one: a step of
    // its own (the text it replaces stays one undo away), and the new stored text.
    void rebaseOnStored(const TextEditingValue& value, qint64 nowMs);

    void recordEdit(const TextEditingValue& value, bool forceBoundary, qint64 nowMs);
    // For a value whose text and composing range did not change.
    void syncSelection(const TextEditingValue& value);
    // For the value an undo or redo has just written: the next edit starts a new step.
    void syncFromAppliedHistory(const TextEditingValue& value);
    bool hasTextOrComposingChange(const TextEditingValue& value) const;
    void resetCoalescing();

    bool canUndo() const;
    bool canRedo() const { return !m_redo.empty(); }
    std::optional<TextEditingValue> undo();
    std::optional<TextEditingValue> redo();

    int undoGroupCount() const { return static_cast<int>(m_undo.size()); }

private:
    bool m_freshDraft = false;
    TextEditingValue m_current;
    QString m_storedText;
    std::deque<TextEditGroup> m_undo;
    std::vector<TextEditGroup> m_redo;
    std::optional<qint64> m_lastEditAt;
    std::optional<qint64> m_groupStartedAt;
};

} // namespace vellora
