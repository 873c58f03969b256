/*
 * Moves the composer between prompts. Each change of task or prompt first writes what autosave and
 * the follow-ups still hold, then either loads a stored prompt into the shared EditorSession or
 * opens a draft under a fresh id. loadDialog reconciles the row with any edit history the session
 * kept for that prompt; a read stamp taken before the row was read lets autosave skip its first
 * read-back. While prompt opening is held, selecting only records what would open, and
 * openHeldPrompt replays it.
 */
#include "application/services/conversation_editing/editor_selection.h"

#include "application/services/conversation_editing/editor_dependencies.h"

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

#include <QScopedValueRollback>

#include <utility>

namespace vellora {

EditorSelection::EditorSelection(const ConversationEditorDependencies& deps, EditorSession& session,
                                 ComposerAutosave& autosave, SaveFollowUps& followUps)
    : m_deps(deps)
    , m_session(session)
    , m_autosave(autosave)
    , m_followUps(followUps)
{}

void EditorSelection::initialize(
    const std::function<bool(const std::optional<QString>& projectId)>& restoresSelection)
{
    if (m_initialized)
        return;
    // Set before the first notification, so observers see isInitializing() true while tags are
    // pruned and a task is chosen.
    m_initializing = true;
    m_session.notifyChanged();
    m_deps.tags.pruneOrphanedTags();
    std::optional<QString>& filter = m_session.projectFilterId;
    // The filter is cleared in the session itself, so both the callback and the fallback see none,
    // meaning all projects.
    if (filter && !m_deps.projects.isListedProject(*filter))
        filter.reset();
    // With no callback, or when it declines, the latest task opens; when there are no tasks
    // nothing is selected and initialisation still completes.
    if (!restoresSelection || !restoresSelection(filter))
        selectLatestConversation(filter);
    m_initialized = true;
    m_initializing = false;
    m_session.notifyChanged();
}

void EditorSelection::setProjectFilter(const std::optional<QString>& projectId)
{
    m_session.projectFilterId = projectId;
    m_session.notifyChanged();
}

bool EditorSelection::selectLatestConversation(const std::optional<QString>& projectId)
{
    const std::optional<Conversation> latest = m_deps.conversations.latestConversation(projectId);
    if (!latest)
        return false;
    selectConversation(latest->id);
    return true;
}

void EditorSelection::selectConversation(const QString& conversationId,
                                         const std::optional<QString>& dialogId,
                                         bool seedIncludedSnippets)
{
    EditorSession& session = m_session;
    // Written before the selection fields change, so pending edits land on the prompt that was
    // open.
    savePendingEditsBeforeNavigation();
    session.selectedConversationId = conversationId;
    session.requestedDialogId = dialogId;
    session.activityBump.rearm(conversationId);
    m_heldSelection.reset();
    if (m_holdsPromptOpening) {
        discardPendingEditorState();
        // The discard cleared requestedDialogId, so it is set again; the context is gone, so
        // nothing can be edited while held.
        session.requestedDialogId = dialogId;
        m_heldSelection = HeldSelection{conversationId, dialogId, seedIncludedSnippets};
        session.notifyChanged();
        return;
    }

    // Taken before any read, as loadDialog requires of a stamp.
    const std::optional<std::uint64_t> readStamp = m_deps.dialogs.writeStampBeforeRead();
    std::optional<Dialog> dialog;
    if (dialogId)
        dialog = m_deps.dialogs.getById(*dialogId);
    // A requested prompt that no longer exists falls back to the task's latest open prompt; a task
    // without one gets a draft, seeded with snippets only when asked.
    if (!dialog)
        dialog = m_deps.dialogs.latestOpenDialog(conversationId);
    if (dialog)
        loadDialog(*dialog, readStamp);
    else
        openNewDraft(conversationId, seedIncludedSnippets
                                         ? loadInitialSnippetComposition().newTaskSeedText()
                                         : QString());
    session.notifyChanged();
}

void EditorSelection::openHeldPrompt()
{
    const std::optional<HeldSelection> held = std::exchange(m_heldSelection, std::nullopt);
    // Whatever was selected or opened since replaced what was held.
    if (!held || m_session.context || m_session.selectedConversationId != held->conversationId)
        return;
    // Lowers the hold for this call only, so selectConversation opens the prompt instead of
    // holding it again; the flag is restored on return.
    const QScopedValueRollback opening(m_holdsPromptOpening, false);
    selectConversation(held->conversationId, held->dialogId, held->seedIncludedSnippets);
}

void EditorSelection::openNewDraft(const QString& conversationId, const QString& text)
{
    EditorSession& session = m_session;
    session.clearOpenPromptDetails();
    session.context = EditorContext::forNewDialog(conversationId, m_deps.ids.newId());
    session.bindComposerToHistory(session.context->dialogId,
                                  {text, TextSelection::collapsed(0), TextRange::none()}, true);
    session.resetChangeTracking(session.composer().text());
}

void EditorSelection::openDialogForEditing(const QString& dialogId)
{
    const std::optional<Dialog> dialog = m_deps.dialogs.getById(dialogId);
    if (!dialog)
        return;
    EditorSession& session = m_session;
    savePendingEditsBeforeNavigation();
    session.selectedConversationId = dialog->conversationId;
    session.requestedDialogId = dialogId;
    session.activityBump.rearm(dialog->conversationId);
    // The row again: the save before navigation may just have written it.
    const std::optional<std::uint64_t> readStamp = m_deps.dialogs.writeStampBeforeRead();
    // If the reread finds nothing, the first copy is loaded without a stamp, so autosave is not
    // told a stored text.
    if (const std::optional<Dialog> reread = m_deps.dialogs.getById(dialogId))
        loadDialog(*reread, readStamp);
    else
        loadDialog(*dialog);
    session.notifyChanged();
}

void EditorSelection::loadDialog(const Dialog& dialog, std::optional<std::uint64_t> readStamp)
{
    EditorSession& session = m_session;
    const std::optional<DialogVersion> latest = m_deps.dialogVersions.latestVersion(dialog.id);
    session.attachmentCount = m_deps.attachments.countForDialog(dialog.id);
    session.tagNames.clear();
    for (const Tag& tag : m_deps.tags.dialogTagsForDialog(dialog.id))
        session.tagNames.append(tag.name);
    // The baseline is the latest version's content when there is one, else the draft itself.
    session.baselineText = latest ? latest->content : dialog.draftText;
    session.persistedDialog = PersistedDialogState::of(dialog);
    // heldBaseRowVersion is cleared so that no base from a prompt open earlier is carried into
    // this one.
    session.seenRowVersion = m_autosave.serverRowVersionOf(dialog.id);
    session.heldBaseRowVersion.reset();
    session.context = EditorContext::forOpenedDialog(dialog.conversationId, dialog.id,
                                                     dialog.status, dialog.currentVersionNumber);
    const TextEditingValue stored{
        dialog.draftText, TextSelection::collapsed(dialog.draftText.size()), TextRange::none()};
    // A history kept since the prompt was last open may hold another text than the row: edits
    // no save wrote stay and are saved; otherwise the row was written meanwhile by someone else
    // (a sync, another view) and its text wins.
    DialogEditHistory& history = session.historyFor(dialog.id, stored, false);
    if (history.currentValue().text != dialog.draftText && !history.hasUnstoredText())
        history.rebaseOnStored(stored, m_deps.clock.nowMs());
    session.bindComposerToHistory(dialog.id, stored, false);
    // The first save needs not read back a large prompt to learn that nobody wrote it since. A
    // history kept from an earlier visit holds the text it read then: equal, not the same copy.
    if (readStamp && history.storedText() == dialog.draftText)
        m_autosave.rememberStoredDraft(dialog.id, history.storedText(), *readStamp);
    session.resetChangeTracking(dialog.draftText);
    // Unsaved history text survived the load: the context is marked unsaved and an autosave
    // scheduled, so it reaches the row.
    if (session.composer().text() != dialog.draftText) {
        session.lastComposerText = session.composer().text();
        session.composerRevision = 1;
        session.context = session.context->copyWith({.hasUnsavedChanges = true});
        m_autosave.scheduleAutosave();
    }
}

void EditorSelection::showStoredChangeOfOpenDialog(const Dialog& dialog)
{
    if (!m_session.isActive(dialog.id))
        return;
    // No stamp: the row came from elsewhere, so autosave is not told its text.
    loadDialog(dialog);
    m_session.notifyChanged();
}

void EditorSelection::resetSelectedConversationView()
{
    savePendingEditsBeforeNavigation();
    discardPendingEditorState({.clearSelectedConversation = true});
    m_session.notifyChanged();
}

void EditorSelection::startNewDialogInSelectedConversation()
{
    // prepareFreshDraft dereferences the selected task, so it must be set.
    if (!m_session.selectedConversationId)
        return;
    m_autosave.flush();
    m_followUps.runPendingCheckpoint();
    m_followUps.runPendingIndexRefresh();
    prepareFreshDraft();
    m_session.notifyChanged();
}

void EditorSelection::prepareFreshDraft()
{
    EditorSession& session = m_session;
    if (session.context) {
        // A draft never persisted loses its history, since no row can reopen it; a stored prompt
        // keeps its history for the next visit.
        m_followUps.clearPendingCheckpoint(session.context->dialogId);
        if (!session.context->isPersisted)
            session.dropHistory(session.context->dialogId);
    }
    session.requestedDialogId.reset();
    openNewDraft(*session.selectedConversationId, QString());
}

void EditorSelection::setBumpAutosaveActivity(bool enabled)
{
    m_session.activityBump.setEnabled(enabled, m_session.selectedConversationId);
}

void EditorSelection::savePendingEditsBeforeNavigation()
{
    // Read before the cancel, so the answer describes the state before it.
    const bool needed = m_autosave.hasPendingSave();
    m_autosave.cancelAutosave();
    if (needed)
        m_autosave.flush();
    m_followUps.runPendingCheckpoint();
    m_followUps.runPendingIndexRefresh();
}

void EditorSelection::discardPendingEditorState(const DiscardEditorStateOptions& options)
{
    EditorSession& session = m_session;
    m_autosave.cancelAutosave();
    m_followUps.pauseCheckpoint();
    if (session.context)
        m_followUps.clearPendingCheckpoint(session.context->dialogId);
    if (options.clearSelectedConversation) {
        session.selectedConversationId.reset();
        session.activityBump.disarm();
    }
    session.requestedDialogId.reset();
    m_heldSelection.reset();
    session.clearOpenPromptDetails();
    // Undo history stays by default, so reopening the prompt brings its unsaved text back; only
    // removeActiveUndoSession drops it.
    if (options.removeActiveUndoSession && session.context)
        session.dropHistory(session.context->dialogId);
    session.context.reset();
    session.writeComposerSilently({QString(), TextSelection::collapsed(0), TextRange::none()});
    session.resetChangeTracking(QString());
}

InitialSnippetComposition EditorSelection::loadInitialSnippetComposition() const
{
    QStringList texts;
    for (const Snippet& snippet : m_deps.snippets.listSnippetsIncludedInNewPrompts())
        texts.append(snippet.content);
    return NewPromptSeedBuilder::compose(texts);
}

std::unique_ptr<sql::WatchedQuery<bool>> EditorSelection::watchHasInitialSnippets() const
{
    return m_deps.snippets.watchHasSnippetsIncludedInNewPrompts();
}

} // namespace vellora
