/*
 * Stores the composer's text in the active dialog row as the user types. `onComposerChanged`
 * records undo history, raises the session's revision, marks the context unsaved and restarts the
 * timer. The timer's `runAutosave` calls `flush`, which repeats `persistComposerState` while more
 * flushes are requested. A pass creates the row, updates its draft text, or removes a row emptied
 * of text, attachments and tags. Shared state lives in the `EditorSession`. Undo and redo feed
 * values back through the same listener, stored drafts are compared so another device's text is
 * not taken as a local edit, and lifecycle changes flush everything pending.
 */
#include "application/services/conversation_editing/composer_autosave.h"

#include "application/services/conversation_editing/editor_dependencies.h"

#include "application/services/composer_text_controller.h"
#include "application/services/conversation_editing/conversation_sync_runner.h"
#include "application/services/conversation_editing/editor_outbox.h"
#include "application/services/conversation_editing/editor_session.h"
#include "application/services/conversation_editing/save_follow_ups.h"
#include "application/services/dialog_edit_history.h"
#include "application/services/foreground_auto_sync_dispatcher.h"
#include "core/dialog_status.h"
#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
#include "core/utils/text_normalizer.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/local_library_operation_lock_repository.h"
#include "infrastructure/repositories/local_sync_mutation_recorder.h"
#include "infrastructure/storage/local_delete_purge_service.h"

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// Whether the views must hear of it: the unsaved flag counts too (the save indicator shows it).
bool visibleStateChanged(const std::optional<EditorContext>& before,
                         const std::optional<EditorContext>& after)
{
    // A missing context on either side counts as a change.
    return !after || !before || *before != *after;
}

} // namespace

ComposerAutosave::ComposerAutosave(const ConversationEditorDependencies& deps,
                                   EditorSession& session, SaveFollowUps& followUps,
                                   EditorOutbox& outbox, ConversationSyncRunner& syncRunner,
                                   QObject* parent)
    : QObject(parent)
    , m_deps(deps)
    , m_session(session)
    , m_followUps(followUps)
    , m_outbox(outbox)
    , m_syncRunner(syncRunner)
{
    connect(&m_session.composer(), &ComposerTextController::changed, this,
            &ComposerAutosave::onComposerChanged);
    // One timer for every change: each start pushes the save back, so it runs `autosaveDelayMs`
    // after the last change.
    m_autosaveTimer = m_deps.clock.createTimer(this, [this] { runAutosave(); });
}

ComposerAutosave::~ComposerAutosave() = default;

void ComposerAutosave::dispose()
{
    // After `dispose`, neither the timer nor composer changes reach this object.
    m_autosaveTimer->stop();
    disconnect(&m_session.composer(), nullptr, this, nullptr);
}

bool ComposerAutosave::hasPendingSave() const
{
    // Pending while a pass runs, or while the context holds unsaved changes.
    return m_persistRunning || (m_session.context && m_session.context->hasUnsavedChanges);
}

ComposerSaveState ComposerAutosave::saveState() const
{
    // A failure shows even while a save is pending.
    if (m_saveFailed)
        return ComposerSaveState::failed;
    return hasPendingSave() ? ComposerSaveState::pending : ComposerSaveState::saved;
}

void ComposerAutosave::scheduleAutosave()
{
    m_autosaveTimer->start(autosaveDelayMs);
}

void ComposerAutosave::cancelAutosave()
{
    m_autosaveTimer->stop();
}

// --- the change road -----------------------------------------------------------------------

void ComposerAutosave::onComposerChanged()
{
    EditorSession& session = m_session;
    // Silent writes by the session, and changes with no editor context, are not user edits.
    if (session.disposed || session.isWritingComposerSilently() || !session.context)
        return;
    DialogEditHistory* history = session.activeHistory();
    const TextEditingValue& value = session.composer().value();
    // Without a history, every notification counts as a change.
    const bool isChange = !history || history->hasTextOrComposingChange(value);
    if (history) {
        // A value applied by undo or redo updates the history's state instead of adding a new
        // step.
        if (m_applyingHistory) {
            history->syncFromAppliedHistory(value);
        } else if (!isChange) {
            // A selection-only change needs no save.
            history->syncSelection(value);
            return;
        } else {
            // The forced boundary is consumed by this one edit.
            history->recordEdit(value, std::exchange(m_forceUndoBoundary, false),
                                m_deps.clock.nowMs());
        }
    }
    // The revision rises only when the text itself differs, and any pending index refresh for the
    // old text is dropped.
    if (value.text != session.lastComposerText) {
        session.lastComposerText = value.text;
        ++session.composerRevision;
        m_followUps.cancelIndexRefreshOf(session.context->dialogId);
    }
    const bool turnsUnsaved = !session.context->hasUnsavedChanges;
    if (turnsUnsaved)
        session.context = session.context->copyWith({.hasUnsavedChanges = true});
    scheduleAutosave();
    // Once per run of typing, not per keystroke: the save indicator turns to pending.
    if (turnsUnsaved)
        session.notifyChanged();
}

void ComposerAutosave::runAutosave()
{
    try {
        // `flush` may throw; both handlers leave the context unsaved.
        flush();
    } catch (const LocalLibraryWriteBlockedException& error) {
        // The lock is held only while this library is uploaded as the cloud's, a matter of
        // seconds: the text typed meanwhile is stored once it goes, without waiting for a key
        // the user may never press.
        m_deps.logger.warning(u"conversation editor autosave failed"_s, LogCategory::storage, {},
                              LogValue(error));
        // A locked library retries on its own after `lockedRetryDelayMs`.
        if (!m_session.disposed)
            m_autosaveTimer->start(lockedRetryDelayMs);
    } catch (const std::exception& error) {
        // The text stays in the composer, marked unsaved; the next change, navigation or
        // lifecycle flush tries again.
        m_deps.logger.warning(u"conversation editor autosave failed"_s, LogCategory::storage, {},
                              LogValue(error));
    }
}

void ComposerAutosave::flush(const EditorFlushOptions& options)
{
    if (m_session.disposed)
        return;
    m_autosaveTimer->stop();
    // Set before the check below, so a flush asked for during a running pass, for example from a
    // signal handler, makes that pass's loop run once more.
    m_flushRequested = true;
    // Reentrant call: the running loop sees `m_flushRequested` and repeats.
    if (m_persistRunning)
        return;
    bool visibleChange = false;
    do {
        m_flushRequested = false;
        m_persistRunning = true;
        try {
            // Visible changes accumulate over the passes, so one notification covers them all.
            visibleChange = persistComposerState(options) || visibleChange;
        } catch (...) {
            m_persistRunning = false;
            // On failure, views hear of it only when the failure is new or an earlier pass changed
            // something; the exception then goes to the caller.
            const bool newlyFailed = !std::exchange(m_saveFailed, true);
            if ((visibleChange || newlyFailed) && !m_session.disposed)
                m_session.notifyChanged();
            throw;
        }
        m_persistRunning = false;
    } while (m_flushRequested && !m_session.disposed);
    // The first success after a failure clears the flag and notifies.
    const bool recovered = std::exchange(m_saveFailed, false);
    if ((visibleChange || recovered) && !m_session.disposed)
        m_session.notifyChanged();
}

// --- the persist pass -----------------------------------------------------------------------

bool ComposerAutosave::persistComposerState(const EditorFlushOptions& options)
{
    EditorSession& session = m_session;
    if (!session.context)
        return false;
    // A copy, because the pass itself may replace `session.context`.
    const EditorContext context = *session.context;
    const QString text = session.composer().text();
    const bool meaningful = TextNormalizer::hasMeaningfulText(text);
    const int attachments = session.attachmentCount;
    // Read once at the start. Typing during the pass raises `composerRevision`, so `savedRevision`
    // lags and the next save writes again.
    const qint64 revision = session.composerRevision;
    // A navigation run from inside this pass (a view answering a signal) must not receive this
    // pass's end state.
    const auto stillCurrent = [&] {
        return session.isActive(context.dialogId);
    };

    std::optional<PersistedDialogState> stored;
    if (context.isPersisted) {
        // The cached row state is reused for the same dialog; otherwise the row is read once and
        // cached.
        if (session.persistedDialog && session.persistedDialog->dialogId == context.dialogId) {
            stored = session.persistedDialog;
        } else if (const auto row = m_deps.dialogs.getById(context.dialogId)) {
            session.persistedDialog = PersistedDialogState::of(*row);
            stored = session.persistedDialog;
        }
    }

    // A stored row whose revision is already saved needs no write; the pass only marks the context
    // saved.
    if (!(stored && revision == session.savedRevision)) {
        // There is nothing to keep: no meaningful text, no attachment, and no import under way for
        // this dialog.
        if (!meaningful && attachments == 0 && !session.isImportingAttachments(context.dialogId)) {
            // With no row, an empty composer is simply marked saved, without creating a row.
            if (!stored) {
                session.savedRevision = revision;
                session.markContextSaved(revision, false);
                return visibleStateChanged(context, session.context);
            }
            // Only a row that was never versioned and has no tags is removed; otherwise its empty
            // text is written like any other.
            if (stored->currentVersionNumber == 0 && session.tagNames.isEmpty())
                return removeEmptiedDialog(context, revision);
        }
        if (!stored) {
            const std::optional<qint64> bump =
                session.takeActivityBump(context.conversationId, m_deps.clock.nowMs());
            const std::optional<Dialog> row =
                ensureDialogExists({.force = attachments > 0 || !session.tagNames.isEmpty(),
                                    .bumpActivity = bump.has_value(),
                                    .activityTimestampOverride = bump,
                                    .syncActivityMutation = options.syncActivityMutation});
            // `ensureDialogExists` declined (no context, or no meaningful text and not forced), so
            // nothing changed.
            if (!row)
                return false;
            if (!options.suppressDialogSyncCheckpoint)
                m_followUps.scheduleCheckpoint(row->id);
        } else {
            const qint64 now = m_deps.clock.nowMs();
            std::optional<qint64> reopenedAt = stored->reopenedAt;
            // Editing an existing dialog away from its baseline text reopens it now; text that
            // still compares equal keeps the stored `reopenedAt`.
            if (context.mode == EditorMode::editExistingDialog &&
                !TextNormalizer::comparableTextEquals(text, session.baselineText))
                reopenedAt = now;
            const std::optional<qint64> bump =
                session.takeActivityBump(stored->conversationId, now);
            DialogsCompanion changes;
            changes.draftText = text;
            changes.updatedAt = now;
            if (stored->completedAt)
                changes.completedAt = stored->completedAt;
            if (reopenedAt)
                changes.reopenedAt = reopenedAt;
            // A save inside someone else's transaction is committed later, with their writes.
            const bool ownCommit = !m_deps.database.connection().inTransaction();
            // When already inside a transaction, this write commits with the caller's.
            const int written = m_deps.database.transaction([&] {
                m_deps.recorder.assertLocalMutationsAllowedInCurrentTransaction();
                // Run before the update, while the row still holds the previous text.
                trackRowBeforeOwnWrite(context.dialogId);
                const int rows = m_deps.dialogs.updateById(context.dialogId, changes);
                // No row was updated, so there is no preview or activity to sync.
                if (rows == 0)
                    return rows;
                m_syncRunner.summarySync().syncPreviewForAutosavedDialog(
                    stored->conversationId, bump, context.dialogId, text);
                if (bump && options.syncActivityMutation)
                    m_deps.conversations.recordActivitySyncMutation(stored->conversationId, *bump);
                return rows;
            });
            if (written == 0) {
                // The row went meanwhile (a remote delete applied by a sync): keep the text as a
                // new prompt rather than writing into nothing; the loop's next pass stores it.
                if (stillCurrent()) {
                    // The text moves to a fresh id only when this dialog is still the active one;
                    // `m_flushRequested` makes the loop insert it in its next pass.
                    moveActiveDraftToNewId();
                    m_flushRequested = true;
                }
                return true;
            }
            session.markTextStored(context.dialogId, text);
            // The known draft is rebuilt only for a write this pass committed itself, since a
            // commit stamp read inside an outer transaction does not belong to this write.
            m_knownDraft.reset();
            if (const std::optional<std::uint64_t> stamp =
                    m_deps.database.connection().lastCommitStamp();
                ownCommit && stamp)
                m_knownDraft = KnownDraft{context.dialogId, text, *stamp};
            // Keeps the cached row in step with what was just written.
            if (session.persistedDialog && session.persistedDialog->dialogId == context.dialogId)
                session.persistedDialog->reopenedAt = reopenedAt;
            if (!options.suppressDialogSyncCheckpoint)
                m_followUps.scheduleCheckpoint(context.dialogId);
            m_followUps.scheduleIndexRefresh(context.dialogId);
        }
        // If another dialog became active during the pass, it keeps its own revision and context
        // state.
        if (!stillCurrent())
            return false;
        session.savedRevision = revision;
    }
    if (!stillCurrent())
        return false;
    // `markContextSaved` is reached both after a write and when the revision was already stored.
    session.markContextSaved(revision, true);
    return visibleStateChanged(context, session.context);
}

bool ComposerAutosave::removeEmptiedDialog(const EditorContext& context, qint64 revision)
{
    EditorSession& session = m_session;
    // The cached row's conversation is preferred over the context's.
    const QString conversationId =
        session.persistedDialog ? session.persistedDialog->conversationId : context.conversationId;
    const std::optional<qint64> bump =
        session.takeActivityBump(conversationId, m_deps.clock.nowMs());
    // The server may know the prompt: removing only the row would leave it there, and a pending
    // create would be pushed for a row that no longer exists.
    const bool purged = removeDialogRow(context.dialogId, conversationId, bump);
    settleRemovedActiveDialog(purged, revision);
    return visibleStateChanged(context, session.context);
}

bool ComposerAutosave::removeDialogRow(const QString& dialogId, const QString& conversationId,
                                       std::optional<qint64> activityTimestamp)
{
    // The row is hard-deleted when the outbox allows it. Otherwise the outbox records a delete or
    // purge, and its result says whether the row is gone.
    const bool hardDelete = m_outbox.canHardDelete(SyncEntityType::dialog, dialogId);
    bool purged = hardDelete;
    m_syncRunner.run(
        [&] {
            m_deps.recorder.assertLocalMutationsAllowedInCurrentTransaction();
            if (hardDelete)
                m_deps.deletePurge.purgeConfirmedDialogInCurrentTransaction(dialogId);
            else
                purged = m_outbox.recordDeleteOrPurgeInCurrentTransaction(SyncEntityType::dialog,
                                                                          dialogId);
        },
        conversationId, {.activityTimestamp = activityTimestamp, .syncStatusFromDialogs = true});
    // The removed row's checkpoint is dropped and its index entry is updated at once.
    m_followUps.clearPendingCheckpoint(dialogId);
    m_followUps.refreshIndexNow(dialogId);
    return purged;
}

void ComposerAutosave::settleRemovedActiveDialog(bool purged, qint64 revision)
{
    EditorSession& session = m_session;
    // The cached row is gone, and this revision counts as saved without a row.
    session.persistedDialog.reset();
    session.savedRevision = revision;
    // A row that waits for the server's acknowledgement stays, hidden: typing again must store a
    // new prompt, not revive the deleted one.
    if (!purged)
        moveActiveDraftToNewId();
    session.markContextSaved(revision, false);
}

void ComposerAutosave::moveActiveDraftToNewId()
{
    EditorSession& session = m_session;
    if (!session.context)
        return;
    const QString oldId = session.context->dialogId;
    // New id, same conversation and mode, and marked unsaved, so the next save inserts it as a new
    // row.
    EditorContext next =
        EditorContext::forNewDialog(session.context->conversationId, m_deps.ids.newId());
    next.mode = session.context->mode;
    next.hasUnsavedChanges = true;
    // The undo history follows the text to the new id.
    session.moveHistory(oldId, next.dialogId);
    m_followUps.clearPendingCheckpoint(oldId);
    // A navigation request for the old id would reach the hidden row, so it is cleared.
    if (session.requestedDialogId == oldId)
        session.requestedDialogId.reset();
    session.persistedDialog.reset();
    session.context = next;
}

std::optional<Dialog> ComposerAutosave::ensureDialogExists(const EnsureDialogOptions& options)
{
    EditorSession& session = m_session;
    if (!session.context)
        return std::nullopt;
    const EditorContext context = *session.context;
    // If the row already exists, it is adopted and nothing is inserted.
    if (const auto existing = m_deps.dialogs.getById(context.dialogId)) {
        session.persistedDialog = PersistedDialogState::of(*existing);
        session.context = session.context->copyWith({.isPersisted = true});
        return existing;
    }
    const QString text = session.composer().text();
    // Empty text creates no row unless forced.
    if (!TextNormalizer::hasMeaningfulText(text) && !options.force)
        return std::nullopt;
    const qint64 revision = session.composerRevision;
    // One timestamp serves as both of the row's times and, when bumping, as the activity time.
    const qint64 at = options.activityTimestampOverride.value_or(m_deps.clock.nowMs());
    // In edit mode the new row is created as done; otherwise it is open.
    const QString status =
        context.mode == EditorMode::editExistingDialog ? DialogStatus::done : DialogStatus::open;
    m_syncRunner.run(
        [&] {
            m_deps.recorder.assertLocalMutationsAllowedInCurrentTransaction();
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
    m_followUps.refreshIndexNow(context.dialogId);
    session.markTextStored(context.dialogId, text);
    session.persistedDialog = PersistedDialogState{
        context.dialogId, context.conversationId, status, 0, std::nullopt, std::nullopt};
    // The context is marked saved only if this dialog is still the active one.
    if (session.isActive(context.dialogId)) {
        session.savedRevision = revision;
        session.markContextSaved(revision, true);
    }
    // Read back so the caller gets the row as stored.
    return m_deps.dialogs.getById(context.dialogId);
}

// --- changes from elsewhere ------------------------------------------------------------------

bool ComposerAutosave::hasUnsentEdits() const
{
    const EditorSession& session = m_session;
    if (!session.context)
        return false;
    const DialogEditHistory* history = session.activeHistory();
    // An edit counts as unsent while a save is pending, a checkpoint waits, or the history holds
    // text not yet stored.
    return hasPendingSave() || m_followUps.hasPendingCheckpoint(session.context->dialogId) ||
           (history && history->hasUnstoredText());
}

void ComposerAutosave::keepEditsOverStoredChange(const QString& storedText)
{
    EditorSession& session = m_session;
    if (!session.context)
        return;
    // The base version is taken once, from the version seen before the first divergence.
    if (!session.heldBaseRowVersion)
        session.heldBaseRowVersion = session.seenRowVersion;
    if (DialogEditHistory* history = session.activeHistory())
        history->markStored(storedText);
    // The row holds another text than the one known: that text is of no use any more (and a
    // buffer held for nothing).
    m_knownDraft.reset();
    // Written again like typing: the row holds the other text now.
    ++session.composerRevision;
    const bool turnsUnsaved = !session.context->hasUnsavedChanges;
    session.context = session.context->copyWith({.hasUnsavedChanges = true});
    scheduleAutosave();
    if (turnsUnsaved)
        session.notifyChanged();
}

std::optional<qint64> ComposerAutosave::baseRowVersionForRecording(const QString& dialogId)
{
    EditorSession& session = m_session;
    if (!session.isActive(dialogId))
        return std::nullopt;
    const DialogEditHistory* history = session.activeHistory();
    // The row is read only when it holds another text: a large prompt is not read back after
    // every save.
    if (history && storedDraftEquals(dialogId, history->storedText()) == false) {
        if (const std::optional<Dialog> row = m_deps.dialogs.getById(dialogId)) {
            // Recording now would hand the other device's text to the outbox as this one's
            // edit. No second checkpoint: this record is it.
            keepEditsOverStoredChange(row->draftText);
            flush({.suppressDialogSyncCheckpoint = true});
        }
    }
    return session.heldBaseRowVersion;
}

void ComposerAutosave::trackRowBeforeOwnWrite(const QString& dialogId)
{
    EditorSession& session = m_session;
    const DialogEditHistory* history = session.activeHistory();
    if (!history)
        return;
    const std::optional<bool> same = storedDraftEquals(dialogId, history->storedText());
    // Without an answer nothing is tracked.
    if (!same)
        return;
    // If the row still holds the history's stored text, the server's current version becomes the
    // seen version. If it differs, the seen version is held as the base, once.
    if (*same)
        session.seenRowVersion = serverRowVersionOf(dialogId);
    else if (!session.heldBaseRowVersion)
        session.heldBaseRowVersion = session.seenRowVersion;
}

void ComposerAutosave::rememberStoredDraft(const QString& dialogId, const QString& text,
                                           std::uint64_t stamp)
{
    m_knownDraft = KnownDraft{dialogId, text, stamp};
}

std::optional<bool> ComposerAutosave::storedDraftEquals(const QString& dialogId,
                                                        const QString& text) const
{
    // The stamp moves past the known one with any commit that may have written the row, so a
    // stamp at or below it says that the row still holds the known text, without reading
    // megabytes back.
    if (m_knownDraft && m_knownDraft->dialogId == dialogId &&
        m_knownDraft->text.isSharedWith(text)) {
        const std::optional<std::uint64_t> stamp = m_deps.dialogs.writeStampOf(dialogId);
        // Example: with a known stamp of 42, a row stamp of 42 answers true at once, while 43
        // falls through to comparing the text.
        if (stamp && *stamp <= m_knownDraft->stamp)
            return true;
    }
    return m_deps.dialogs.draftTextEquals(dialogId, text);
}

std::optional<qint64> ComposerAutosave::serverRowVersionOf(const QString& dialogId) const
{
    const std::optional<EntitySyncMeta> meta =
        m_deps.syncMeta.getByEntity(SyncEntityType::dialog, dialogId);
    return meta ? meta->lastKnownServerRowVersion : std::nullopt;
}

// --- undo and redo --------------------------------------------------------------------------

bool ComposerAutosave::canUndo() const
{
    const DialogEditHistory* history = m_session.activeHistory();
    return history && history->canUndo();
}

bool ComposerAutosave::canRedo() const
{
    const DialogEditHistory* history = m_session.activeHistory();
    return history && history->canRedo();
}

void ComposerAutosave::undo()
{
    if (DialogEditHistory* history = m_session.activeHistory())
        applyHistoryValue(history->undo());
}

void ComposerAutosave::redo()
{
    if (DialogEditHistory* history = m_session.activeHistory())
        applyHistoryValue(history->redo());
}

void ComposerAutosave::applyHistoryValue(const std::optional<TextEditingValue>& value)
{
    if (!value)
        return;
    // Written through the listener like typing, so the autosave follows an undo.
    m_applyingHistory = true;
    try {
        m_session.composer().setValue(*value);
    } catch (...) {
        m_applyingHistory = false;
        throw;
    }
    m_applyingHistory = false;
}

void ComposerAutosave::writeAsOwnUndoStep(const TextEditingValue& value)
{
    // Read by `onComposerChanged` during `setValue` and consumed there.
    m_forceUndoBoundary = true;
    m_session.composer().setValue(value);
    m_forceUndoBoundary = false;
}

// --- lifecycle ------------------------------------------------------------------------------

void ComposerAutosave::didChangeAppLifecycleState(AppLifecycleState state)
{
    const EditorSession& session = m_session;
    if (session.disposed)
        return;
    // Resuming only starts a sync; there is nothing to save.
    if (state == AppLifecycleState::resumed) {
        runLifecycleTask(u"foreground_auto_sync_resume"_s,
                         [this] { m_deps.autoSyncDispatcher.flushNowIfNeeded(); });
        return;
    }
    // Past a closing window the program may end before the worker's queue is run.
    const PendingIndexRefresh indexRefresh = state == AppLifecycleState::detached
                                                 ? PendingIndexRefresh::writtenHere
                                                 : PendingIndexRefresh::toWorker;
    runLifecycleTask(u"flush_editor_state_for_lifecycle_boundary"_s,
                     [this, &session, indexRefresh] {
                         saveEverythingPending(indexRefresh);
                         // The sync is skipped when saving disposed the session.
                         if (!session.disposed)
                             m_deps.autoSyncDispatcher.flushNowIfNeeded();
                     });
}

void ComposerAutosave::saveBeforeClosing()
{
    if (m_session.disposed)
        return;
    // No sync is started: the library may be closing because it may no longer sync.
    runLifecycleTask(u"flush_editor_state_before_closing"_s,
                     [this] { saveEverythingPending(PendingIndexRefresh::writtenHere); });
}

void ComposerAutosave::saveEverythingPending(PendingIndexRefresh indexRefresh)
{
    // The flush runs first, so the checkpoint and index see the saved text; each later step stops
    // if the flush disposed the session.
    flush();
    if (!m_session.disposed)
        m_followUps.runPendingCheckpoint();
    if (m_session.disposed)
        return;
    if (indexRefresh == PendingIndexRefresh::writtenHere)
        m_followUps.finishIndexRefreshes();
    else
        m_followUps.runPendingIndexRefresh();
}

void ComposerAutosave::runLifecycleTask(const QString& name, const std::function<void()>& task)
{
    const auto logFailure = [&](const LogValue& error) {
        m_deps.logger.warning(u"conversation editor lifecycle task failed"_s, LogCategory::sync,
                              {{u"task"_s, name}, {u"disposed"_s, m_session.disposed}}, error);
    };
    // Failures are logged, never thrown, so a lifecycle change is never interrupted.
    try {
        task();
    } catch (const std::exception& error) {
        logFailure(LogValue(error));
    } catch (...) {
        logFailure(LogValue::fromTextForm(u"unknown error"_s));
    }
}

} // namespace vellora

#include "moc_composer_autosave.cpp"
