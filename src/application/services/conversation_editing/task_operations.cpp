/*
 * Applies what the views do to tasks, prompts and projects through the shared repositories, and
 * keeps the editor session and selection in step with it. Writes that sync must track go through
 * the sync runner as a closure plus the task id; the others go straight to a repository. Each
 * delete asks the outbox first whether the item can be hard deleted: if so it is purged at once,
 * otherwise the delete is recorded, or purged by the outbox, inside a database transaction, and
 * stored attachment files are cleaned up afterwards only when something was purged. A deleted item
 * that was selected or open has its pending editor state discarded before the delete and a new
 * selection made after it. All collaborators are held by reference, so they must outlive this
 * object.
 */
#include "application/services/conversation_editing/task_operations.h"

#include "application/services/conversation_editing/editor_dependencies.h"

#include "application/services/conversation_editing/conversation_sync_runner.h"
#include "application/services/conversation_editing/editor_outbox.h"
#include "application/services/conversation_editing/editor_selection.h"
#include "application/services/conversation_editing/editor_session.h"
#include "application/services/conversation_editing/save_follow_ups.h"
#include "core/dialog_status.h"
#include "core/utils/clock.h"
#include "core/utils/text_normalizer.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/app_database_schema.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "infrastructure/repositories/project_repository.h"
#include "infrastructure/storage/local_delete_purge_service.h"

#include <algorithm>

namespace vellora {

// Only stores references; it creates and owns none of the parts it works with.
TaskOperations::TaskOperations(const ConversationEditorDependencies& deps, EditorSession& session,
                               EditorSelection& selection, SaveFollowUps& followUps,
                               EditorOutbox& outbox, ConversationSyncRunner& syncRunner)
    : m_deps(deps)
    , m_session(session)
    , m_selection(selection)
    , m_followUps(followUps)
    , m_outbox(outbox)
    , m_syncRunner(syncRunner)
{}

// --- creation and plain changes ---------------------------------------------------------------

QString TaskOperations::createConversationWithoutSelection(int priority)
{
    // The new task goes into the project the list is filtered to; with no filter, the repository
    // picks the project. The outbox's create dependency for that project is handed along with the
    // new row.
    const QString projectId = m_deps.projects.projectIdOrDefault(m_session.projectFilterId);
    return m_deps.conversations.createConversation(projectId, priority,
                                                   m_outbox.projectCreateDependency(projectId));
}

void TaskOperations::createConversation(int priority)
{
    const QString id = createConversationWithoutSelection(priority);
    // The new task is selected with no particular prompt, and the third argument asks for its
    // included snippets to be seeded.
    m_selection.selectConversation(id, std::nullopt, true);
}

void TaskOperations::renameConversation(const QString& conversationId, const QString& title)
{
    // The closure captures the arguments by reference, so run must call it before it returns.
    m_syncRunner.run([&] { m_deps.conversations.renameConversation(conversationId, title); },
                     conversationId);
}

void TaskOperations::renameSelectedConversation(const QString& title)
{
    // With no task selected, the rename is dropped without a word.
    if (const auto selected = m_session.selectedConversationId)
        renameConversation(*selected, title);
}

void TaskOperations::setConversationTaskNotes(const QString& conversationId, const QString& notes,
                                              std::optional<qint64> typedOnRowVersion)
{
    // Written through the repository directly, not through the sync runner; the row version the
    // notes were typed on is passed along unchanged.
    m_deps.conversations.setTaskNotes(conversationId, notes, typedOnRowVersion);
}

void TaskOperations::setConversationPriority(const QString& conversationId, int priority)
{
    m_deps.conversations.setPriority(conversationId, priority);
}

void TaskOperations::togglePinnedForConversation(const QString& conversationId)
{
    m_deps.conversations.togglePinnedForConversation(conversationId);
}

void TaskOperations::togglePinned(const QString& conversationId)
{
    m_deps.conversations.setPinned(conversationId);
}

void TaskOperations::moveConversationToProject(const QString& conversationId,
                                               const QString& projectId,
                                               bool preserveActiveSelection)
{
    const std::optional<Conversation> task = m_deps.conversations.getById(conversationId);
    // A missing task, or a move into the project it is already in, does nothing, so no move is
    // written for a no-op.
    if (!task || task->projectId == projectId)
        return;
    // Read before the move, since the move may change what the session shows.
    const bool wasSelected = m_session.selectedConversationId == conversationId;
    m_deps.conversations.moveToProject(conversationId, projectId,
                                       m_outbox.projectCreateDependency(projectId));
    // The view is reset only for the selected task, and only when the caller did not ask to keep
    // the selection.
    if (wasSelected && !preserveActiveSelection)
        m_selection.resetSelectedConversationView();
}

void TaskOperations::setConversationStatus(const QString& conversationId, const QString& status)
{
    // An unknown status string is ignored rather than stored.
    if (!DialogStatus::isKnown(status))
        return;
    const std::optional<Conversation> task = m_deps.conversations.getById(conversationId);
    if (!task)
        return;
    // The time is read once here, so the status write carries the moment of the request.
    const qint64 now = m_deps.clock.nowMs();
    std::optional<QString> previous;
    // A previous status is passed only on a real change into open or executing. Example: a task in
    // status X set to DialogStatus::open gives previous = X; set to open while already open, or to
    // any other status, it gives none, and the runner gets no transition to move the task to the
    // top for.
    if (status != task->status &&
        (status == DialogStatus::open || status == DialogStatus::executing))
        previous = task->status;
    m_syncRunner.run(
        [&] { m_syncRunner.statusSync().setDirectStatus(conversationId, status, now); },
        conversationId, {.moveConversationToTopOnStatusTransitionFrom = previous});
}

// --- deletes ----------------------------------------------------------------------------------

void TaskOperations::clearRequestedDialogAmong(const QStringList& dialogIds)
{
    EditorSession& session = m_session;
    // Clears the request only when it names one of the deleted prompts; any other request is left
    // alone and no change is signalled.
    if (session.requestedDialogId && dialogIds.contains(*session.requestedDialogId)) {
        session.requestedDialogId.reset();
        session.notifyChanged();
    }
}

void TaskOperations::deleteConversation(const QString& conversationId)
{
    // Deleting a task that does not exist does nothing.
    if (!m_deps.conversations.getById(conversationId))
        return;
    EditorSession& session = m_session;
    QStringList dialogIds;
    // The prompt ids are collected before the delete, while their rows still exist, for the
    // history cleanup and the request check below.
    for (const Dialog& dialog : m_deps.dialogs.listDialogsForConversation(conversationId))
        dialogIds.append(dialog.id);
    const bool wasSelected = session.selectedConversationId == conversationId;
    // Decided before any state is discarded or any row removed, so the answer reflects the task as
    // it stood.
    const bool removable = m_outbox.canHardDeleteConversation(conversationId);
    // The editor drops its pending state and undo session for the task before the rows change.
    if (wasSelected)
        m_selection.discardPendingEditorState(
            {.clearSelectedConversation = true, .removeActiveUndoSession = true});
    if (removable) {
        m_deps.deletePurge.purgeConfirmedConversationSubtree(conversationId);
    } else {
        // The transaction returns what the outbox reports: true when the task was purged instead
        // of recorded as a delete.
        const bool purged = m_deps.database.transaction([&] {
            return m_outbox.recordDeleteOrPurgeInCurrentTransaction(SyncEntityType::conversation,
                                                                    conversationId);
        });
        // Files are cleaned up only after the transaction has committed, and only when something
        // was purged.
        if (purged)
            m_deps.deletePurge.cleanupAttachmentFiles();
    }
    // The undo history of each prompt goes in both branches, hard delete or recorded delete.
    for (const QString& id : dialogIds)
        session.dropHistory(id);
    if (wasSelected) {
        // When no latest task can be selected, the cleared selection is still announced here,
        // since the discard above did not.
        if (!m_selection.selectLatestConversation(session.projectFilterId))
            session.notifyChanged();
    } else {
        clearRequestedDialogAmong(dialogIds);
    }
}

void TaskOperations::deleteDialog(const QString& dialogId)
{
    const std::optional<Dialog> dialog = m_deps.dialogs.getById(dialogId);
    if (!dialog)
        return;
    EditorSession& session = m_session;
    // Read before the delete; after it the session could no longer tell the prompt was open.
    const bool active = session.isActive(dialogId);
    const bool removable = m_outbox.canHardDelete(SyncEntityType::dialog, dialogId);
    if (active)
        m_selection.discardPendingEditorState({.removeActiveUndoSession = true});
    if (removable) {
        // After a hard delete, the task's status is recomputed from the prompts left in it.
        m_deps.deletePurge.purgeConfirmedDialog(dialogId);
        m_syncRunner.statusSync().syncFromDialogs(dialog->conversationId);
    } else {
        bool purged = false;
        // The flag is set inside the closure, so it is read only after run has called it.
        m_syncRunner.run(
            [&] {
                purged = m_outbox.recordDeleteOrPurgeInCurrentTransaction(SyncEntityType::dialog,
                                                                          dialogId);
            },
            dialog->conversationId, {.syncStatusFromDialogs = true});
        // The task's summary is refreshed after the recorded delete, outside the runner's closure.
        m_syncRunner.summarySync().syncForConversation(dialog->conversationId);
        if (purged)
            m_deps.deletePurge.cleanupAttachmentFiles();
        // Cancels any waiting index refresh of the prompt and writes its full-text entry now.
        m_followUps.refreshIndexNow(dialogId);
    }
    session.dropHistory(dialogId);
    if (active)
        m_selection.selectConversation(dialog->conversationId);
    else
        clearRequestedDialogAmong({dialogId});
}

bool TaskOperations::canHardDeleteProject(const QString& projectId,
                                          const QStringList& conversationIds) const
{
    // A project is hard deletable only if the outbox allows it for the project itself and for
    // every task in it.
    if (!m_outbox.canHardDelete(SyncEntityType::project, projectId))
        return false;
    // Tasks that no longer exist do not block the hard delete; an empty list passes, since all_of
    // on an empty range is true.
    return std::all_of(conversationIds.begin(), conversationIds.end(), [&](const QString& id) {
        return !m_deps.conversations.getById(id) || m_outbox.canHardDeleteConversation(id);
    });
}

bool TaskOperations::markProjectDeletedInCurrentTransaction(const QString& projectId,
                                                            const QStringList& conversationIds)
{
    const qint64 now = m_deps.clock.nowMs();
    // Marked first, so the outbox's check below sees the project as pending delete.
    m_deps.projects.markProjectPendingDeleteInCurrentTransaction(projectId, now);
    // The recorder drops the delete of a project the server never saw; nothing would ever remove
    // it then, so it goes now. Tasks the server knows may have been moved into it: their deletes
    // still go to the server, which would keep them otherwise.
    if (m_outbox.isMarkedPendingDelete(SyncEntityType::project, projectId)) {
        // In this branch only the tasks moved in without confirmation are handled, and false tells
        // deleteProject to skip the attachment cleanup.
        deleteTasksMovedInOnTheirOwn(projectId);
        return false;
    }
    // The deletes of tasks the server knows are recorded, and the references they return are
    // passed to the purge, which is told about them before it removes the project's subtree.
    const QSet<SyncEntityReference> awaitingServer =
        m_outbox.recordDeletesOfServerKnownTasks(conversationIds, now);
    m_deps.deletePurge.purgeConfirmedProjectSubtreeInCurrentTransaction(projectId, awaitingServer);
    return true;
}

void TaskOperations::deleteTasksMovedInOnTheirOwn(const QString& projectId)
{
    // The server has not confirmed these moves and may hold the tasks elsewhere, out of the
    // reach of the project's delete; and the acknowledgement of that delete would discard their
    // own deletes with the project's tasks. So they leave the project here and are deleted on
    // their own.
    for (const QString& taskId : m_deps.outbox.tasksWithUnconfirmedMoveInto(projectId)) {
        // The task leaves for the default project before its own delete is recorded; the outbox's
        // result is not used here.
        m_deps.conversations.moveToProject(taskId, defaultProjectRowId());
        m_outbox.recordDeleteOrPurgeInCurrentTransaction(SyncEntityType::conversation, taskId);
    }
}

std::optional<ProjectDeletionResult> TaskOperations::deleteProject(const QString& projectId)
{
    const std::optional<Project> project = m_deps.projects.getById(projectId);
    // Returns none for a missing project and for the default no-project row, which cannot be
    // deleted.
    if (!project || project->isDefaultNoProject)
        return std::nullopt;
    // The task ids are listed before anything is removed, for the selection check and the
    // hard-delete test.
    const QStringList taskIds = m_deps.conversations.listConversationIdsForProject(projectId);
    const bool removable = canHardDeleteProject(projectId, taskIds);
    EditorSession& session = m_session;
    bool cleared = false;
    if (session.selectedConversationId && taskIds.contains(*session.selectedConversationId)) {
        // Unlike a task delete, the pending edits are saved first, then the editor state is
        // discarded; in the other order the typed text would be lost.
        m_selection.savePendingEditsBeforeNavigation();
        m_selection.discardPendingEditorState(
            {.clearSelectedConversation = true, .removeActiveUndoSession = true});
        cleared = true;
    }
    // A project deletable as a whole is purged at once; otherwise it is marked inside one
    // transaction, and files are cleaned only when that transaction reports a purge.
    if (removable) {
        m_deps.deletePurge.purgeConfirmedProjectSubtree(projectId);
    } else if (m_deps.database.transaction(
                   [&] { return markProjectDeletedInCurrentTransaction(projectId, taskIds); })) {
        m_deps.deletePurge.cleanupAttachmentFiles();
    }
    // The change is signalled only when the selection was cleared above.
    if (cleared)
        session.notifyChanged();
    // The result carries the project row read before the delete.
    return ProjectDeletionResult{*project};
}

std::optional<ProjectRenameResult> TaskOperations::renameProject(const QString& projectId,
                                                                 const QString& name)
{
    const std::optional<Project> project = m_deps.projects.getById(projectId);
    if (!project || project->isDefaultNoProject)
        return std::nullopt;
    // The name is normalized first, so a name differing only in what normalization removes counts
    // as unchanged.
    const QString newName = TextNormalizer::normalizeComparableText(name);
    // An empty or unchanged name gives none and writes nothing.
    if (newName.isEmpty() || newName == project->name)
        return std::nullopt;
    m_deps.projects.renameProject(projectId, newName);
    // Returns the old and the new name, so the caller can show or undo the rename.
    return ProjectRenameResult{project->name, newName};
}

} // namespace vellora
