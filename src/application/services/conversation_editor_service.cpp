#include "application/services/conversation_editor_service.h"

#include "application/services/composer_text_controller.h"
#include "application/services/dialog_edit_history.h"
#include "application/services/foreground_auto_sync_dispatcher.h"
#include "core/dialog_status.h"
#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
#include "core/utils/text_normalizer.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/app_database_schema.h"
#include "infrastructure/database/sql/watched_query.h"
#include "infrastructure/database/tables/attachments_table.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/database/tables/snippets_table.h"
#include "infrastructure/media/attachment_storage_service.h"
#include "infrastructure/repositories/attachment_repository.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "infrastructure/repositories/dialog_version_repository.h"
#include "infrastructure/repositories/json_payload.h"
#include "infrastructure/repositories/project_repository.h"
#include "infrastructure/repositories/search_repository.h"
#include "infrastructure/repositories/snippet_repository.h"
#include "infrastructure/repositories/tag_repository.h"
#include "infrastructure/storage/local_delete_purge_service.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

using Json = nlohmann::ordered_json;

const QString manualSaveVersionReason = u"MANUAL_SAVE_VERSION"_s;

Json jsonText(const QString& text)
{
    return Json(text.toStdString());
}

Json jsonTime(const std::optional<qint64>& at)
{
    return at ? Json(*at) : Json();
}

bool isPendingOutboxStatus(PendingMutationStatus status)
{
    return status == PendingMutationStatus::queued || status == PendingMutationStatus::blocked ||
           status == PendingMutationStatus::processing ||
           status == PendingMutationStatus::retryScheduled;
}

// Applies a prompt's move to `status` at `at`: the first completion and the first reopen are
// kept for good. Returns the changed fields for the outbox.
Json applyDialogStatusTransition(const DialogRepository& dialogs, const Dialog& dialog,
                                 const QString& status, qint64 at)
{
    Json fields = Json::object();
    fields["status"] = jsonText(status);
    fields["updatedAt"] = at;
    DialogsCompanion changes;
    changes.status = status;
    changes.updatedAt = at;
    if (status == DialogStatus::done) {
        const qint64 completedAt = dialog.completedAt.value_or(at);
        if (dialog.completedAt != completedAt) {
            changes.completedAt = std::optional<qint64>(completedAt);
            fields["completedAt"] = completedAt;
        }
    } else {
        const qint64 reopenedAt = dialog.reopenedAt.value_or(at);
        if (dialog.reopenedAt != reopenedAt) {
            changes.reopenedAt = std::optional<qint64>(reopenedAt);
            fields["reopenedAt"] = reopenedAt;
        }
    }
    dialogs.updateById(dialog.id, changes);
    return fields;
}

QString mimeTypeOf(const AttachmentImportSource& source)
{
    if (source.mimeType && !source.mimeType->isEmpty())
        return *source.mimeType;
    static const QMimeDatabase mimeDatabase;
    const QString name = source.sourcePath.value_or(source.fileName);
    if (source.bytes)
        return mimeDatabase.mimeTypeForFileNameAndData(name, *source.bytes).name();
    return mimeDatabase.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
}

} // namespace

// --- construction ----------------------------------------------------------------------------

ConversationEditorService::ConversationEditorService(
    const ConversationEditorDependencies& dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(dependencies)
    , m_recorder(StoreContext(dependencies.database, dependencies.clock), dependencies.ids)
    , m_outbox(StoreContext(dependencies.database, dependencies.clock))
    , m_syncMeta(StoreContext(dependencies.database, dependencies.clock))
    , m_summarySync(dependencies.database)
    , m_statusSync(dependencies.conversations, dependencies.database, dependencies.dialogs,
                   dependencies.ids, dependencies.clock)
    , m_composer(std::make_unique<ComposerTextController>())
{
    m_composer->setValue({QString(), TextSelection::collapsed(0), TextRange::none()});
    connect(m_composer.get(), &ComposerTextController::changed, this,
            &ConversationEditorService::onComposerChanged);
    m_autosaveTimer = m_deps.clock.createTimer(this, [this] { runAutosave(); });
    m_checkpointTimer = m_deps.clock.createTimer(this, [this] {
        try {
            runPendingCheckpoint();
        } catch (const std::exception& error) {
            m_deps.logger.warning(u"conversation editor sync checkpoint failed"_s,
                                  LogCategory::sync, {}, LogValue(error));
        }
    });
    m_indexTimer = m_deps.clock.createTimer(this, [this] {
        try {
            runPendingIndexRefresh();
        } catch (const std::exception& error) {
            m_deps.logger.warning(u"conversation editor search index refresh failed"_s,
                                  LogCategory::storage, {}, LogValue(error));
        }
    });
}

ConversationEditorService::~ConversationEditorService()
{
    dispose();
}

void ConversationEditorService::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_autosaveTimer->stop();
    m_checkpointTimer->stop();
    m_indexTimer->stop();
    disconnect(m_composer.get(), nullptr, this, nullptr);
}

bool ConversationEditorService::checkpointsEnabled() const
{
    return dynamic_cast<const DisabledForegroundAutoSyncDispatcher*>(&m_deps.autoSyncDispatcher) ==
           nullptr;
}

// --- initialisation and selection ------------------------------------------------------------

void ConversationEditorService::initialize()
{
    if (m_initialized)
        return;
    m_initializing = true;
    emit changed();
    m_deps.tags.pruneOrphanedTags();
    std::optional<QString> project = m_projectFilterId;
    if (project && !m_deps.projects.getById(*project)) {
        m_projectFilterId.reset();
        project.reset();
    }
    selectLatestConversation(project);
    m_initialized = true;
    m_initializing = false;
    emit changed();
}

void ConversationEditorService::setProjectFilter(const std::optional<QString>& projectId)
{
    m_projectFilterId = projectId;
    emit changed();
}

bool ConversationEditorService::selectLatestConversation(const std::optional<QString>& projectId)
{
    const std::optional<Conversation> latest = m_deps.conversations.latestConversation(projectId);
    if (!latest)
        return false;
    selectConversation(latest->id);
    return true;
}

EditorContext ConversationEditorService::newDraftContext(const QString& conversationId) const
{
    EditorContext context = EditorContext::forNewDialog(conversationId, m_deps.ids.newId());
    return context;
}

void ConversationEditorService::rearmBump(const QString& conversationId)
{
    m_bumpArmedConversationId =
        m_bumpEnabled ? std::optional<QString>(conversationId) : std::nullopt;
}

void ConversationEditorService::selectConversation(const QString& conversationId,
                                                   const std::optional<QString>& dialogId,
                                                   bool seedIncludedSnippets)
{
    flushPendingEditorStateBeforeNavigation();
    m_selectedConversationId = conversationId;
    m_requestedDialogId = dialogId;
    rearmBump(conversationId);

    std::optional<Dialog> dialog;
    if (dialogId)
        dialog = m_deps.dialogs.getById(*dialogId);
    if (!dialog)
        dialog = m_deps.dialogs.latestOpenDialog(conversationId);
    if (dialog) {
        loadDialog(*dialog);
    } else {
        m_tagNames.clear();
        m_attachmentCount = 0;
        m_baselineText.clear();
        m_persistedDialogState.reset();
        m_editorContext = newDraftContext(conversationId);
        TextEditingValue value{QString(), TextSelection::collapsed(0), TextRange::none()};
        if (seedIncludedSnippets)
            value.text = loadInitialSnippetComposition().newTaskSeedText();
        bindComposerToHistory(m_editorContext->dialogId, value, true);
        resetChangeTracking(m_composer->text());
    }
    emit changed();
}

void ConversationEditorService::openDialogForEditing(const QString& dialogId)
{
    const std::optional<Dialog> dialog = m_deps.dialogs.getById(dialogId);
    if (!dialog)
        return;
    flushPendingEditorStateBeforeNavigation();
    m_selectedConversationId = dialog->conversationId;
    m_requestedDialogId = dialogId;
    rearmBump(dialog->conversationId);
    // The row again: the save before navigation may just have written it.
    loadDialog(m_deps.dialogs.getById(dialogId).value_or(*dialog));
    emit changed();
}

void ConversationEditorService::loadDialog(const Dialog& dialog)
{
    const std::optional<DialogVersion> latest = m_deps.dialogVersions.latestVersion(dialog.id);
    m_attachmentCount = m_deps.attachments.countForDialog(dialog.id);
    m_tagNames.clear();
    for (const Tag& tag : m_deps.tags.dialogTagsForDialog(dialog.id))
        m_tagNames.append(tag.name);
    m_baselineText = latest ? latest->content : dialog.draftText;
    m_persistedDialogState = PersistedDialogState{dialog.id,          dialog.conversationId,
                                                  dialog.status,      dialog.currentVersionNumber,
                                                  dialog.completedAt, dialog.reopenedAt};
    m_editorContext = EditorContext::forOpenedDialog(dialog.conversationId, dialog.id,
                                                     dialog.status, dialog.currentVersionNumber);
    const TextEditingValue stored{
        dialog.draftText, TextSelection::collapsed(dialog.draftText.size()), TextRange::none()};
    // A history kept since the prompt was last open may hold another text than the row: edits
    // no save wrote stay and are saved; otherwise the row was written meanwhile by someone else
    // (a sync, another view) and its text wins.
    DialogEditHistory& history = historyFor(dialog.id, stored, false);
    if (history.currentValue().text != dialog.draftText && !history.hasUnstoredText())
        history.rebaseOnStored(stored, m_deps.clock.nowMs());
    bindComposerToHistory(dialog.id, stored, false);
    resetChangeTracking(dialog.draftText);
    if (m_composer->text() != dialog.draftText) {
        m_lastComposerText = m_composer->text();
        m_composerRevision = 1;
        m_editorContext = m_editorContext->copyWith({.hasUnsavedChanges = true});
        m_autosaveTimer->start(autosaveDelayMs);
    }
}

DialogEditHistory& ConversationEditorService::historyFor(const QString& dialogId,
                                                         const TextEditingValue& value,
                                                         bool freshDraft)
{
    auto it = m_editHistories.find(dialogId);
    if (it == m_editHistories.end())
        it = m_editHistories
                 .emplace(dialogId, std::make_unique<DialogEditHistory>(freshDraft, value))
                 .first;
    return *it->second;
}

void ConversationEditorService::bindComposerToHistory(const QString& dialogId,
                                                      const TextEditingValue& value,
                                                      bool freshDraft)
{
    DialogEditHistory& history = historyFor(dialogId, value, freshDraft);
    history.resetCoalescing();
    writeComposerSilently(history.currentValue());
    m_lastComposerText = m_composer->text();
}

void ConversationEditorService::markTextStored(const QString& dialogId, const QString& text)
{
    if (const auto it = m_editHistories.find(dialogId); it != m_editHistories.end())
        it->second->markStored(text);
}

void ConversationEditorService::writeComposerSilently(const TextEditingValue& value)
{
    m_suppressComposerEvents = true;
    m_composer->setValue(value);
    m_suppressComposerEvents = false;
}

void ConversationEditorService::resetChangeTracking(const QString& text)
{
    m_lastComposerText = text;
    m_composerRevision = 0;
    m_savedRevision = 0;
}

DialogEditHistory* ConversationEditorService::activeHistory() const
{
    if (!m_editorContext)
        return nullptr;
    const auto it = m_editHistories.find(m_editorContext->dialogId);
    return it == m_editHistories.end() ? nullptr : it->second.get();
}

void ConversationEditorService::resetSelectedConversationView()
{
    flushPendingEditorStateBeforeNavigation();
    discardPendingEditorState(true, false);
    emit changed();
}

void ConversationEditorService::startNewDialogInSelectedConversation()
{
    if (!m_selectedConversationId)
        return;
    flush();
    runPendingCheckpoint();
    runPendingIndexRefresh();
    prepareFreshDraft();
    emit changed();
}

void ConversationEditorService::prepareFreshDraft()
{
    if (m_editorContext) {
        clearPendingCheckpoint(m_editorContext->dialogId);
        if (!m_editorContext->isPersisted)
            m_editHistories.erase(m_editorContext->dialogId);
    }
    m_tagNames.clear();
    m_attachmentCount = 0;
    m_persistedDialogState.reset();
    m_baselineText.clear();
    m_requestedDialogId.reset();
    m_editorContext = newDraftContext(*m_selectedConversationId);
    bindComposerToHistory(m_editorContext->dialogId,
                          {QString(), TextSelection::collapsed(0), TextRange::none()}, true);
    resetChangeTracking(QString());
}

void ConversationEditorService::flushPendingEditorStateBeforeNavigation()
{
    const bool needed = m_persistRunning || (m_editorContext && m_editorContext->hasUnsavedChanges);
    m_autosaveTimer->stop();
    if (needed)
        flush();
    runPendingCheckpoint();
    runPendingIndexRefresh();
}

void ConversationEditorService::discardPendingEditorState(bool clearSelectedConversation,
                                                          bool removeActiveUndoSession)
{
    m_autosaveTimer->stop();
    m_checkpointTimer->stop();
    if (m_editorContext)
        clearPendingCheckpoint(m_editorContext->dialogId);
    if (clearSelectedConversation) {
        m_selectedConversationId.reset();
        m_bumpArmedConversationId.reset();
    }
    m_requestedDialogId.reset();
    m_tagNames.clear();
    m_attachmentCount = 0;
    m_persistedDialogState.reset();
    m_baselineText.clear();
    if (removeActiveUndoSession && m_editorContext)
        m_editHistories.erase(m_editorContext->dialogId);
    m_editorContext.reset();
    writeComposerSilently({QString(), TextSelection::collapsed(0), TextRange::none()});
    resetChangeTracking(QString());
}

// --- composer change road and persist ---------------------------------------------------------

void ConversationEditorService::onComposerChanged()
{
    if (m_disposed || m_suppressComposerEvents || !m_editorContext)
        return;
    DialogEditHistory* history = activeHistory();
    const TextEditingValue& value = m_composer->value();
    const bool isChange = !history || history->hasTextOrComposingChange(value);
    if (history) {
        if (m_applyingHistory) {
            history->syncFromAppliedHistory(value);
        } else if (!isChange) {
            history->syncSelection(value);
            return;
        } else {
            history->recordEdit(value, std::exchange(m_forceUndoBoundary, false),
                                m_deps.clock.nowMs());
        }
    }
    if (value.text != m_lastComposerText) {
        m_lastComposerText = value.text;
        ++m_composerRevision;
        if (m_pendingIndexDialogId == m_editorContext->dialogId) {
            m_pendingIndexDialogId.reset();
            m_indexTimer->stop();
        }
    }
    if (!m_editorContext->hasUnsavedChanges)
        m_editorContext = m_editorContext->copyWith({.hasUnsavedChanges = true});
    m_autosaveTimer->start(autosaveDelayMs);
}

void ConversationEditorService::runAutosave()
{
    try {
        flush();
    } catch (const std::exception& error) {
        // The text stays in the composer, marked unsaved; the next change, navigation or
        // lifecycle flush tries again.
        m_deps.logger.warning(u"conversation editor autosave failed"_s, LogCategory::storage, {},
                              LogValue(error));
    }
}

void ConversationEditorService::flush(const EditorFlushOptions& options)
{
    if (m_disposed)
        return;
    m_autosaveTimer->stop();
    m_flushRequested = true;
    if (m_persistRunning)
        return;
    bool visibleChange = false;
    do {
        m_flushRequested = false;
        m_persistRunning = true;
        try {
            visibleChange = persistComposerState(options) || visibleChange;
        } catch (...) {
            m_persistRunning = false;
            throw;
        }
        m_persistRunning = false;
    } while (m_flushRequested && !m_disposed);
    if (visibleChange && !m_disposed)
        emit changed();
}

bool ConversationEditorService::visibleStateChanged(const std::optional<EditorContext>& before,
                                                    const std::optional<EditorContext>& after)
{
    if (!after || !before)
        return true;
    return before->conversationId != after->conversationId || before->dialogId != after->dialogId ||
           before->mode != after->mode ||
           before->originalVersionNumber != after->originalVersionNumber ||
           before->isPersisted != after->isPersisted;
}

void ConversationEditorService::markContextSaved(qint64 revision, bool persisted)
{
    if (!m_editorContext)
        return;
    m_editorContext = m_editorContext->copyWith(
        {.hasUnsavedChanges = m_composerRevision != revision, .isPersisted = persisted});
}

bool ConversationEditorService::persistComposerState(const EditorFlushOptions& options)
{
    if (!m_editorContext)
        return false;
    const EditorContext context = *m_editorContext;
    const QString text = m_composer->text();
    const bool meaningful = TextNormalizer::hasMeaningfulText(text);
    const int attachments = m_attachmentCount;
    const qint64 revision = m_composerRevision;
    // A navigation run from inside this pass (a view answering a signal) must not receive this
    // pass's end state.
    const auto stillCurrent = [&] {
        return m_editorContext && m_editorContext->dialogId == context.dialogId;
    };

    std::optional<PersistedDialogState> stored;
    if (context.isPersisted) {
        if (m_persistedDialogState && m_persistedDialogState->dialogId == context.dialogId) {
            stored = m_persistedDialogState;
        } else if (const auto row = m_deps.dialogs.getById(context.dialogId)) {
            m_persistedDialogState = PersistedDialogState{
                row->id,          row->conversationId, row->status, row->currentVersionNumber,
                row->completedAt, row->reopenedAt};
            stored = m_persistedDialogState;
        }
    }

    if (!(stored && revision == m_savedRevision)) {
        if (!meaningful && attachments == 0) {
            if (!stored) {
                m_savedRevision = revision;
                markContextSaved(revision, false);
                return visibleStateChanged(context, m_editorContext);
            }
            if (stored->currentVersionNumber == 0 && m_tagNames.isEmpty())
                return removeEmptiedDialog(context, revision);
        }
        if (!stored) {
            const std::optional<qint64> bump =
                prepareAutosaveActivityBump(context.conversationId, std::nullopt);
            const std::optional<Dialog> row =
                ensureDialogExists({.force = attachments > 0 || !m_tagNames.isEmpty(),
                                    .bumpActivity = bump.has_value(),
                                    .activityTimestampOverride = bump,
                                    .syncActivityMutation = options.syncActivityMutation});
            if (!row)
                return false;
            if (!options.suppressDialogSyncCheckpoint)
                scheduleCheckpoint(row->id);
        } else {
            const qint64 now = m_deps.clock.nowMs();
            std::optional<qint64> reopenedAt = stored->reopenedAt;
            if (context.mode == EditorMode::editExistingDialog &&
                TextNormalizer::normalizeComparableText(text) !=
                    TextNormalizer::normalizeComparableText(m_baselineText))
                reopenedAt = now;
            const std::optional<qint64> bump =
                prepareAutosaveActivityBump(stored->conversationId, now);
            DialogsCompanion changes;
            changes.draftText = text;
            changes.updatedAt = now;
            if (stored->completedAt)
                changes.completedAt = stored->completedAt;
            if (reopenedAt)
                changes.reopenedAt = reopenedAt;
            const int written = m_deps.database.transaction([&] {
                const int rows = m_deps.dialogs.updateById(context.dialogId, changes);
                if (rows == 0)
                    return rows;
                m_summarySync.syncPreviewForAutosavedDialog(stored->conversationId, bump,
                                                            context.dialogId, text);
                if (bump && options.syncActivityMutation)
                    m_deps.conversations.recordActivitySyncMutation(stored->conversationId, *bump);
                return rows;
            });
            if (written == 0) {
                // The row went meanwhile (a remote delete applied by a sync): keep the text as a
                // new prompt rather than writing into nothing; the loop's next pass stores it.
                if (stillCurrent()) {
                    moveActiveDraftToNewId();
                    m_flushRequested = true;
                }
                return true;
            }
            markTextStored(context.dialogId, text);
            if (m_persistedDialogState && m_persistedDialogState->dialogId == context.dialogId) {
                m_persistedDialogState->reopenedAt = reopenedAt;
            }
            if (!options.suppressDialogSyncCheckpoint)
                scheduleCheckpoint(context.dialogId);
            scheduleIndexRefresh(context.dialogId);
        }
        if (!stillCurrent())
            return false;
        m_savedRevision = revision;
    }
    if (!stillCurrent())
        return false;
    markContextSaved(revision, true);
    return visibleStateChanged(context, m_editorContext);
}

bool ConversationEditorService::removeEmptiedDialog(const EditorContext& context, qint64 revision)
{
    const QString dialogId = context.dialogId;
    const QString conversationId =
        m_persistedDialogState ? m_persistedDialogState->conversationId : context.conversationId;
    const std::optional<qint64> bump = prepareAutosaveActivityBump(conversationId, std::nullopt);
    // The server may know the prompt: removing only the row would leave it there, and a pending
    // create would be pushed for a row that no longer exists. Purge what the server never saw,
    // tell the server about the rest.
    const bool hardDelete = canHardDeleteEntityImmediately(SyncEntityType::dialog, dialogId);
    bool purged = hardDelete;
    runWithConversationSync(
        [&] {
            if (hardDelete)
                m_deps.deletePurge.purgeConfirmedDialogInCurrentTransaction(dialogId);
            else
                purged = recordDeleteOrPurgeInCurrentTransaction(SyncEntityType::dialog, dialogId);
        },
        conversationId, {.activityTimestamp = bump, .syncStatusFromDialogs = true});
    clearPendingCheckpoint(dialogId);
    refreshIndexNow(dialogId);
    m_persistedDialogState.reset();
    m_savedRevision = revision;
    if (!purged) {
        // The row stays, hidden, until the server acknowledges the delete: typing again must
        // store a new prompt, not revive the deleted one.
        moveActiveDraftToNewId();
    }
    markContextSaved(revision, false);
    return visibleStateChanged(context, m_editorContext);
}

void ConversationEditorService::moveActiveDraftToNewId()
{
    if (!m_editorContext)
        return;
    const QString oldId = m_editorContext->dialogId;
    EditorContext next = newDraftContext(m_editorContext->conversationId);
    next.mode = m_editorContext->mode;
    next.hasUnsavedChanges = true;
    auto history = m_editHistories.find(oldId);
    if (history != m_editHistories.end()) {
        std::unique_ptr<DialogEditHistory> moved = std::move(history->second);
        m_editHistories.erase(history);
        m_editHistories.emplace(next.dialogId, std::move(moved));
    }
    clearPendingCheckpoint(oldId);
    if (m_requestedDialogId == oldId)
        m_requestedDialogId.reset();
    m_persistedDialogState.reset();
    m_editorContext = next;
}

std::optional<Dialog>
ConversationEditorService::ensureDialogExists(const EnsureDialogOptions& options)
{
    if (!m_editorContext)
        return std::nullopt;
    const EditorContext context = *m_editorContext;
    if (const auto existing = m_deps.dialogs.getById(context.dialogId)) {
        m_persistedDialogState =
            PersistedDialogState{existing->id,          existing->conversationId,
                                 existing->status,      existing->currentVersionNumber,
                                 existing->completedAt, existing->reopenedAt};
        m_editorContext = m_editorContext->copyWith({.isPersisted = true});
        return existing;
    }
    const QString text = m_composer->text();
    if (!TextNormalizer::hasMeaningfulText(text) && !options.force)
        return std::nullopt;
    const qint64 revision = m_composerRevision;
    const qint64 at = options.activityTimestampOverride.value_or(m_deps.clock.nowMs());
    const QString status =
        context.mode == EditorMode::editExistingDialog ? DialogStatus::done : DialogStatus::open;
    runWithConversationSync(
        [&] {
            DialogsCompanion row =
                DialogsCompanion::insert(context.dialogId, context.conversationId, at, at);
            row.status = status;
            row.currentVersionNumber = 0;
            row.draftText = text;
            row.sortOrder = m_deps.dialogs.nextSortOrder(context.conversationId);
            m_deps.dialogs.upsert(row);
        },
        context.conversationId,
        {.activityTimestamp = options.bumpActivity ? std::optional<qint64>(at) : std::nullopt,
         .syncActivityMutation = options.syncActivityMutation,
         .syncStatusFromDialogs = true});
    refreshIndexNow(context.dialogId);
    markTextStored(context.dialogId, text);
    m_persistedDialogState = PersistedDialogState{
        context.dialogId, context.conversationId, status, 0, std::nullopt, std::nullopt};
    if (m_editorContext && m_editorContext->dialogId == context.dialogId) {
        m_savedRevision = revision;
        markContextSaved(revision, true);
    }
    return m_deps.dialogs.getById(context.dialogId);
}

// --- full-text refresh and sync checkpoint ----------------------------------------------------

void ConversationEditorService::scheduleIndexRefresh(const QString& dialogId)
{
    m_pendingIndexDialogId = dialogId;
    m_indexTimer->start(indexRefreshDelayMs);
}

void ConversationEditorService::runPendingIndexRefresh()
{
    m_indexTimer->stop();
    if (!m_pendingIndexDialogId)
        return;
    const QString dialogId = *std::exchange(m_pendingIndexDialogId, std::nullopt);
    m_deps.search.syncDialogIndex(dialogId);
}

void ConversationEditorService::refreshIndexNow(const QString& dialogId)
{
    if (m_pendingIndexDialogId == dialogId) {
        m_pendingIndexDialogId.reset();
        m_indexTimer->stop();
    }
    m_deps.search.syncDialogIndex(dialogId);
}

void ConversationEditorService::scheduleCheckpoint(const QString& dialogId)
{
    if (!checkpointsEnabled())
        return;
    m_pendingCheckpointDialogId = dialogId;
    m_checkpointTimer->start(checkpointDelayMs);
}

void ConversationEditorService::runPendingCheckpoint()
{
    m_checkpointTimer->stop();
    if (!m_pendingCheckpointDialogId)
        return;
    const QString dialogId = *std::exchange(m_pendingCheckpointDialogId, std::nullopt);
    if (const auto dialog = m_deps.dialogs.getById(dialogId))
        recordDialogSyncMutationIfNeeded(*dialog, true, false);
}

void ConversationEditorService::clearPendingCheckpoint(const QString& dialogId)
{
    if (m_pendingCheckpointDialogId != dialogId)
        return;
    m_pendingCheckpointDialogId.reset();
    m_checkpointTimer->stop();
}

ConversationEditorService::PendingDialogMutationState
ConversationEditorService::pendingDialogMutationState(const QString& dialogId) const
{
    PendingDialogMutationState state;
    for (const PendingMutation& entry : m_outbox.listForEntity(SyncEntityType::dialog, dialogId)) {
        // Failed entries will never be pushed: they hold nothing the server will get.
        if (!isPendingOutboxStatus(entry.status))
            continue;
        if (entry.operation == PendingMutationOperation::deleteEntity) {
            state.hasPendingDelete = true;
            continue;
        }
        Json fields;
        try {
            fields = decodeJsonObject(entry.changedFieldsJson,
                                      PendingMutationRepository::changedFieldsLabel);
        } catch (const std::exception&) {
            continue;
        }
        if (entry.operation == PendingMutationOperation::create)
            state.hasPendingCreate = true;
        if (fields.contains("status") && fields["status"].is_string()) {
            state.hasPendingStatus = true;
            state.pendingStatus = QString::fromStdString(fields["status"].get<std::string>());
        }
        if (fields.contains("draftText") && fields["draftText"].is_string()) {
            state.hasPendingDraftText = true;
            state.pendingDraftText = QString::fromStdString(fields["draftText"].get<std::string>());
        }
    }
    return state;
}

bool ConversationEditorService::isDialogKnownForSync(
    const Dialog& dialog, const PendingDialogMutationState& pending) const
{
    const auto meta = m_syncMeta.getByEntity(SyncEntityType::dialog, dialog.id);
    return (meta && meta->lastKnownServerRowVersion) || dialog.currentVersionNumber != 0 ||
           m_deps.dialogVersions.latestVersion(dialog.id).has_value() || pending.hasPendingCreate;
}

void ConversationEditorService::recordDialogSyncMutationIfNeeded(const Dialog& dialog,
                                                                 bool includeDraftText,
                                                                 bool includeStatus,
                                                                 std::optional<bool> knownOverride)
{
    const PendingDialogMutationState pending = pendingDialogMutationState(dialog.id);
    if (pending.hasPendingDelete)
        return;
    const bool known = knownOverride.value_or(isDialogKnownForSync(dialog, pending));
    if (known) {
        Json fields = Json::object();
        if (includeDraftText &&
            !(pending.hasPendingDraftText && pending.pendingDraftText == dialog.draftText))
            fields["draftText"] = jsonText(dialog.draftText);
        if (includeStatus && !(pending.hasPendingStatus && pending.pendingStatus == dialog.status))
            fields["status"] = jsonText(dialog.status);
        if (fields.empty())
            return;
        fields["updatedAt"] = dialog.updatedAt;
        fields["completedAt"] = jsonTime(dialog.completedAt);
        fields["reopenedAt"] = jsonTime(dialog.reopenedAt);
        m_recorder.recordMutation(SyncEntityType::dialog, dialog.id,
                                  PendingMutationOperation::update, fields);
        return;
    }
    Json fields = Json::object();
    fields["conversationId"] = jsonText(dialog.conversationId);
    fields["status"] = jsonText(dialog.status);
    fields["draftText"] = jsonText(dialog.draftText);
    fields["sortOrder"] = dialog.sortOrder;
    fields["createdAt"] = dialog.createdAt;
    fields["updatedAt"] = dialog.updatedAt;
    fields["completedAt"] = jsonTime(dialog.completedAt);
    fields["reopenedAt"] = jsonTime(dialog.reopenedAt);
    MutationRecordOptions options;
    // The prompt's create must wait for its task's create when the server has not got it yet.
    const auto taskMeta =
        m_syncMeta.getByEntity(SyncEntityType::conversation, dialog.conversationId);
    if (!(taskMeta && taskMeta->lastKnownServerRowVersion)) {
        if (const auto dependency =
                pendingCreateOf(SyncEntityType::conversation, dialog.conversationId))
            options.dependencyMutationId = std::optional<QString>(*dependency);
    }
    m_recorder.recordMutation(SyncEntityType::dialog, dialog.id, PendingMutationOperation::create,
                              fields, options);
}

std::optional<QString> ConversationEditorService::pendingCreateOf(SyncEntityType type,
                                                                  const QString& id) const
{
    const std::vector<PendingMutation> entries = m_outbox.listForEntity(type, id);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->operation == PendingMutationOperation::create && isPendingOutboxStatus(it->status))
            return it->clientMutationId;
    }
    return std::nullopt;
}

// --- conversation-sync wrapper ----------------------------------------------------------------

void ConversationEditorService::runWithConversationSync(const std::function<void()>& action,
                                                        const QString& conversationId,
                                                        const ConversationSyncOptions& options)
{
    if (options.runActionInTransaction) {
        m_deps.database.transaction([&] {
            action();
            postActionConversationSync(conversationId, options);
        });
        return;
    }
    action();
    if (options.syncStatusFromDialogs || options.activityTimestamp)
        m_deps.database.transaction([&] { postActionConversationSync(conversationId, options); });
    else
        postActionConversationSync(conversationId, options);
}

void ConversationEditorService::postActionConversationSync(const QString& conversationId,
                                                           const ConversationSyncOptions& options)
{
    if (options.syncStatusFromDialogs)
        m_statusSync.syncFromDialogs(conversationId);
    m_summarySync.syncForConversation(conversationId);
    if (const auto& previous = options.moveConversationToTopOnStatusTransitionFrom) {
        const std::optional<Conversation> task = m_deps.conversations.getById(conversationId);
        if (task && task->status != *previous &&
            (task->status == DialogStatus::open || task->status == DialogStatus::executing)) {
            moveConversationToTop(conversationId, options.syncActivityMutation);
            return;
        }
    }
    if (options.activityTimestamp)
        m_deps.conversations.touchConversation(conversationId, options.syncActivityMutation,
                                               *options.activityTimestamp);
}

void ConversationEditorService::moveConversationToTop(const QString& conversationId,
                                                      bool syncActivityMutation)
{
    const std::optional<Conversation> latest =
        m_deps.conversations.latestConversation(std::nullopt);
    const qint64 now = m_deps.clock.nowMs();
    const qint64 at = latest && latest->lastActivityAt >= now ? latest->lastActivityAt + 1 : now;
    m_deps.conversations.touchConversation(conversationId, syncActivityMutation, at);
}

std::optional<qint64>
ConversationEditorService::prepareAutosaveActivityBump(const QString& conversationId,
                                                       std::optional<qint64> timestamp)
{
    if (!m_bumpEnabled || m_bumpArmedConversationId != conversationId)
        return std::nullopt;
    m_bumpArmedConversationId.reset();
    const qint64 at = timestamp.value_or(m_deps.clock.nowMs()) + 1;
    m_revealSignal = ConversationRevealSignal{++m_revealSequence, conversationId,
                                              ConversationRevealReason::autosaveActivityBump, at};
    emit conversationRevealRequested(*m_revealSignal);
    return at;
}

void ConversationEditorService::setBumpAutosaveActivity(bool enabled)
{
    if (enabled == m_bumpEnabled)
        return;
    m_bumpEnabled = enabled;
    m_bumpArmedConversationId = enabled ? m_selectedConversationId : std::nullopt;
}

// --- snippets, lifecycle, undo ----------------------------------------------------------------

InitialSnippetComposition ConversationEditorService::loadInitialSnippetComposition() const
{
    QStringList texts;
    for (const Snippet& snippet : m_deps.snippets.listSnippetsIncludedInNewPrompts())
        texts.append(snippet.content);
    return NewPromptSeedBuilder::compose(texts);
}

std::unique_ptr<sql::WatchedQuery<bool>> ConversationEditorService::watchHasInitialSnippets() const
{
    SnippetRepository& snippets = m_deps.snippets;
    return std::make_unique<sql::WatchedQuery<bool>>(
        m_deps.database, sql::TableSet{SnippetsTable::tableId}, [&snippets](sql::Connection&) {
            return !snippets.listSnippetsIncludedInNewPrompts().empty();
        });
}

void ConversationEditorService::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (m_disposed)
        return;
    if (state == AppLifecycleState::resumed) {
        runLifecycleTask(u"foreground_auto_sync_resume"_s,
                         [this] { m_deps.autoSyncDispatcher.flushNowIfNeeded(); });
        return;
    }
    runLifecycleTask(u"flush_editor_state_for_lifecycle_boundary"_s, [this] {
        flush();
        if (!m_disposed)
            runPendingCheckpoint();
        if (!m_disposed)
            runPendingIndexRefresh();
        if (!m_disposed)
            m_deps.autoSyncDispatcher.flushNowIfNeeded();
    });
}

void ConversationEditorService::runLifecycleTask(const QString& name,
                                                 const std::function<void()>& task)
{
    try {
        task();
    } catch (const std::exception& error) {
        m_deps.logger.warning(u"conversation editor lifecycle task failed"_s, LogCategory::sync,
                              {{u"task"_s, name}, {u"disposed"_s, m_disposed}}, LogValue(error));
    } catch (...) {
        m_deps.logger.warning(u"conversation editor lifecycle task failed"_s, LogCategory::sync,
                              {{u"task"_s, name}, {u"disposed"_s, m_disposed}},
                              LogValue::fromTextForm(u"unknown error"_s));
    }
}

bool ConversationEditorService::canUndoComposer() const
{
    const DialogEditHistory* history = activeHistory();
    return history && history->canUndo();
}

bool ConversationEditorService::canRedoComposer() const
{
    const DialogEditHistory* history = activeHistory();
    return history && history->canRedo();
}

void ConversationEditorService::undoComposer()
{
    if (DialogEditHistory* history = activeHistory())
        applyHistoryValue(history->undo());
}

void ConversationEditorService::redoComposer()
{
    if (DialogEditHistory* history = activeHistory())
        applyHistoryValue(history->redo());
}

void ConversationEditorService::applyHistoryValue(const std::optional<TextEditingValue>& value)
{
    if (!value)
        return;
    // Written through the listener like typing, so the autosave follows an undo.
    m_applyingHistory = true;
    try {
        m_composer->setValue(*value);
    } catch (...) {
        m_applyingHistory = false;
        throw;
    }
    m_applyingHistory = false;
}

// --- prompt operations ------------------------------------------------------------------------

void ConversationEditorService::saveVersion()
{
    if (!m_editorContext)
        return;
    const QString dialogId = m_editorContext->dialogId;
    clearPendingCheckpoint(dialogId);
    flush({.suppressDialogSyncCheckpoint = true, .syncActivityMutation = false});
    const std::optional<bool> knownBeforeVersion = saveVersionOf(dialogId);
    // The flush wrote the text typed since the last checkpoint without one: whether or not a
    // version was saved, that text goes to the outbox now.
    if (!checkpointsEnabled())
        return;
    if (const auto saved = m_deps.dialogs.getById(dialogId))
        recordDialogSyncMutationIfNeeded(*saved, true, false, knownBeforeVersion);
}

std::optional<bool> ConversationEditorService::saveVersionOf(const QString& dialogId)
{
    if (!m_editorContext || m_editorContext->dialogId != dialogId)
        return std::nullopt;
    const QString text = m_composer->text();
    const int attachments = m_deps.attachments.countForDialog(dialogId);
    if (!TextNormalizer::hasMeaningfulText(text) && attachments == 0)
        return std::nullopt;
    ensureDialogExists({.force = attachments > 0 || !m_tagNames.isEmpty(),
                        .bumpActivity = true,
                        .syncActivityMutation = false});
    const std::optional<Dialog> row = m_deps.dialogs.getById(dialogId);
    if (!row)
        return std::nullopt;
    const std::optional<DialogVersion> latest = m_deps.dialogVersions.latestVersion(dialogId);
    const QString comparable = TextNormalizer::normalizeComparableText(text);
    if (latest && comparable == TextNormalizer::normalizeComparableText(latest->content))
        return std::nullopt;
    // Asked before the version makes the prompt look known: a prompt first stored by this save
    // still needs its create.
    const bool knownBefore = isDialogKnownForSync(*row, pendingDialogMutationState(dialogId));
    const qint64 now = m_deps.clock.nowMs();
    const qint64 number = (latest ? latest->versionNumber : 0) + 1;
    runWithConversationSync(
        [&] {
            DialogVersionsCompanion version = DialogVersionsCompanion::insert(
                m_deps.ids.newId(), dialogId, number, text, manualSaveVersionReason, now);
            version.basedOnVersionNumber =
                latest ? std::optional<qint64>(latest->versionNumber) : std::nullopt;
            version.contentHash = std::optional<QString>(comparable);
            m_deps.dialogVersions.insert(version);
            DialogsCompanion changes;
            changes.draftText = text;
            changes.updatedAt = now;
            changes.currentVersionNumber = number;
            changes.completedAt = row->completedAt;
            changes.reopenedAt = row->reopenedAt;
            m_deps.dialogs.updateById(dialogId, changes);
            refreshIndexNow(dialogId);
        },
        row->conversationId, {.activityTimestamp = now, .syncActivityMutation = false});
    markTextStored(dialogId, text);
    if (m_editorContext && m_editorContext->dialogId == dialogId) {
        m_baselineText = text;
        if (m_persistedDialogState && m_persistedDialogState->dialogId == dialogId)
            m_persistedDialogState->currentVersionNumber = number;
        if (m_composer->text() == text)
            m_savedRevision = m_composerRevision;
        m_editorContext = m_editorContext->copyWith(
            {.hasUnsavedChanges = m_savedRevision != m_composerRevision,
             .isPersisted = true,
             .originalVersionNumber = std::optional<std::optional<qint64>>(number)});
        emit changed();
    }
    return knownBefore;
}

void ConversationEditorService::setDialogStatus(const QString& dialogId, const QString& status)
{
    if (!DialogStatus::isKnown(status))
        return;
    std::optional<Dialog> dialog = m_deps.dialogs.getById(dialogId);
    if (!dialog || dialog->status == status)
        return;
    const bool active = m_editorContext && m_editorContext->dialogId == dialogId;
    // Loading the prompt again below resets the change tracking: unsaved edits are written
    // first, so they are neither lost nor shown as saved.
    if (active && (m_persistRunning || m_editorContext->hasUnsavedChanges)) {
        flush();
        dialog = m_deps.dialogs.getById(dialogId);
        if (!dialog)
            return;
    }
    const std::optional<Conversation> task = m_deps.conversations.getById(dialog->conversationId);
    const std::optional<QString> previous =
        task ? std::optional<QString>(task->status) : std::nullopt;
    const qint64 now = m_deps.clock.nowMs();
    runWithConversationSync(
        [&] {
            applyDialogStatusTransition(m_deps.dialogs, *dialog, status, now);
            if (const auto changedRow = m_deps.dialogs.getById(dialogId))
                recordDialogSyncMutationIfNeeded(*changedRow, false, true);
        },
        dialog->conversationId,
        {.moveConversationToTopOnStatusTransitionFrom = previous, .syncStatusFromDialogs = true});
    refreshIndexNow(dialogId);
    if (m_editorContext && m_editorContext->dialogId == dialogId) {
        if (const auto reloaded = m_deps.dialogs.getById(dialogId))
            loadDialog(*reloaded);
    }
    emit changed();
}

void ConversationEditorService::setAllDialogsStatus(const QString& conversationId,
                                                    const QString& status)
{
    if (!DialogStatus::isKnown(status))
        return;
    if (m_deps.dialogs.listDialogsForConversation(conversationId).empty())
        return;
    const std::optional<QString> activeId =
        m_editorContext ? std::optional<QString>(m_editorContext->dialogId) : std::nullopt;
    if (m_editorContext && m_editorContext->conversationId == conversationId &&
        (m_persistRunning || m_editorContext->hasUnsavedChanges))
        flush();
    const std::vector<Dialog> dialogs = m_deps.dialogs.listDialogsForConversation(conversationId);
    const std::optional<Conversation> before = m_deps.conversations.getById(conversationId);
    std::vector<Dialog> targets;
    std::copy_if(dialogs.begin(), dialogs.end(), std::back_inserter(targets),
                 [&](const Dialog& dialog) { return dialog.status != status; });
    const qint64 now = m_deps.clock.nowMs();
    runWithConversationSync(
        [&] {
            for (const Dialog& dialog : targets) {
                const Json fields =
                    applyDialogStatusTransition(m_deps.dialogs, dialog, status, now);
                if (!fields.empty())
                    m_recorder.recordMutation(SyncEntityType::dialog, dialog.id,
                                              PendingMutationOperation::update, fields);
            }
        },
        conversationId,
        {.moveConversationToTopOnStatusTransitionFrom =
             before ? std::optional<QString>(before->status) : std::nullopt,
         .syncStatusFromDialogs = true});
    bool activeIsTarget = false;
    for (const Dialog& dialog : targets) {
        refreshIndexNow(dialog.id);
        activeIsTarget = activeIsTarget || dialog.id == activeId;
    }
    const std::optional<Conversation> after = m_deps.conversations.getById(conversationId);
    if (activeIsTarget && m_editorContext && m_editorContext->dialogId == *activeId) {
        if (const auto reloaded = m_deps.dialogs.getById(*activeId))
            loadDialog(*reloaded);
        emit changed();
        return;
    }
    const auto statusOf = [](const std::optional<Conversation>& task) {
        return task ? std::optional<QString>(task->status) : std::nullopt;
    };
    if (!targets.empty() || statusOf(before) != statusOf(after))
        emit changed();
}

void ConversationEditorService::replaceCurrentTags(const QStringList& names)
{
    if (!m_editorContext)
        return;
    QStringList normalized;
    for (const QString& name : names) {
        const QString comparable = TextNormalizer::normalizeComparableText(name);
        if (!comparable.isEmpty())
            normalized.append(comparable);
    }
    if (!normalized.isEmpty() || m_editorContext->isPersisted) {
        ensureDialogExists({.force = true, .bumpActivity = true});
        const QString dialogId = m_editorContext->dialogId;
        m_deps.database.transaction([&] {
            const QSet<QString> before = m_deps.tags.tagIdsForDialogIds({dialogId});
            m_deps.tags.replaceDialogTags(dialogId, normalized);
            m_deps.tags.pruneOrphanedTags(QStringList(before.begin(), before.end()));
            refreshIndexNow(dialogId);
        });
        m_tagNames.clear();
        for (const Tag& tag : m_deps.tags.dialogTagsForDialog(dialogId))
            m_tagNames.append(tag.name);
        m_editorContext = m_editorContext->copyWith({.isPersisted = true});
    } else {
        m_tagNames.clear();
    }
    emit changed();
}

void ConversationEditorService::removeTagFromDialog(const QString& dialogId, const QString& tagName)
{
    const QString name = TextNormalizer::normalizeComparableText(tagName);
    if (name.isEmpty())
        return;
    const std::vector<Tag> tags = m_deps.tags.dialogTagsForDialog(dialogId);
    if (tags.empty())
        return;
    QStringList remaining;
    for (const Tag& tag : tags) {
        if (TextNormalizer::normalizeComparableText(tag.name) != name)
            remaining.append(tag.name);
    }
    if (remaining.size() == static_cast<qsizetype>(tags.size()))
        return;
    m_deps.database.transaction([&] {
        const QSet<QString> before = m_deps.tags.tagIdsForDialogIds({dialogId});
        m_deps.tags.replaceDialogTags(dialogId, remaining);
        m_deps.tags.pruneOrphanedTags(QStringList(before.begin(), before.end()));
        refreshIndexNow(dialogId);
    });
    if (m_editorContext && m_editorContext->dialogId == dialogId)
        m_tagNames = remaining;
    emit changed();
}

void ConversationEditorService::ensureActiveDialogExistsForAttachmentImport()
{
    ensureDialogExists({.force = true, .bumpActivity = true});
}

void ConversationEditorService::attachSources(const QList<AttachmentImportSource>& sources)
{
    if (!m_editorContext || sources.isEmpty())
        return;
    ensureDialogExists({.force = true, .bumpActivity = true});
    const QString dialogId = m_editorContext->dialogId;
    const QString conversationId = m_editorContext->conversationId;
    const qint64 now = m_deps.clock.nowMs();
    runWithConversationSync(
        [&] {
            for (const AttachmentImportSource& source : sources) {
                const StoredAttachmentFile stored = m_deps.attachmentStorage.importSource(source);
                AttachmentsCompanion row = AttachmentsCompanion::insert(
                    m_deps.ids.newId(), dialogId, stored.originalFilename, stored.fileSizeBytes,
                    stored.storagePath, now, now);
                row.mimeType = std::optional<QString>(mimeTypeOf(source));
                row.sourceType = source.sourceType;
                row.checksum = std::optional<QString>(stored.checksum);
                AttachmentsTable::insertOnConflictUpdate(m_deps.database.connection(), row);
            }
        },
        conversationId, {.activityTimestamp = now});
    if (m_editorContext && m_editorContext->dialogId == dialogId) {
        m_attachmentCount += static_cast<int>(sources.size());
        m_editorContext = m_editorContext->copyWith({.isPersisted = true});
    }
    emit changed();
}

void ConversationEditorService::attachPaths(const QStringList& paths)
{
    QList<AttachmentImportSource> sources;
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
        AttachmentImportSource source;
        source.fileName = path.mid(cut + 1);
        source.sourcePath = path;
        source.sourceType = u"drag_drop"_s;
        sources.append(source);
    }
    attachSources(sources);
}

void ConversationEditorService::removeAttachment(const QString& attachmentId)
{
    const std::optional<Attachment> attachment = m_deps.attachments.getById(attachmentId);
    if (!attachment)
        return;
    // The meaningless-prompt check below reads the stored draft: it must hold what the composer
    // shows, or a prompt with unsaved text would be taken for an empty one.
    if (m_editorContext && m_editorContext->dialogId == attachment->dialogId)
        flush();
    m_deps.deletePurge.purgeLocalAttachment(attachmentId);
    const std::optional<Dialog> dialog = m_deps.dialogs.getById(attachment->dialogId);
    const bool removed = dialog && cleanupMeaninglessDialog(dialog->id);
    if (m_editorContext && m_editorContext->dialogId == attachment->dialogId)
        m_attachmentCount = removed ? 0 : std::max(0, m_attachmentCount - 1);
    if (!removed && dialog)
        runWithConversationSync([] {}, dialog->conversationId,
                                {.activityTimestamp = m_deps.clock.nowMs()});
    emit changed();
}

bool ConversationEditorService::cleanupMeaninglessDialog(const QString& dialogId)
{
    const std::optional<Dialog> dialog = m_deps.dialogs.getById(dialogId);
    if (!dialog || dialog->currentVersionNumber != 0 ||
        m_deps.attachments.countForDialog(dialogId) != 0 ||
        !m_deps.tags.dialogTagsForDialog(dialogId).empty() ||
        TextNormalizer::hasMeaningfulText(dialog->draftText))
        return false;
    // As for a prompt emptied in the composer: what the server may know is deleted through it.
    const bool hardDelete = canHardDeleteEntityImmediately(SyncEntityType::dialog, dialogId);
    bool purged = hardDelete;
    runWithConversationSync(
        [&] {
            if (hardDelete)
                m_deps.deletePurge.purgeConfirmedDialogInCurrentTransaction(dialogId);
            else
                purged = recordDeleteOrPurgeInCurrentTransaction(SyncEntityType::dialog, dialogId);
        },
        dialog->conversationId, {.syncStatusFromDialogs = true});
    refreshIndexNow(dialogId);
    if (m_editorContext && m_editorContext->dialogId == dialogId) {
        m_attachmentCount = 0;
        m_persistedDialogState.reset();
        if (!purged)
            moveActiveDraftToNewId();
        markContextSaved(m_savedRevision = m_composerRevision, false);
    }
    return true;
}

void ConversationEditorService::insertSnippet(const QString& snippetId)
{
    const std::optional<Snippet> snippet = m_deps.snippets.getById(snippetId);
    if (!snippet)
        return;
    const QString current = m_composer->text();
    const QString text = current +
                         (TextNormalizer::hasMeaningfulText(current) ? u"\n\n"_s : QString()) +
                         snippet->content;
    m_forceUndoBoundary = true;
    m_composer->setValue({text, TextSelection::collapsed(text.size()), TextRange::none()});
    m_forceUndoBoundary = false;
    m_deps.snippets.incrementUsage(snippetId);
}

void ConversationEditorService::moveDialogUp(const QString& dialogId)
{
    moveDialog(dialogId, -1);
}

void ConversationEditorService::moveDialogDown(const QString& dialogId)
{
    moveDialog(dialogId, 1);
}

void ConversationEditorService::moveDialog(const QString& dialogId, int offset)
{
    const std::optional<Dialog> dialog = m_deps.dialogs.getById(dialogId);
    if (!dialog)
        return;
    std::vector<Dialog> dialogs = m_deps.dialogs.listDialogsForConversation(dialog->conversationId);
    const auto it = std::find_if(dialogs.begin(), dialogs.end(),
                                 [&](const Dialog& each) { return each.id == dialogId; });
    if (it == dialogs.end())
        return;
    const qsizetype position = it - dialogs.begin();
    const qsizetype target = position + offset;
    if (target < 0 || target >= static_cast<qsizetype>(dialogs.size()))
        return;
    Dialog moved = std::move(dialogs[position]);
    dialogs.erase(dialogs.begin() + position);
    dialogs.insert(dialogs.begin() + target, std::move(moved));
    m_deps.database.transaction([&] {
        for (qsizetype i = 0; i < static_cast<qsizetype>(dialogs.size()); ++i) {
            if (dialogs[i].sortOrder == i + 1)
                continue;
            DialogsCompanion changes;
            changes.sortOrder = i + 1;
            m_deps.dialogs.updateById(dialogs[i].id, changes);
        }
    });
}

void ConversationEditorService::selectComposerTextRange(qsizetype start, qsizetype end)
{
    const qsizetype length = m_composer->text().size();
    TextEditingValue value = m_composer->value();
    value.selection =
        TextSelection{std::clamp<qsizetype>(start, 0, length),
                      std::clamp<qsizetype>(end, 0, length), TextAffinity::downstream, false};
    m_composer->setValue(value);
}

void ConversationEditorService::moveComposerCaretTo(qsizetype offset)
{
    m_composer->moveCaretTo(offset);
}

// --- task and project operations ---------------------------------------------------------------

QString ConversationEditorService::createConversationWithoutSelection(int priority)
{
    const QString projectId = m_deps.projects.projectIdOrDefault(m_projectFilterId);
    DependencySetting dependency = std::optional<QString>();
    if (projectId != defaultProjectRowId()) {
        if (const auto create = pendingCreateOf(SyncEntityType::project, projectId))
            dependency = std::optional<QString>(*create);
    }
    return m_deps.conversations.createConversation(projectId, priority, dependency);
}

void ConversationEditorService::createConversation(int priority)
{
    const QString id = createConversationWithoutSelection(priority);
    selectConversation(id, std::nullopt, true);
}

void ConversationEditorService::renameConversation(const QString& conversationId,
                                                   const QString& title)
{
    runWithConversationSync([&] { m_deps.conversations.renameConversation(conversationId, title); },
                            conversationId);
}

void ConversationEditorService::renameSelectedConversation(const QString& title)
{
    if (m_selectedConversationId)
        renameConversation(*m_selectedConversationId, title);
}

void ConversationEditorService::setConversationTaskNotes(const QString& conversationId,
                                                         const QString& notes)
{
    m_deps.conversations.setTaskNotes(conversationId, notes);
}

void ConversationEditorService::setConversationPriority(const QString& conversationId, int priority)
{
    m_deps.conversations.setPriority(conversationId, priority);
}

void ConversationEditorService::togglePinnedForConversation(const QString& conversationId)
{
    m_deps.conversations.togglePinnedForConversation(conversationId);
}

void ConversationEditorService::togglePinned(const QString& conversationId)
{
    m_deps.conversations.setPinned(conversationId);
}

void ConversationEditorService::moveConversationToProject(const QString& conversationId,
                                                          const QString& projectId,
                                                          bool preserveActiveSelection)
{
    const std::optional<Conversation> task = m_deps.conversations.getById(conversationId);
    if (!task || task->projectId == projectId)
        return;
    const bool wasSelected = m_selectedConversationId == conversationId;
    DependencySetting dependency = std::optional<QString>();
    if (projectId != defaultProjectRowId()) {
        if (const auto create = pendingCreateOf(SyncEntityType::project, projectId))
            dependency = std::optional<QString>(*create);
    }
    m_deps.conversations.moveToProject(conversationId, projectId, dependency);
    if (wasSelected && !preserveActiveSelection)
        resetSelectedConversationView();
}

void ConversationEditorService::setConversationStatus(const QString& conversationId,
                                                      const QString& status)
{
    if (!DialogStatus::isKnown(status))
        return;
    const std::optional<Conversation> task = m_deps.conversations.getById(conversationId);
    if (!task)
        return;
    const qint64 now = m_deps.clock.nowMs();
    std::optional<QString> previous;
    if (status != task->status &&
        (status == DialogStatus::open || status == DialogStatus::executing))
        previous = task->status;
    runWithConversationSync([&] { m_statusSync.setDirectStatus(conversationId, status, now); },
                            conversationId,
                            {.moveConversationToTopOnStatusTransitionFrom = previous});
}

bool ConversationEditorService::canHardDeleteEntityImmediately(SyncEntityType type,
                                                               const QString& id) const
{
    const std::optional<EntitySyncMeta> meta = m_syncMeta.getByEntity(type, id);
    if (meta && meta->lastKnownServerRowVersion)
        return false;
    const std::vector<PendingMutation> entries = m_outbox.listForEntity(type, id);
    if (!meta && entries.empty())
        return true;
    if (!entries.empty() && std::all_of(entries.begin(), entries.end(), [](const auto& entry) {
            return entry.status == PendingMutationStatus::failed &&
                   entry.lastErrorCode == LocalSyncMutationRecorder::missingBaseRowVersionCode &&
                   entry.operation != PendingMutationOperation::create;
        }))
        return true;
    return entries.size() == 1 && entries[0].operation == PendingMutationOperation::create &&
           entries[0].attemptCount == 0 &&
           (entries[0].status == PendingMutationStatus::queued ||
            entries[0].status == PendingMutationStatus::blocked);
}

bool ConversationEditorService::canHardDeleteConversation(const QString& conversationId) const
{
    if (!canHardDeleteEntityImmediately(SyncEntityType::conversation, conversationId))
        return false;
    const std::vector<Dialog> dialogs = m_deps.dialogs.listDialogsForConversation(conversationId);
    return std::all_of(dialogs.begin(), dialogs.end(), [&](const Dialog& dialog) {
        return canHardDeleteEntityImmediately(SyncEntityType::dialog, dialog.id);
    });
}

RecordedMutation ConversationEditorService::recordDelete(SyncEntityType type, const QString& id,
                                                         qint64 deletedAt)
{
    Json fields = Json::object();
    fields["deletedAt"] = deletedAt;
    MutationRecordOptions options;
    options.pendingDelete = true;
    return m_recorder.recordMutation(type, id, PendingMutationOperation::deleteEntity, fields,
                                     options);
}

QSet<SyncEntityReference>
ConversationEditorService::recordDeletesOfServerKnownTasks(const QStringList& conversationIds,
                                                           qint64 deletedAt)
{
    const auto serverKnows = [this](SyncEntityType type, const QString& id) {
        const auto meta = m_syncMeta.getByEntity(type, id);
        return meta && meta->lastKnownServerRowVersion;
    };
    QSet<SyncEntityReference> recorded;
    const auto record = [&](SyncEntityType type, const QString& id) {
        recordDelete(type, id, deletedAt);
        recorded.insert({type, id});
    };
    for (const QString& conversationId : conversationIds) {
        // The server deletes a task's prompts with it.
        if (serverKnows(SyncEntityType::conversation, conversationId)) {
            record(SyncEntityType::conversation, conversationId);
            continue;
        }
        for (const Dialog& dialog : m_deps.dialogs.listDialogsForConversation(conversationId)) {
            if (serverKnows(SyncEntityType::dialog, dialog.id))
                record(SyncEntityType::dialog, dialog.id);
        }
    }
    return recorded;
}

bool ConversationEditorService::recordDeleteOrPurgeInCurrentTransaction(SyncEntityType type,
                                                                        const QString& id)
{
    if (!recordDelete(type, id, m_deps.clock.nowMs()).requiresHardDelete())
        return false;
    // Nothing will ever delete it remotely: it goes now, with everything below it.
    switch (type) {
    case SyncEntityType::project:
        m_deps.deletePurge.purgeConfirmedProjectSubtreeInCurrentTransaction(id);
        break;
    case SyncEntityType::conversation:
        m_deps.deletePurge.purgeConfirmedConversationSubtreeInCurrentTransaction(id);
        break;
    case SyncEntityType::dialog:
        m_deps.deletePurge.purgeConfirmedDialogInCurrentTransaction(id);
        break;
    default:
        break;
    }
    return true;
}

void ConversationEditorService::dropHistoriesOf(const QStringList& dialogIds)
{
    for (const QString& id : dialogIds)
        m_editHistories.erase(id);
}

void ConversationEditorService::deleteConversation(const QString& conversationId)
{
    if (!m_deps.conversations.getById(conversationId))
        return;
    QStringList dialogIds;
    for (const Dialog& dialog : m_deps.dialogs.listDialogsForConversation(conversationId))
        dialogIds.append(dialog.id);
    const bool wasSelected = m_selectedConversationId == conversationId;
    const bool removable = canHardDeleteConversation(conversationId);
    if (wasSelected)
        discardPendingEditorState(true, true);
    if (removable) {
        m_deps.deletePurge.purgeConfirmedConversationSubtree(conversationId);
    } else {
        const bool purged = m_deps.database.transaction([&] {
            return recordDeleteOrPurgeInCurrentTransaction(SyncEntityType::conversation,
                                                           conversationId);
        });
        if (purged)
            m_deps.deletePurge.cleanupAttachmentFiles();
    }
    dropHistoriesOf(dialogIds);
    if (wasSelected) {
        if (!selectLatestConversation(m_projectFilterId))
            emit changed();
    } else if (m_requestedDialogId && dialogIds.contains(*m_requestedDialogId)) {
        m_requestedDialogId.reset();
        emit changed();
    }
}

void ConversationEditorService::deleteDialog(const QString& dialogId)
{
    const std::optional<Dialog> dialog = m_deps.dialogs.getById(dialogId);
    if (!dialog)
        return;
    const bool active = m_editorContext && m_editorContext->dialogId == dialogId;
    const bool removable = canHardDeleteEntityImmediately(SyncEntityType::dialog, dialogId);
    if (active)
        discardPendingEditorState(false, true);
    if (removable) {
        m_deps.deletePurge.purgeConfirmedDialog(dialogId);
        m_statusSync.syncFromDialogs(dialog->conversationId);
    } else {
        bool purged = false;
        runWithConversationSync(
            [&] {
                purged = recordDeleteOrPurgeInCurrentTransaction(SyncEntityType::dialog, dialogId);
            },
            dialog->conversationId, {.syncStatusFromDialogs = true});
        m_summarySync.syncForConversation(dialog->conversationId);
        if (purged)
            m_deps.deletePurge.cleanupAttachmentFiles();
        refreshIndexNow(dialogId);
    }
    dropHistoriesOf({dialogId});
    if (active) {
        selectConversation(dialog->conversationId);
    } else if (m_requestedDialogId == dialogId) {
        m_requestedDialogId.reset();
        emit changed();
    }
}

std::optional<ProjectDeletionResult>
ConversationEditorService::deleteProject(const QString& projectId)
{
    const std::optional<Project> project = m_deps.projects.getById(projectId);
    if (!project || project->isDefaultNoProject)
        return std::nullopt;
    const QStringList taskIds = m_deps.conversations.listConversationIdsForProject(projectId);
    bool removable = canHardDeleteEntityImmediately(SyncEntityType::project, projectId);
    for (const QString& taskId : taskIds) {
        if (!removable)
            break;
        if (m_deps.conversations.getById(taskId))
            removable = canHardDeleteConversation(taskId);
    }
    bool cleared = false;
    if (m_selectedConversationId && taskIds.contains(*m_selectedConversationId)) {
        flushPendingEditorStateBeforeNavigation();
        discardPendingEditorState(true, true);
        cleared = true;
    }
    if (removable) {
        m_deps.deletePurge.purgeConfirmedProjectSubtree(projectId);
    } else {
        const bool purged = m_deps.database.transaction([&] {
            const qint64 now = m_deps.clock.nowMs();
            m_deps.projects.markProjectPendingDeleteInCurrentTransaction(projectId, now);
            // The recorder drops the delete of a project the server never saw; nothing would
            // ever remove it then, so it goes now. Tasks the server knows may have been moved
            // into it: their deletes still go to the server, which would keep them otherwise.
            const auto meta = m_syncMeta.getByEntity(SyncEntityType::project, projectId);
            if (meta && meta->pendingDelete)
                return false;
            const QSet<SyncEntityReference> awaitingServer =
                recordDeletesOfServerKnownTasks(taskIds, now);
            m_deps.deletePurge.purgeConfirmedProjectSubtreeInCurrentTransaction(projectId,
                                                                                awaitingServer);
            return true;
        });
        if (purged)
            m_deps.deletePurge.cleanupAttachmentFiles();
    }
    if (cleared)
        emit changed();
    return ProjectDeletionResult{*project};
}

std::optional<ProjectRenameResult>
ConversationEditorService::renameProject(const QString& projectId, const QString& name)
{
    const std::optional<Project> project = m_deps.projects.getById(projectId);
    if (!project || project->isDefaultNoProject)
        return std::nullopt;
    const QString newName = TextNormalizer::normalizeComparableText(name);
    if (newName.isEmpty() || newName == project->name)
        return std::nullopt;
    m_deps.projects.renameProject(projectId, newName);
    return ProjectRenameResult{project->name, newName};
}

} // namespace vellora
