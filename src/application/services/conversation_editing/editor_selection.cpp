#include "application/services/conversation_editing/editor_selection.h"

#include "application/services/composer_text_controller.h"
#include "application/services/conversation_editing/composer_autosave.h"
#include "application/services/conversation_editing/editor_session.h"
#include "application/services/conversation_editing/save_follow_ups.h"
#include "application/services/dialog_edit_history.h"
#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
#include "infrastructure/database/sql/watched_query.h"
#include "infrastructure/repositories/attachment_repository.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "infrastructure/repositories/dialog_version_repository.h"
#include "infrastructure/repositories/project_repository.h"
#include "infrastructure/repositories/snippet_repository.h"
#include "infrastructure/repositories/tag_repository.h"

namespace vellora {

EditorSelection::EditorSelection(const Collaborators& collaborators)
    : m_c(collaborators)
{}

void EditorSelection::initialize()
{
    if (m_initialized)
        return;
    m_initializing = true;
    m_c.session.notifyChanged();
    m_c.tags.pruneOrphanedTags();
    std::optional<QString>& filter = m_c.session.projectFilterId;
    if (filter && !m_c.projects.getById(*filter))
        filter.reset();
    selectLatestConversation(filter);
    m_initialized = true;
    m_initializing = false;
    m_c.session.notifyChanged();
}

void EditorSelection::setProjectFilter(const std::optional<QString>& projectId)
{
    m_c.session.projectFilterId = projectId;
    m_c.session.notifyChanged();
}

bool EditorSelection::selectLatestConversation(const std::optional<QString>& projectId)
{
    const std::optional<Conversation> latest = m_c.conversations.latestConversation(projectId);
    if (!latest)
        return false;
    selectConversation(latest->id);
    return true;
}

void EditorSelection::selectConversation(const QString& conversationId,
                                         const std::optional<QString>& dialogId,
                                         bool seedIncludedSnippets)
{
    EditorSession& session = m_c.session;
    savePendingEditsBeforeNavigation();
    session.selectedConversationId = conversationId;
    session.requestedDialogId = dialogId;
    session.activityBump.rearm(conversationId);

    std::optional<Dialog> dialog;
    if (dialogId)
        dialog = m_c.dialogs.getById(*dialogId);
    if (!dialog)
        dialog = m_c.dialogs.latestOpenDialog(conversationId);
    if (dialog)
        loadDialog(*dialog);
    else
        openNewDraft(conversationId, seedIncludedSnippets
                                         ? loadInitialSnippetComposition().newTaskSeedText()
                                         : QString());
    session.notifyChanged();
}

void EditorSelection::openNewDraft(const QString& conversationId, const QString& text)
{
    EditorSession& session = m_c.session;
    session.clearOpenPromptDetails();
    session.context = EditorContext::forNewDialog(conversationId, m_c.ids.newId());
    session.bindComposerToHistory(session.context->dialogId,
                                  {text, TextSelection::collapsed(0), TextRange::none()}, true);
    session.resetChangeTracking(session.composer().text());
}

void EditorSelection::openDialogForEditing(const QString& dialogId)
{
    const std::optional<Dialog> dialog = m_c.dialogs.getById(dialogId);
    if (!dialog)
        return;
    EditorSession& session = m_c.session;
    savePendingEditsBeforeNavigation();
    session.selectedConversationId = dialog->conversationId;
    session.requestedDialogId = dialogId;
    session.activityBump.rearm(dialog->conversationId);
    // The row again: the save before navigation may just have written it.
    loadDialog(m_c.dialogs.getById(dialogId).value_or(*dialog));
    session.notifyChanged();
}

void EditorSelection::loadDialog(const Dialog& dialog)
{
    EditorSession& session = m_c.session;
    const std::optional<DialogVersion> latest = m_c.dialogVersions.latestVersion(dialog.id);
    session.attachmentCount = m_c.attachments.countForDialog(dialog.id);
    session.tagNames.clear();
    for (const Tag& tag : m_c.tags.dialogTagsForDialog(dialog.id))
        session.tagNames.append(tag.name);
    session.baselineText = latest ? latest->content : dialog.draftText;
    session.persistedDialog = PersistedDialogState::of(dialog);
    session.context = EditorContext::forOpenedDialog(dialog.conversationId, dialog.id,
                                                     dialog.status, dialog.currentVersionNumber);
    const TextEditingValue stored{
        dialog.draftText, TextSelection::collapsed(dialog.draftText.size()), TextRange::none()};
    // A history kept since the prompt was last open may hold another text than the row: edits
    // no save wrote stay and are saved; otherwise the row was written meanwhile by someone else
    // (a sync, another view) and its text wins.
    DialogEditHistory& history = session.historyFor(dialog.id, stored, false);
    if (history.currentValue().text != dialog.draftText && !history.hasUnstoredText())
        history.rebaseOnStored(stored, m_c.clock.nowMs());
    session.bindComposerToHistory(dialog.id, stored, false);
    session.resetChangeTracking(dialog.draftText);
    if (session.composer().text() != dialog.draftText) {
        session.lastComposerText = session.composer().text();
        session.composerRevision = 1;
        session.context = session.context->copyWith({.hasUnsavedChanges = true});
        m_c.autosave.scheduleAutosave();
    }
}

void EditorSelection::resetSelectedConversationView()
{
    savePendingEditsBeforeNavigation();
    discardPendingEditorState({.clearSelectedConversation = true});
    m_c.session.notifyChanged();
}

void EditorSelection::startNewDialogInSelectedConversation()
{
    if (!m_c.session.selectedConversationId)
        return;
    m_c.autosave.flush();
    m_c.followUps.runPendingCheckpoint();
    m_c.followUps.runPendingIndexRefresh();
    prepareFreshDraft();
    m_c.session.notifyChanged();
}

void EditorSelection::prepareFreshDraft()
{
    EditorSession& session = m_c.session;
    if (session.context) {
        m_c.followUps.clearPendingCheckpoint(session.context->dialogId);
        if (!session.context->isPersisted)
            session.dropHistory(session.context->dialogId);
    }
    session.requestedDialogId.reset();
    openNewDraft(*session.selectedConversationId, QString());
}

void EditorSelection::setBumpAutosaveActivity(bool enabled)
{
    m_c.session.activityBump.setEnabled(enabled, m_c.session.selectedConversationId);
}

void EditorSelection::savePendingEditsBeforeNavigation()
{
    const bool needed = m_c.autosave.hasPendingSave();
    m_c.autosave.cancelAutosave();
    if (needed)
        m_c.autosave.flush();
    m_c.followUps.runPendingCheckpoint();
    m_c.followUps.runPendingIndexRefresh();
}

void EditorSelection::discardPendingEditorState(const DiscardEditorStateOptions& options)
{
    EditorSession& session = m_c.session;
    m_c.autosave.cancelAutosave();
    m_c.followUps.pauseCheckpoint();
    if (session.context)
        m_c.followUps.clearPendingCheckpoint(session.context->dialogId);
    if (options.clearSelectedConversation) {
        session.selectedConversationId.reset();
        session.activityBump.disarm();
    }
    session.requestedDialogId.reset();
    session.clearOpenPromptDetails();
    if (options.removeActiveUndoSession && session.context)
        session.dropHistory(session.context->dialogId);
    session.context.reset();
    session.writeComposerSilently({QString(), TextSelection::collapsed(0), TextRange::none()});
    session.resetChangeTracking(QString());
}

InitialSnippetComposition EditorSelection::loadInitialSnippetComposition() const
{
    QStringList texts;
    for (const Snippet& snippet : m_c.snippets.listSnippetsIncludedInNewPrompts())
        texts.append(snippet.content);
    return NewPromptSeedBuilder::compose(texts);
}

std::unique_ptr<sql::WatchedQuery<bool>> EditorSelection::watchHasInitialSnippets() const
{
    return m_c.snippets.watchHasSnippetsIncludedInNewPrompts();
}

} // namespace vellora
