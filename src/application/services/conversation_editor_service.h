#pragma once

#include "application/services/conversation_editing/composer_autosave.h"
#include "application/services/conversation_editing/editor_dependencies.h"
#include "application/services/conversation_editing/task_operations.h"
#include "core/app_lifecycle_state.h"
#include "core/utils/new_prompt_seed_builder.h"
#include "domain/models/attachment_import_source.h"
#include "domain/models/conversation_reveal_signal.h"
#include "domain/models/editor_context.h"

#include <QFuture>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vellora {

class ComposerTextController;
class ConversationSyncRunner;
class EditorOutbox;
class EditorSelection;
class EditorSession;
class OpenPromptFollower;
class PromptOperations;
class SaveFollowUps;
struct StoredTaskNotes;

namespace sql {
template<typename T>
class WatchedQuery;
}

// The one editing service behind the workspace, notepad mode and the kanban board: which task
// and prompt are selected, the composer and its autosave, per-prompt undo history, versions,
// statuses, tags, attachments, moves and deletes, and the task values derived from its prompts.
//
// Keystrokes cost no database work: 400 ms after the last change the composer is written, 2 s
// after the last save the prompt's full-text entry is refreshed and (unless sync is off) its
// changed fields go to the outbox. Lifecycle changes and navigation save pending text at once.
// Errors of the repositories propagate to the caller; work started by timers logs its failure.
//
// It holds its parts (conversation_editing/) over one shared session and hands each call on.
class ConversationEditorService : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 autosaveDelayMs = ComposerAutosave::autosaveDelayMs;
    static constexpr qint64 checkpointDelayMs = 2000;
    static constexpr qint64 indexRefreshDelayMs = 2000;

    explicit ConversationEditorService(const ConversationEditorDependencies& dependencies,
                                       QObject* parent = nullptr);
    ~ConversationEditorService() override;

    // --- state the views read ------------------------------------------------------------------
    const std::optional<QString>& projectFilterId() const;
    const std::optional<QString>& selectedConversationId() const;
    const std::optional<QString>& requestedDialogId() const;
    const std::optional<EditorContext>& editorContext() const;
    ComposerTextController& composer() const;
    bool isInitialized() const;
    bool isInitializing() const;
    const std::optional<ConversationRevealSignal>& conversationRevealSignal() const;
    QStringList currentTagNames() const;
    int attachmentCount() const;
    bool canUndoComposer() const;
    bool canRedoComposer() const;
    // What the composer's save indicator shows; its changes are sent with `changed()`.
    ComposerSaveState composerSaveState() const;

    // --- selection, composer, lifecycle --------------------------------------------------------
    // See EditorSelection::initialize.
    void initialize(
        const std::function<bool(const std::optional<QString>& projectId)>& restoresSelection = {});
    void setProjectFilter(const std::optional<QString>& projectId);
    void selectConversation(const QString& conversationId,
                            const std::optional<QString>& dialogId = std::nullopt,
                            bool seedIncludedSnippets = false);
    // See EditorSelection::setHoldsPromptOpening.
    void setHoldsPromptOpening(bool holds);
    bool hasHeldPrompt() const;
    void openHeldPrompt();
    void openDialogForEditing(const QString& dialogId);
    void resetSelectedConversationView();
    void startNewDialogInSelectedConversation();
    void flush(const EditorFlushOptions& options = {});
    void setBumpAutosaveActivity(bool enabled);
    InitialSnippetComposition loadInitialSnippetComposition() const;
    // Whether any snippet is marked for new prompts; emits only changes.
    std::unique_ptr<sql::WatchedQuery<bool>> watchHasInitialSnippets() const;
    // Never throws: failures are logged.
    void didChangeAppLifecycleState(AppLifecycleState state);
    // Saves what is pending (never throws), then stops every timer; later calls do nothing.
    void dispose();

    // --- undo ----------------------------------------------------------------------------------
    void undoComposer();
    void redoComposer();

    // --- prompts ---------------------------------------------------------------------------------
    void saveVersion();
    void setDialogStatus(const QString& dialogId, const QString& status);
    void setAllDialogsStatus(const QString& conversationId, const QString& status);
    void replaceCurrentTags(const QStringList& names);
    void removeTagFromDialog(const QString& dialogId, const QString& tagName);
    void ensureActiveDialogExistsForAttachmentImport();
    // Copies the files into the library off the UI thread, one after another; each gets its
    // row as soon as it is stored. The future finishes when the last is in, and fails with an
    // AppStorageException naming the first file that could not be attached (those before it
    // stay attached). Imports still running when the service goes are cancelled, and their
    // files removed.
    QFuture<void> attachSources(const QList<AttachmentImportSource>& sources);
    QFuture<void> attachPaths(const QStringList& paths);
    void removeAttachment(const QString& attachmentId);
    void insertSnippet(const QString& snippetId);
    void moveDialogUp(const QString& dialogId);
    void moveDialogDown(const QString& dialogId);
    void selectComposerTextRange(qsizetype start, qsizetype end);
    void moveComposerCaretTo(qsizetype offset);

    // --- tasks and projects --------------------------------------------------------------------
    QString createConversationWithoutSelection(int priority);
    void createConversation(int priority = 3);
    void renameConversation(const QString& conversationId, const QString& title);
    void renameSelectedConversation(const QString& title);
    // `typedOnRowVersion`: the server row version the notes were edited on when a change from
    // elsewhere moved it since (`watchTaskNotes` shows both); none: the last known one.
    void setConversationTaskNotes(const QString& conversationId, const QString& notes,
                                  std::optional<qint64> typedOnRowVersion = std::nullopt);
    std::unique_ptr<sql::WatchedQuery<std::optional<StoredTaskNotes>>>
    watchTaskNotes(const QString& conversationId) const;
    void setConversationPriority(const QString& conversationId, int priority);
    void togglePinnedForConversation(const QString& conversationId);
    void togglePinned(const QString& conversationId);
    void moveConversationToProject(const QString& conversationId, const QString& projectId,
                                   bool preserveActiveSelection = false);
    void setConversationStatus(const QString& conversationId, const QString& status);
    void deleteConversation(const QString& conversationId);
    void deleteDialog(const QString& dialogId);
    std::optional<ProjectDeletionResult> deleteProject(const QString& projectId);
    std::optional<ProjectRenameResult> renameProject(const QString& projectId, const QString& name);

signals:
    // The readable state changed (selection, context, tags, counts, the composer's save state);
    // typing sends it once when the prompt turns unsaved, not for every keystroke.
    void changed();
    // A task whose activity a save just bumped should be scrolled into view.
    void conversationRevealRequested(const vellora::ConversationRevealSignal& signal);

private:
    ConversationEditorDependencies m_deps;
    // Declared in the order they are built: each part uses only those above it.
    std::unique_ptr<EditorSession> m_session;
    std::unique_ptr<ConversationSyncRunner> m_syncRunner;
    std::unique_ptr<EditorOutbox> m_outbox;
    std::unique_ptr<SaveFollowUps> m_followUps;
    std::unique_ptr<ComposerAutosave> m_autosave;
    std::unique_ptr<EditorSelection> m_selection;
    std::unique_ptr<OpenPromptFollower> m_openPromptFollower;
    std::unique_ptr<PromptOperations> m_prompts;
    std::unique_ptr<TaskOperations> m_tasks;
};

} // namespace vellora
