/*
 * Implements the shared editing state's operations: one undo history per prompt id, kept in a map,
 * made from a starting value the first time it is asked for, then bound into the single composer,
 * moved to a new id or dropped. Composer writes made here set a flag the change listener can
 * check, so showing a history is not counted as typing. Save bookkeeping compares the revision a
 * save wrote with the composer's current revision. An armed activity bump turns a save into a
 * reveal request for its conversation.
 */
#include "application/services/conversation_editing/editor_session.h"

#include "application/services/composer_text_controller.h"
#include "application/services/dialog_edit_history.h"
#include "domain/models/rows/dialog.h"

namespace vellora {

PersistedDialogState PersistedDialogState::of(const Dialog& row)
{
    // Copies only the fields a text save needs, so the save can skip reading the row again; the
    // braces fill the struct in its declared field order.
    return {row.id,          row.conversationId, row.status, row.currentVersionNumber,
            row.completedAt, row.reopenedAt};
}

EditorSession::EditorSession(QObject* parent)
    : QObject(parent)
    , m_composer(std::make_unique<ComposerTextController>())
{
    // An empty text with the caret at 0 gives the composer a valid value before any prompt is
    // bound.
    m_composer->setValue({QString(), TextSelection::collapsed(0), TextRange::none()});
}

EditorSession::~EditorSession() = default;

bool EditorSession::isActive(const QString& dialogId) const
{
    // False when nothing is open, so callers need no separate check of the context.
    return context && context->dialogId == dialogId;
}

DialogEditHistory* EditorSession::activeHistory() const
{
    if (!context)
        return nullptr;
    const auto it = m_histories.find(context->dialogId);
    // Null both when nothing is open and when the open prompt has no history yet.
    return it == m_histories.end() ? nullptr : it->second.get();
}

DialogEditHistory& EditorSession::historyFor(const QString& dialogId, const TextEditingValue& value,
                                             bool freshDraft)
{
    auto it = m_histories.find(dialogId);
    // An existing history is returned untouched: `value` and `freshDraft` are only used when one
    // is made, so a second call cannot overwrite undo steps.
    if (it == m_histories.end())
        it = m_histories.emplace(dialogId, std::make_unique<DialogEditHistory>(freshDraft, value))
                 .first;
    return *it->second;
}

void EditorSession::bindComposerToHistory(const QString& dialogId, const TextEditingValue& value,
                                          bool freshDraft)
{
    DialogEditHistory& history = historyFor(dialogId, value, freshDraft);
    // Reset so the first keystroke after a switch starts a new undo step instead of merging into
    // the one typed before.
    history.resetCoalescing();
    writeComposerSilently(history.currentValue());
    // The listener's last-seen text now matches what was shown, so the next real edit is measured
    // against it and not against the previous prompt.
    lastComposerText = m_composer->text();
}

void EditorSession::dropHistory(const QString& dialogId)
{
    m_histories.erase(dialogId);
}

void EditorSession::moveHistory(const QString& fromDialogId, const QString& toDialogId)
{
    auto it = m_histories.find(fromDialogId);
    if (it == m_histories.end())
        return;
    // The history object itself moves, undo steps and all; insert_or_assign replaces any history
    // already held under toDialogId. A missing source leaves the map unchanged.
    std::unique_ptr<DialogEditHistory> moved = std::move(it->second);
    m_histories.erase(it);
    m_histories.insert_or_assign(toDialogId, std::move(moved));
}

void EditorSession::markTextStored(const QString& dialogId, const QString& text)
{
    if (const auto it = m_histories.find(dialogId); it != m_histories.end())
        it->second->markStored(text);
}

void EditorSession::writeComposerSilently(const TextEditingValue& value)
{
    // The flag is only true during this call, so only listeners run from inside setValue see it.
    m_writingSilently = true;
    m_composer->setValue(value);
    m_writingSilently = false;
}

void EditorSession::resetChangeTracking(const QString& text)
{
    lastComposerText = text;
    // Both revisions are set equal, so nothing counts as unsaved right after a load.
    composerRevision = 0;
    savedRevision = 0;
}

void EditorSession::markContextSaved(qint64 revision, bool persisted)
{
    if (!context)
        return;
    // A save of revision 4 while the composer is already at 6 leaves hasUnsavedChanges true; a
    // save of 6 at 6 clears it.
    context = context->copyWith(
        {.hasUnsavedChanges = composerRevision != revision, .isPersisted = persisted});
}

void EditorSession::clearOpenPromptDetails()
{
    tagNames.clear();
    attachmentCount = 0;
    persistedDialog.reset();
    baselineText.clear();
    seenRowVersion.reset();
    heldBaseRowVersion.reset();
}

std::optional<qint64> EditorSession::takeActivityBump(const QString& conversationId, qint64 at)
{
    // Nullopt means the bump is not armed for this conversation: no reveal, and the caller keeps
    // its own activity time.
    const std::optional<ConversationRevealSignal> reveal = activityBump.take(conversationId, at);
    if (!reveal)
        return std::nullopt;
    // Stored before the emit, so slots run by the signal can already read revealSignal.
    revealSignal = reveal;
    emit conversationRevealRequested(*reveal);
    return reveal->activityAt;
}

} // namespace vellora

#include "moc_editor_session.cpp"
