/*
 * Builds composer contexts for a new or an opened prompt, and makes changed copies rather than
 * editing a context in place.
 */
#include "domain/models/editor_context.h"

#include "core/dialog_status.h"

namespace vellora {

EditorContext EditorContext::forNewDialog(const QString& conversationId, const QString& newDialogId)
{
    // A new prompt has no version, no unsaved changes and no row yet.
    return {conversationId, newDialogId, EditorMode::newDraft, std::nullopt, false, false};
}

EditorContext EditorContext::forOpenedDialog(const QString& conversationId, const QString& dialogId,
                                             const QString& status, qint64 currentVersionNumber)
{
    // Only a "DONE" prompt opens as an edit of an existing one; any other status carries on as a
    // draft.
    const EditorMode mode =
        status == DialogStatus::done ? EditorMode::editExistingDialog : EditorMode::newDraft;
    std::optional<qint64> version;
    // Version 0 means nothing is saved, so it becomes none; for example, 3 stays 3.
    if (currentVersionNumber > 0)
        version = currentVersionNumber;
    // An opened prompt already has its row, so it is marked persisted.
    return {conversationId, dialogId, mode, version, false, true};
}

EditorContext EditorContext::copyWith(const EditorContextChanges& changes) const
{
    EditorContext copy = *this;
    if (changes.hasUnsavedChanges)
        copy.hasUnsavedChanges = *changes.hasUnsavedChanges;
    if (changes.isPersisted)
        copy.isPersisted = *changes.isPersisted;
    if (changes.originalVersionNumber)
        copy.originalVersionNumber = *changes.originalVersionNumber;
    return copy;
}

} // namespace vellora
