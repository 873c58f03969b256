/*
 * Is the one object the views talk to for conversation editing: it builds the editing parts,
 * relays their change signals and forwards each call to one of them. The editor session holds the
 * shared state; the sync runner and outbox record changes for sync; the follow-ups run the delayed
 * index refresh and sync checkpoint; autosave, selection and the open-prompt follower manage the
 * composer; prompt and task operations carry out edits. Each part takes references to the parts
 * built before it, so it can be used only while those live. dispose stops the parts once, keeping
 * unsaved text, and the destructor calls it.
 */
#include "application/services/conversation_editor_service.h"

#include "application/services/conversation_editing/conversation_sync_runner.h"
#include "application/services/conversation_editing/editor_outbox.h"
#include "application/services/conversation_editing/editor_selection.h"
#include "application/services/conversation_editing/editor_session.h"
#include "application/services/conversation_editing/open_prompt_follower.h"
#include "application/services/conversation_editing/prompt_operations.h"
#include "application/services/conversation_editing/save_follow_ups.h"
#include "application/services/foreground_auto_sync_dispatcher.h"
#include "infrastructure/database/sql/watched_query.h"
#include "infrastructure/repositories/conversation_repository.h"

namespace vellora {

// The service's public delays must match the ones the follow-ups use; the build fails if either
// pair drifts apart.
static_assert(ConversationEditorService::checkpointDelayMs == SaveFollowUps::checkpointDelayMs);
static_assert(ConversationEditorService::indexRefreshDelayMs == SaveFollowUps::indexRefreshDelayMs);

// The members are built in this initializer order and each takes references to those before it, so
// their declarations must keep this order. Checkpoints are on unless the auto-sync dispatcher is
// the disabled kind, as the dynamic_cast test shows: any other dispatcher, or a subclass of it,
// enables them.
ConversationEditorService::ConversationEditorService(
    const ConversationEditorDependencies& dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(dependencies)
    , m_session(std::make_unique<EditorSession>())
    , m_syncRunner(std::make_unique<ConversationSyncRunner>(
          m_deps.database, m_deps.conversations, m_deps.dialogs, m_deps.recorder, m_deps.clock))
    , m_outbox(std::make_unique<EditorOutbox>(m_deps.outbox, m_deps.syncMeta, m_deps.recorder,
                                              m_deps.dialogs, m_deps.dialogVersions,
                                              m_deps.deletePurge, m_deps.clock))
    // Without a push URL nothing would ever send the prompt entries a checkpoint records.
    , m_followUps(std::make_unique<SaveFollowUps>(
          this, m_deps.clock, m_deps.database, m_deps.dialogs, m_deps.search, *m_outbox,
          dynamic_cast<const DisabledForegroundAutoSyncDispatcher*>(&m_deps.autoSyncDispatcher) ==
              nullptr,
          m_deps.logger))
    , m_autosave(std::make_unique<ComposerAutosave>(m_deps, *m_session, *m_followUps, *m_outbox,
                                                    *m_syncRunner))
    , m_selection(std::make_unique<EditorSelection>(m_deps, *m_session, *m_autosave, *m_followUps))
    , m_openPromptFollower(
          std::make_unique<OpenPromptFollower>(m_deps, *m_session, *m_autosave, *m_selection))
    , m_prompts(std::make_unique<PromptOperations>(m_deps, *m_session, *m_autosave, *m_selection,
                                                   *m_followUps, *m_outbox, *m_syncRunner))
    , m_tasks(std::make_unique<TaskOperations>(m_deps, *m_session, *m_selection, *m_followUps,
                                               *m_outbox, *m_syncRunner))
{
    // The session's signals are relayed as the service's own, so views connect only to the
    // service.
    connect(m_session.get(), &EditorSession::changed, this, &ConversationEditorService::changed);
    connect(m_session.get(), &EditorSession::conversationRevealRequested, this,
            &ConversationEditorService::conversationRevealRequested);
    // Before each checkpoint hands a prompt to the outbox, autosave is asked for the row version
    // its edits were typed on; the lambda holds this, so the follow-ups must not run it after the
    // service is gone.
    m_followUps->setCheckpointBase([this](const QString& dialogId) {
        return m_autosave->baseRowVersionForRecording(dialogId);
    });
}

ConversationEditorService::~ConversationEditorService()
{
    // Calling dispose here makes closing the service keep unsaved text even when no one disposed
    // it first.
    dispose();
}

void ConversationEditorService::dispose()
{
    // A second call returns at once, so dispose and the destructor can both run.
    if (m_session->disposed)
        return;
    // Whatever closes the editor (a locked library, a reload, the end of the program), what was
    // typed since the last autosave is kept.
    m_autosave->saveBeforeClosing();
    // The service is marked disposed only after the closing save, then autosave, the open-prompt
    // follower and the follow-ups are stopped in that order.
    m_session->disposed = true;
    m_autosave->dispose();
    m_openPromptFollower->dispose();
    // This only halts both follow-up timers; a waiting checkpoint or index refresh is not run by
    // it.
    m_followUps->stop();
}

// --- state the views read ----------------------------------------------------------------------

const std::optional<QString>& ConversationEditorService::projectFilterId() const
{
    // The getters return references into the session: the value follows later changes and is valid
    // only while the service lives.
    return m_session->projectFilterId;
}

const std::optional<QString>& ConversationEditorService::selectedConversationId() const
{
    return m_session->selectedConversationId;
}

const std::optional<QString>& ConversationEditorService::requestedDialogId() const
{
    return m_session->requestedDialogId;
}

const std::optional<EditorContext>& ConversationEditorService::editorContext() const
{
    return m_session->context;
}

ComposerTextController& ConversationEditorService::composer() const
{
    // A non-const composer is handed out from a const method; edits through it change the
    // session's state.
    return m_session->composer();
}

bool ConversationEditorService::isInitialized() const
{
    return m_selection->isInitialized();
}

bool ConversationEditorService::isInitializing() const
{
    return m_selection->isInitializing();
}

const std::optional<ConversationRevealSignal>&
ConversationEditorService::conversationRevealSignal() const
{
    return m_session->revealSignal;
}

QStringList ConversationEditorService::currentTagNames() const
{
    // Returns a copy of the session's tag list, not a reference like the getters above.
    return m_session->tagNames;
}

int ConversationEditorService::attachmentCount() const
{
    return m_session->attachmentCount;
}

bool ConversationEditorService::canUndoComposer() const
{
    // Undo, redo and the save state all come from autosave, which owns the composer's history.
    return m_autosave->canUndo();
}

bool ConversationEditorService::canRedoComposer() const
{
    return m_autosave->canRedo();
}

ComposerSaveState ConversationEditorService::composerSaveState() const
{
    return m_autosave->saveState();
}

// --- selection, composer, lifecycle -------------------------------------------------------------

void ConversationEditorService::initialize(
    const std::function<bool(const std::optional<QString>& projectId)>& restoresSelection)
{
    // The callback tells selection, for a project id, whether the saved selection may be restored.
    m_selection->initialize(restoresSelection);
}

void ConversationEditorService::setProjectFilter(const std::optional<QString>& projectId)
{
    m_selection->setProjectFilter(projectId);
}

void ConversationEditorService::selectConversation(const QString& conversationId,
                                                   const std::optional<QString>& dialogId,
                                                   bool seedIncludedSnippets)
{
    m_selection->selectConversation(conversationId, dialogId, seedIncludedSnippets);
}

void ConversationEditorService::setHoldsPromptOpening(bool holds)
{
    m_selection->setHoldsPromptOpening(holds);
}

bool ConversationEditorService::hasHeldPrompt() const
{
    return m_selection->hasHeldPrompt();
}

void ConversationEditorService::openHeldPrompt()
{
    m_selection->openHeldPrompt();
}

void ConversationEditorService::openDialogForEditing(const QString& dialogId)
{
    m_selection->openDialogForEditing(dialogId);
}

void ConversationEditorService::resetSelectedConversationView()
{
    m_selection->resetSelectedConversationView();
}

void ConversationEditorService::startNewDialogInSelectedConversation()
{
    m_selection->startNewDialogInSelectedConversation();
}

void ConversationEditorService::flush(const EditorFlushOptions& options)
{
    // Forces autosave to write now, with the given options, instead of waiting for its timer.
    m_autosave->flush(options);
}

void ConversationEditorService::setBumpAutosaveActivity(bool enabled)
{
    m_selection->setBumpAutosaveActivity(enabled);
}

InitialSnippetComposition ConversationEditorService::loadInitialSnippetComposition() const
{
    return m_selection->loadInitialSnippetComposition();
}

std::unique_ptr<sql::WatchedQuery<bool>> ConversationEditorService::watchHasInitialSnippets() const
{
    return m_selection->watchHasInitialSnippets();
}

void ConversationEditorService::didChangeAppLifecycleState(AppLifecycleState state)
{
    // Autosave decides what a lifecycle change means for unsaved text; the service only passes the
    // state on.
    m_autosave->didChangeAppLifecycleState(state);
}

void ConversationEditorService::undoComposer()
{
    m_autosave->undo();
}

void ConversationEditorService::redoComposer()
{
    m_autosave->redo();
}

// --- prompts ------------------------------------------------------------------------------------

void ConversationEditorService::saveVersion()
{
    // The prompt calls below are forwarded one to one to the prompt operations.
    m_prompts->saveVersion();
}

void ConversationEditorService::setDialogStatus(const QString& dialogId, const QString& status)
{
    m_prompts->setDialogStatus(dialogId, status);
}

void ConversationEditorService::setAllDialogsStatus(const QString& conversationId,
                                                    const QString& status)
{
    m_prompts->setAllDialogsStatus(conversationId, status);
}

void ConversationEditorService::replaceCurrentTags(const QStringList& names)
{
    m_prompts->replaceCurrentTags(names);
}

void ConversationEditorService::removeTagFromDialog(const QString& dialogId, const QString& tagName)
{
    m_prompts->removeTagFromDialog(dialogId, tagName);
}

void ConversationEditorService::ensureActiveDialogExistsForAttachmentImport()
{
    m_prompts->ensureActiveDialogExistsForAttachmentImport();
}

QFuture<void> ConversationEditorService::attachSources(const QList<AttachmentImportSource>& sources)
{
    // The returned future finishes when the copies are done; the caller may wait on it or drop it.
    return m_prompts->attachSources(sources);
}

QFuture<void> ConversationEditorService::attachPaths(const QStringList& paths)
{
    return m_prompts->attachPaths(paths);
}

void ConversationEditorService::removeAttachment(const QString& attachmentId)
{
    m_prompts->removeAttachment(attachmentId);
}

void ConversationEditorService::insertSnippet(const QString& snippetId)
{
    m_prompts->insertSnippet(snippetId);
}

void ConversationEditorService::moveDialogUp(const QString& dialogId)
{
    m_prompts->moveDialogUp(dialogId);
}

void ConversationEditorService::moveDialogDown(const QString& dialogId)
{
    m_prompts->moveDialogDown(dialogId);
}

void ConversationEditorService::selectComposerTextRange(qsizetype start, qsizetype end)
{
    // Caret and selection calls also go to the prompt operations, which work on the composer.
    m_prompts->selectComposerTextRange(start, end);
}

void ConversationEditorService::moveComposerCaretTo(qsizetype offset)
{
    m_prompts->moveComposerCaretTo(offset);
}

// --- tasks and projects
// ---------------------------------------------------------------------------

QString ConversationEditorService::createConversationWithoutSelection(int priority)
{
    // The task and project calls below are forwarded to the task operations.
    return m_tasks->createConversationWithoutSelection(priority);
}

void ConversationEditorService::createConversation(int priority)
{
    m_tasks->createConversation(priority);
}

void ConversationEditorService::renameConversation(const QString& conversationId,
                                                   const QString& title)
{
    m_tasks->renameConversation(conversationId, title);
}

void ConversationEditorService::renameSelectedConversation(const QString& title)
{
    m_tasks->renameSelectedConversation(title);
}

void ConversationEditorService::setConversationTaskNotes(const QString& conversationId,
                                                         const QString& notes,
                                                         std::optional<qint64> typedOnRowVersion)
{
    m_tasks->setConversationTaskNotes(conversationId, notes, typedOnRowVersion);
}

std::unique_ptr<sql::WatchedQuery<std::optional<StoredTaskNotes>>>
ConversationEditorService::watchTaskNotes(const QString& conversationId) const
{
    // Watching the notes needs no editor state, so it reads the repository directly.
    return m_deps.conversations.watchTaskNotes(conversationId);
}

void ConversationEditorService::setConversationPriority(const QString& conversationId, int priority)
{
    m_tasks->setConversationPriority(conversationId, priority);
}

void ConversationEditorService::togglePinnedForConversation(const QString& conversationId)
{
    m_tasks->togglePinnedForConversation(conversationId);
}

void ConversationEditorService::togglePinned(const QString& conversationId)
{
    m_tasks->togglePinned(conversationId);
}

void ConversationEditorService::moveConversationToProject(const QString& conversationId,
                                                          const QString& projectId,
                                                          bool preserveActiveSelection)
{
    m_tasks->moveConversationToProject(conversationId, projectId, preserveActiveSelection);
}

void ConversationEditorService::setConversationStatus(const QString& conversationId,
                                                      const QString& status)
{
    m_tasks->setConversationStatus(conversationId, status);
}

void ConversationEditorService::deleteConversation(const QString& conversationId)
{
    // A delete of the selected task also moves the selection, as the task operations handle it.
    m_tasks->deleteConversation(conversationId);
}

void ConversationEditorService::deleteDialog(const QString& dialogId)
{
    m_tasks->deleteDialog(dialogId);
}

std::optional<ProjectDeletionResult>
ConversationEditorService::deleteProject(const QString& projectId)
{
    // None when the project is missing or is the default no-project row.
    return m_tasks->deleteProject(projectId);
}

std::optional<ProjectRenameResult>
ConversationEditorService::renameProject(const QString& projectId, const QString& name)
{
    // None also when the normalized name is empty or unchanged.
    return m_tasks->renameProject(projectId, name);
}

} // namespace vellora

#include "moc_conversation_editor_service.cpp"
