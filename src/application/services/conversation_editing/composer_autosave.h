#pragma once

#include "core/app_lifecycle_state.h"
#include "core/utils/text_editing_value.h"
#include "domain/models/editor_context.h"
#include "domain/models/rows/dialog.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vellora {

struct ConversationEditorDependencies;
class AppLogger;
class Clock;
class ClockTimer;
class ConversationSyncRunner;
class DialogRepository;
class EditorOutbox;
class EditorSession;
class ForegroundAutoSyncDispatcher;
class IdGenerator;
class LocalDeletePurgeService;
class ConversationRepository;
class SaveFollowUps;
class AppDatabase;

// What the composer's save indicator shows: everything written, changes waiting for the
// autosave (or being written), or the last save failed and none has succeeded since.
enum class ComposerSaveState
{
    saved,
    pending,
    failed,
};

struct EditorFlushOptions
{
    bool suppressDialogSyncCheckpoint = false;
    bool syncActivityMutation = true;
};

// How the open prompt's row is made when it does not exist yet.
struct EnsureDialogOptions
{
    // Store it even without meaningful text (it has attachments or tags, or is asked for).
    bool force = false;
    bool bumpActivity = false;
    std::optional<qint64> activityTimestampOverride = std::nullopt;
    bool syncActivityMutation = true;
};

// The composer's way to the library: every change goes into the prompt's undo history, and
// 400 ms after the last one a persist pass creates the prompt row or writes its draft; flushes
// never overlap. Lifecycle boundaries save at once. Also undo, redo and the prompt row's
// creation and removal on behalf of the other parts.
//
// The session notifies when the open prompt turns unsaved, when a save settles it, and when a
// save fails or first succeeds again, so the indicator follows the real save, not a timer.
class ComposerAutosave : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 autosaveDelayMs = 400;
    // How soon a save refused while the library is locked for an upload is tried again.
    static constexpr qint64 lockedRetryDelayMs = 2'000;

    ComposerAutosave(const ConversationEditorDependencies& deps, EditorSession& session,
                     SaveFollowUps& followUps, EditorOutbox& outbox,
                     ConversationSyncRunner& syncRunner, QObject* parent = nullptr);
    ~ComposerAutosave() override;

    // Writes the composer's pending state now; while a flush runs, returns at once and the
    // running one makes another pass. A failure is remembered (and rethrown) until a flush
    // succeeds.
    void flush(const EditorFlushOptions& options = {});
    // A flush is running or the open prompt has unsaved changes.
    bool hasPendingSave() const;
    ComposerSaveState saveState() const;
    void scheduleAutosave();
    void cancelAutosave();

    std::optional<Dialog> ensureDialogExists(const EnsureDialogOptions& options);
    // Removes a stored prompt: purged when the server never saw it, else deleted through the
    // outbox (the row stays hidden until the server acknowledges). True when purged.
    bool removeDialogRow(const QString& dialogId, const QString& conversationId,
                         std::optional<qint64> activityTimestamp);
    // After the open prompt's row was removed: a new draft again, with a new id when the old
    // row waits for the server.
    void settleRemovedActiveDialog(bool purged, qint64 revision);

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();
    // Writes `value` into the composer as an undo step of its own, saved like typing.
    void writeAsOwnUndoStep(const TextEditingValue& value);

    // The open prompt holds edits not yet handed to the outbox: unsaved, being saved, saved
    // but not yet checkpointed.
    bool hasUnsentEdits() const;
    // A change from elsewhere left `storedText` in the open prompt's row under unsent edits: the
    // edits stay and are written over it, on the server row version they were typed on.
    void keepEditsOverStoredChange(const QString& storedText);
    // The server row version the open prompt's edits must be recorded on, when not the last
    // known one; a change from elsewhere not followed yet is met first.
    std::optional<qint64> baseRowVersionForRecording(const QString& dialogId);
    std::optional<qint64> serverRowVersionOf(const QString& dialogId) const;
    // The prompt's row held `text` as read after `stamp` was taken (DialogRepository::
    // writeStampBeforeRead): the first save needs no comparison while nobody wrote it since.
    void rememberStoredDraft(const QString& dialogId, const QString& text, std::uint64_t stamp);

    // Never throws: failures are logged.
    void didChangeAppLifecycleState(AppLifecycleState state);
    // Writes the composer's pending text, its checkpoint into the outbox and its index entry
    // now, before the editor goes; never throws (failures are logged).
    void saveBeforeClosing();
    void dispose();

private:
    void onComposerChanged();
    void runAutosave();
    bool persistComposerState(const EditorFlushOptions& options);
    bool removeEmptiedDialog(const EditorContext& context, qint64 revision);
    void moveActiveDraftToNewId();
    // Before a save writes the open prompt's row: a text there that the composer did not store
    // came from elsewhere, and the edits keep the version they were typed on.
    void trackRowBeforeOwnWrite(const QString& dialogId);
    // Whether the prompt's stored draft reads as `text` (none without the row); known without
    // reading the row while nothing wrote it since this editor stored or read that very text.
    std::optional<bool> storedDraftEquals(const QString& dialogId, const QString& text) const;
    void applyHistoryValue(const std::optional<TextEditingValue>& value);
    // Where the waiting full-text refresh is written: on the worker, or here before returning
    // (the editor is going, and the worker's queue may go with the library).
    enum class PendingIndexRefresh
    {
        toWorker,
        writtenHere
    };
    void saveEverythingPending(PendingIndexRefresh indexRefresh);
    void runLifecycleTask(const QString& name, const std::function<void()>& task);

    const ConversationEditorDependencies& m_deps;
    EditorSession& m_session;
    SaveFollowUps& m_followUps;
    EditorOutbox& m_outbox;
    ConversationSyncRunner& m_syncRunner;
    std::unique_ptr<ClockTimer> m_autosaveTimer;
    bool m_persistRunning = false;
    bool m_flushRequested = false;
    bool m_applyingHistory = false;
    bool m_forceUndoBoundary = false;
    bool m_saveFailed = false;

    // A draft the prompt's row is known to hold while its write stamp stays at or below `stamp`:
    // the one this editor's latest save committed (that commit's stamp), or the one read when
    // the prompt was opened (the stamp taken before the read).
    struct KnownDraft
    {
        QString dialogId;
        QString text;
        std::uint64_t stamp = 0;
    };
    std::optional<KnownDraft> m_knownDraft;
};

} // namespace vellora
