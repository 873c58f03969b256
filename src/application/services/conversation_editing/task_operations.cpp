#include "application/services/conversation_editing/task_operations.h"

#include "application/services/conversation_editing/conversation_sync_runner.h"
#include "application/services/conversation_editing/editor_outbox.h"
#include "application/services/conversation_editing/editor_selection.h"
#include "application/services/conversation_editing/editor_session.h"
#include "application/services/conversation_editing/save_follow_ups.h"
#include "core/dialog_status.h"
#include "core/utils/clock.h"
#include "core/utils/text_normalizer.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "infrastructure/repositories/project_repository.h"
#include "infrastructure/storage/local_delete_purge_service.h"

#include <algorithm>

namespace vellora {

TaskOperations::TaskOperations(const Collaborators& collaborators)
    : m_c(collaborators)
{}

// --- creation and plain changes ---------------------------------------------------------------

QString TaskOperations::createConversationWithoutSelection(int priority)
{
    const QString projectId = m_c.projects.projectIdOrDefault(m_c.session.projectFilterId);
    return m_c.conversations.createConversation(projectId, priority,
                                                m_c.outbox.projectCreateDependency(projectId));
}

void TaskOperations::createConversation(int priority)
{
    const QString id = createConversationWithoutSelection(priority);
    m_c.selection.selectConversation(id, std::nullopt, true);
}

void TaskOperations::renameConversation(const QString& conversationId, const QString& title)
{
    m_c.syncRunner.run([&] { m_c.conversations.renameConversation(conversationId, title); },
                       conversationId);
}

void TaskOperations::renameSelectedConversation(const QString& title)
{
    if (const auto selected = m_c.session.selectedConversationId)
        renameConversation(*selected, title);
}

void TaskOperations::setConversationTaskNotes(const QString& conversationId, const QString& notes)
{
    m_c.conversations.setTaskNotes(conversationId, notes);
}

void TaskOperations::setConversationPriority(const QString& conversationId, int priority)
{
    m_c.conversations.setPriority(conversationId, priority);
}

void TaskOperations::togglePinnedForConversation(const QString& conversationId)
{
    m_c.conversations.togglePinnedForConversation(conversationId);
}

void TaskOperations::togglePinned(const QString& conversationId)
{
    m_c.conversations.setPinned(conversationId);
}

void TaskOperations::moveConversationToProject(const QString& conversationId,
                                               const QString& projectId,
                                               bool preserveActiveSelection)
{
    const std::optional<Conversation> task = m_c.conversations.getById(conversationId);
    if (!task || task->projectId == projectId)
        return;
    const bool wasSelected = m_c.session.selectedConversationId == conversationId;
    m_c.conversations.moveToProject(conversationId, projectId,
                                    m_c.outbox.projectCreateDependency(projectId));
    if (wasSelected && !preserveActiveSelection)
        m_c.selection.resetSelectedConversationView();
}

void TaskOperations::setConversationStatus(const QString& conversationId, const QString& status)
{
    if (!DialogStatus::isKnown(status))
        return;
    const std::optional<Conversation> task = m_c.conversations.getById(conversationId);
    if (!task)
        return;
    const qint64 now = m_c.clock.nowMs();
    std::optional<QString> previous;
    if (status != task->status &&
        (status == DialogStatus::open || status == DialogStatus::executing))
        previous = task->status;
    m_c.syncRunner.run(
        [&] { m_c.syncRunner.statusSync().setDirectStatus(conversationId, status, now); },
        conversationId, {.moveConversationToTopOnStatusTransitionFrom = previous});
}

// --- deletes ----------------------------------------------------------------------------------

void TaskOperations::clearRequestedDialogAmong(const QStringList& dialogIds)
{
    EditorSession& session = m_c.session;
    if (session.requestedDialogId && dialogIds.contains(*session.requestedDialogId)) {
        session.requestedDialogId.reset();
        session.notifyChanged();
    }
}

void TaskOperations::deleteConversation(const QString& conversationId)
{
    if (!m_c.conversations.getById(conversationId))
        return;
    EditorSession& session = m_c.session;
    QStringList dialogIds;
    for (const Dialog& dialog : m_c.dialogs.listDialogsForConversation(conversationId))
        dialogIds.append(dialog.id);
    const bool wasSelected = session.selectedConversationId == conversationId;
    const bool removable = m_c.outbox.canHardDeleteConversation(conversationId);
    if (wasSelected)
        m_c.selection.discardPendingEditorState(
            {.clearSelectedConversation = true, .removeActiveUndoSession = true});
    if (removable) {
        m_c.deletePurge.purgeConfirmedConversationSubtree(conversationId);
    } else {
        const bool purged = m_c.database.transaction([&] {
            return m_c.outbox.recordDeleteOrPurgeInCurrentTransaction(SyncEntityType::conversation,
                                                                      conversationId);
        });
        if (purged)
            m_c.deletePurge.cleanupAttachmentFiles();
    }
    for (const QString& id : dialogIds)
        session.dropHistory(id);
    if (wasSelected) {
        if (!m_c.selection.selectLatestConversation(session.projectFilterId))
            session.notifyChanged();
    } else {
        clearRequestedDialogAmong(dialogIds);
    }
}

void TaskOperations::deleteDialog(const QString& dialogId)
{
    const std::optional<Dialog> dialog = m_c.dialogs.getById(dialogId);
    if (!dialog)
        return;
    EditorSession& session = m_c.session;
    const bool active = session.isActive(dialogId);
    const bool removable = m_c.outbox.canHardDelete(SyncEntityType::dialog, dialogId);
    if (active)
        m_c.selection.discardPendingEditorState({.removeActiveUndoSession = true});
    if (removable) {
        m_c.deletePurge.purgeConfirmedDialog(dialogId);
        m_c.syncRunner.statusSync().syncFromDialogs(dialog->conversationId);
    } else {
        bool purged = false;
        m_c.syncRunner.run(
            [&] {
                purged = m_c.outbox.recordDeleteOrPurgeInCurrentTransaction(SyncEntityType::dialog,
                                                                            dialogId);
            },
            dialog->conversationId, {.syncStatusFromDialogs = true});
        m_c.syncRunner.summarySync().syncForConversation(dialog->conversationId);
        if (purged)
            m_c.deletePurge.cleanupAttachmentFiles();
        m_c.followUps.refreshIndexNow(dialogId);
    }
    session.dropHistory(dialogId);
    if (active)
        m_c.selection.selectConversation(dialog->conversationId);
    else
        clearRequestedDialogAmong({dialogId});
}

bool TaskOperations::canHardDeleteProject(const QString& projectId,
                                          const QStringList& conversationIds) const
{
    if (!m_c.outbox.canHardDelete(SyncEntityType::project, projectId))
        return false;
    return std::all_of(conversationIds.begin(), conversationIds.end(), [&](const QString& id) {
        return !m_c.conversations.getById(id) || m_c.outbox.canHardDeleteConversation(id);
    });
}

bool TaskOperations::markProjectDeletedInCurrentTransaction(const QString& projectId,
                                                            const QStringList& conversationIds)
{
    const qint64 now = m_c.clock.nowMs();
    m_c.projects.markProjectPendingDeleteInCurrentTransaction(projectId, now);
    // The recorder drops the delete of a project the server never saw; nothing would ever remove
    // it then, so it goes now. Tasks the server knows may have been moved into it: their deletes
    // still go to the server, which would keep them otherwise.
    if (m_c.outbox.isMarkedPendingDelete(SyncEntityType::project, projectId))
        return false;
    const QSet<SyncEntityReference> awaitingServer =
        m_c.outbox.recordDeletesOfServerKnownTasks(conversationIds, now);
    m_c.deletePurge.purgeConfirmedProjectSubtreeInCurrentTransaction(projectId, awaitingServer);
    return true;
}

std::optional<ProjectDeletionResult> TaskOperations::deleteProject(const QString& projectId)
{
    const std::optional<Project> project = m_c.projects.getById(projectId);
    if (!project || project->isDefaultNoProject)
        return std::nullopt;
    const QStringList taskIds = m_c.conversations.listConversationIdsForProject(projectId);
    const bool removable = canHardDeleteProject(projectId, taskIds);
    EditorSession& session = m_c.session;
    bool cleared = false;
    if (session.selectedConversationId && taskIds.contains(*session.selectedConversationId)) {
        m_c.selection.savePendingEditsBeforeNavigation();
        m_c.selection.discardPendingEditorState(
            {.clearSelectedConversation = true, .removeActiveUndoSession = true});
        cleared = true;
    }
    if (removable) {
        m_c.deletePurge.purgeConfirmedProjectSubtree(projectId);
    } else if (m_c.database.transaction(
                   [&] { return markProjectDeletedInCurrentTransaction(projectId, taskIds); })) {
        m_c.deletePurge.cleanupAttachmentFiles();
    }
    if (cleared)
        session.notifyChanged();
    return ProjectDeletionResult{*project};
}

std::optional<ProjectRenameResult> TaskOperations::renameProject(const QString& projectId,
                                                                 const QString& name)
{
    const std::optional<Project> project = m_c.projects.getById(projectId);
    if (!project || project->isDefaultNoProject)
        return std::nullopt;
    const QString newName = TextNormalizer::normalizeComparableText(name);
    if (newName.isEmpty() || newName == project->name)
        return std::nullopt;
    m_c.projects.renameProject(projectId, newName);
    return ProjectRenameResult{project->name, newName};
}

} // namespace vellora
