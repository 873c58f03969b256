#pragma once

#include "application/services/conversation_status_sync_service.h"
#include "application/services/conversation_summary_sync_service.h"
#include "core/app_lifecycle_state.h"
#include "core/logging/app_logger.h"
#include "core/utils/new_prompt_seed_builder.h"
#include "core/utils/text_editing_value.h"
#include "domain/models/attachment_import_source.h"
#include "domain/models/conversation_reveal_signal.h"
#include "domain/models/editor_context.h"
#include "domain/models/rows/dialog.h"
#include "domain/models/rows/project.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/local_sync_mutation_recorder.h"
#include "infrastructure/repositories/pending_mutation_repository.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace vellora {

class AppDatabase;
class AttachmentRepository;
class AttachmentStorageService;
class Clock;
class ClockTimer;
class ComposerTextController;
class ConversationRepository;
class DialogEditHistory;
class DialogRepository;
class DialogVersionRepository;
class ForegroundAutoSyncDispatcher;
class IdGenerator;
class LocalDeletePurgeService;
class ProjectRepository;
class SearchRepository;
class SnippetRepository;
class TagRepository;

namespace sql {
template<typename T>
class WatchedQuery;
}

// What the editor works with; every reference must outlive it.
struct ConversationEditorDependencies
{
    AttachmentRepository& attachments;
    AttachmentStorageService& attachmentStorage;
    ConversationRepository& conversations;
    AppDatabase& database;
    DialogRepository& dialogs;
    DialogVersionRepository& dialogVersions;
    ForegroundAutoSyncDispatcher& autoSyncDispatcher;
    const IdGenerator& ids;
    LocalDeletePurgeService& deletePurge;
    ProjectRepository& projects;
    SearchRepository& search;
    SnippetRepository& snippets;
    TagRepository& tags;
    Clock& clock;
    AppLogger& logger = AppLogger::instance();
};

struct EditorFlushOptions
{
    bool suppressDialogSyncCheckpoint = false;
    bool syncActivityMutation = true;
};

struct ProjectDeletionResult
{
    Project project;
};

struct ProjectRenameResult
{
    QString previousName;
    QString name;
};

namespace editor_detail {

// Options of the editor's conversation-sync wrapper and of its prompt creation.
struct ConversationSyncOptions
{
    std::optional<qint64> activityTimestamp = std::nullopt;
    std::optional<QString> moveConversationToTopOnStatusTransitionFrom = std::nullopt;
    bool runActionInTransaction = true;
    bool syncActivityMutation = true;
    bool syncStatusFromDialogs = false;
};

struct EnsureDialogOptions
{
    bool force = false;
    bool bumpActivity = false;
    std::optional<qint64> activityTimestampOverride = std::nullopt;
    bool syncActivityMutation = true;
};

} // namespace editor_detail

// The one editing service behind the workspace, notepad mode and the kanban board: which task
// and prompt are selected, the composer and its autosave, per-prompt undo history, versions,
// statuses, tags, attachments, moves and deletes, and the task values derived from its prompts.
//
// Keystrokes cost no database work: 400 ms after the last change the composer is written, 2 s
// after the last save the prompt's full-text entry is refreshed and (unless sync is off) its
// changed fields go to the outbox. Lifecycle changes and navigation save pending text at once.
// Errors of the repositories propagate to the caller; work started by timers logs its failure.
class ConversationEditorService : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 autosaveDelayMs = 400;
    static constexpr qint64 checkpointDelayMs = 2000;
    static constexpr qint64 indexRefreshDelayMs = 2000;

    explicit ConversationEditorService(const ConversationEditorDependencies& dependencies,
                                       QObject* parent = nullptr);
    ~ConversationEditorService() override;

    // --- state the views read ------------------------------------------------------------------
    const std::optional<QString>& projectFilterId() const { return m_projectFilterId; }
    const std::optional<QString>& selectedConversationId() const
    {
        return m_selectedConversationId;
    }
    const std::optional<QString>& requestedDialogId() const { return m_requestedDialogId; }
    const std::optional<EditorContext>& editorContext() const { return m_editorContext; }
    ComposerTextController& composer() const { return *m_composer; }
    bool isInitialized() const { return m_initialized; }
    bool isInitializing() const { return m_initializing; }
    const std::optional<ConversationRevealSignal>& conversationRevealSignal() const
    {
        return m_revealSignal;
    }
    QStringList currentTagNames() const { return m_tagNames; }
    int attachmentCount() const { return m_attachmentCount; }
    bool canUndoComposer() const;
    bool canRedoComposer() const;

    // --- selection, composer, lifecycle --------------------------------------------------------
    void initialize();
    void setProjectFilter(const std::optional<QString>& projectId);
    void selectConversation(const QString& conversationId,
                            const std::optional<QString>& dialogId = std::nullopt,
                            bool seedIncludedSnippets = false);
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
    void attachSources(const QList<AttachmentImportSource>& sources);
    void attachPaths(const QStringList& paths);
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
    void setConversationTaskNotes(const QString& conversationId, const QString& notes);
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
    // The readable state changed (selection, context, tags, counts); not sent on typing.
    void changed();
    // A task whose activity a save just bumped should be scrolled into view.
    void conversationRevealRequested(const vellora::ConversationRevealSignal& signal);

private:
    using ConversationSyncOptions = editor_detail::ConversationSyncOptions;
    using EnsureDialogOptions = editor_detail::EnsureDialogOptions;

    struct PersistedDialogState
    {
        QString dialogId;
        QString conversationId;
        QString status;
        qint64 currentVersionNumber = 0;
        std::optional<qint64> completedAt;
        std::optional<qint64> reopenedAt;
    };

    struct PendingDialogMutationState
    {
        bool hasPendingDelete = false;
        bool hasPendingCreate = false;
        bool hasPendingStatus = false;
        std::optional<QString> pendingStatus;
        bool hasPendingDraftText = false;
        std::optional<QString> pendingDraftText;
    };

    // selection
    EditorContext newDraftContext(const QString& conversationId) const;
    void loadDialog(const Dialog& dialog);
    bool selectLatestConversation(const std::optional<QString>& projectId);
    DialogEditHistory& historyFor(const QString& dialogId, const TextEditingValue& value,
                                  bool freshDraft);
    void bindComposerToHistory(const QString& dialogId, const TextEditingValue& value,
                               bool freshDraft);
    void markTextStored(const QString& dialogId, const QString& text);
    void resetChangeTracking(const QString& text);
    void writeComposerSilently(const TextEditingValue& value);
    void rearmBump(const QString& conversationId);
    void prepareFreshDraft();
    void flushPendingEditorStateBeforeNavigation();
    void discardPendingEditorState(bool clearSelectedConversation, bool removeActiveUndoSession);
    DialogEditHistory* activeHistory() const;

    // composer and persist
    void onComposerChanged();
    bool persistComposerState(const EditorFlushOptions& options);
    bool removeEmptiedDialog(const EditorContext& context, qint64 revision);
    std::optional<Dialog> ensureDialogExists(const EnsureDialogOptions& options);
    void markContextSaved(qint64 revision, bool persisted);
    void moveActiveDraftToNewId();
    static bool visibleStateChanged(const std::optional<EditorContext>& before,
                                    const std::optional<EditorContext>& after);
    void runAutosave();

    // full-text refresh and sync checkpoint
    void scheduleIndexRefresh(const QString& dialogId);
    void runPendingIndexRefresh();
    void refreshIndexNow(const QString& dialogId);
    void scheduleCheckpoint(const QString& dialogId);
    void runPendingCheckpoint();
    void clearPendingCheckpoint(const QString& dialogId);
    bool checkpointsEnabled() const;
    bool isDialogKnownForSync(const Dialog& dialog,
                              const PendingDialogMutationState& pending) const;
    void recordDialogSyncMutationIfNeeded(const Dialog& dialog, bool includeDraftText,
                                          bool includeStatus,
                                          std::optional<bool> knownOverride = std::nullopt);
    PendingDialogMutationState pendingDialogMutationState(const QString& dialogId) const;
    std::optional<QString> pendingCreateOf(SyncEntityType type, const QString& id) const;

    // conversation-sync wrapper
    void runWithConversationSync(const std::function<void()>& action, const QString& conversationId,
                                 const ConversationSyncOptions& options = {});
    void postActionConversationSync(const QString& conversationId,
                                    const ConversationSyncOptions& options);
    void moveConversationToTop(const QString& conversationId, bool syncActivityMutation);
    std::optional<qint64> prepareAutosaveActivityBump(const QString& conversationId,
                                                      std::optional<qint64> timestamp);

    // prompts, tasks and projects
    // Saves the composer as a new version of the prompt; whether the server or the outbox knew
    // the prompt before, or none when no version was saved.
    std::optional<bool> saveVersionOf(const QString& dialogId);
    bool cleanupMeaninglessDialog(const QString& dialogId);
    void moveDialog(const QString& dialogId, int offset);
    bool canHardDeleteEntityImmediately(SyncEntityType type, const QString& id) const;
    bool canHardDeleteConversation(const QString& conversationId) const;
    RecordedMutation recordDelete(SyncEntityType type, const QString& id, qint64 deletedAt);
    // Records the deletes the server needs for the tasks among `conversationIds` it knows and,
    // below tasks it does not know, for the prompts it knows; returns what it recorded.
    QSet<SyncEntityReference> recordDeletesOfServerKnownTasks(const QStringList& conversationIds,
                                                              qint64 deletedAt);
    bool recordDeleteOrPurgeInCurrentTransaction(SyncEntityType type, const QString& id);
    void dropHistoriesOf(const QStringList& dialogIds);
    void runLifecycleTask(const QString& name, const std::function<void()>& task);
    void applyHistoryValue(const std::optional<TextEditingValue>& value);

    ConversationEditorDependencies m_deps;
    LocalSyncMutationRecorder m_recorder;
    PendingMutationRepository m_outbox;
    EntitySyncMetaRepository m_syncMeta;
    ConversationSummarySyncService m_summarySync;
    ConversationStatusSyncService m_statusSync;

    std::optional<QString> m_projectFilterId;
    std::optional<QString> m_selectedConversationId;
    std::optional<QString> m_requestedDialogId;
    std::optional<EditorContext> m_editorContext;
    std::unique_ptr<ComposerTextController> m_composer;
    bool m_initialized = false;
    bool m_initializing = false;
    std::optional<ConversationRevealSignal> m_revealSignal;
    QStringList m_tagNames;
    int m_attachmentCount = 0;
    std::optional<PersistedDialogState> m_persistedDialogState;
    QString m_baselineText;
    std::unordered_map<QString, std::unique_ptr<DialogEditHistory>> m_editHistories;
    QString m_lastComposerText;
    qint64 m_composerRevision = 0;
    qint64 m_savedRevision = 0;
    std::optional<QString> m_pendingCheckpointDialogId;
    std::optional<QString> m_pendingIndexDialogId;
    std::unique_ptr<ClockTimer> m_autosaveTimer;
    std::unique_ptr<ClockTimer> m_checkpointTimer;
    std::unique_ptr<ClockTimer> m_indexTimer;
    bool m_persistRunning = false;
    bool m_flushRequested = false;
    bool m_suppressComposerEvents = false;
    bool m_applyingHistory = false;
    bool m_forceUndoBoundary = false;
    qint64 m_revealSequence = 0;
    bool m_disposed = false;
    bool m_bumpEnabled = false;
    std::optional<QString> m_bumpArmedConversationId;
};

} // namespace vellora
