#pragma once

#include "domain/models/rows/project.h"

#include <QString>

#include <optional>

namespace vellora {

struct ConversationEditorDependencies;
class AppDatabase;
class Clock;
class ConversationRepository;
class ConversationSyncRunner;
class DialogRepository;
class EditorOutbox;
class EditorSelection;
class EditorSession;
class LocalDeletePurgeService;
class ProjectRepository;
class SaveFollowUps;

struct ProjectDeletionResult
{
    Project project;
};

struct ProjectRenameResult
{
    QString previousName;
    QString name;
};

// What the views do to tasks and projects: create, rename, annotate, prioritise, pin, move,
// set a status directly and delete; deleted items the server never saw are purged at once,
// the others wait in the outbox. The selection is kept consistent with what was deleted.
class TaskOperations
{
public:
    TaskOperations(const ConversationEditorDependencies& deps, EditorSession& session,
                   EditorSelection& selection, SaveFollowUps& followUps, EditorOutbox& outbox,
                   ConversationSyncRunner& syncRunner);

    QString createConversationWithoutSelection(int priority);
    void createConversation(int priority);
    void renameConversation(const QString& conversationId, const QString& title);
    void renameSelectedConversation(const QString& title);
    void setConversationTaskNotes(const QString& conversationId, const QString& notes,
                                  std::optional<qint64> typedOnRowVersion);
    void setConversationPriority(const QString& conversationId, int priority);
    void togglePinnedForConversation(const QString& conversationId);
    void togglePinned(const QString& conversationId);
    void moveConversationToProject(const QString& conversationId, const QString& projectId,
                                   bool preserveActiveSelection);
    void setConversationStatus(const QString& conversationId, const QString& status);
    void deleteConversation(const QString& conversationId);
    void deleteDialog(const QString& dialogId);
    std::optional<ProjectDeletionResult> deleteProject(const QString& projectId);
    std::optional<ProjectRenameResult> renameProject(const QString& projectId, const QString& name);

private:
    bool canHardDeleteProject(const QString& projectId, const QStringList& conversationIds) const;
    // Takes out of the project, and deletes on their own, the tasks whose move into it the
    // server has not confirmed.
    void deleteTasksMovedInOnTheirOwn(const QString& projectId);
    // Marks the project pending delete; a project the server never saw goes at once, and the
    // deletes of what the server knows inside it stay in the outbox. True when purged.
    bool markProjectDeletedInCurrentTransaction(const QString& projectId,
                                                const QStringList& conversationIds);
    void clearRequestedDialogAmong(const QStringList& dialogIds);

    const ConversationEditorDependencies& m_deps;
    EditorSession& m_session;
    EditorSelection& m_selection;
    SaveFollowUps& m_followUps;
    EditorOutbox& m_outbox;
    ConversationSyncRunner& m_syncRunner;
};

} // namespace vellora
