#include "fuzz_entries.h"
#include "fuzz_input.h"

#include "application/services/local_new_install_reset_service.h"
#include "application/services/sync_conflict_service.h"
#include "application/services/sync_push_request.h"
#include "application/services/update_notification_store.h"
#include "core/logging/app_logger.h"
#include "core/status_color_palette.h"
#include "core/utils/json_payload.h"
#include "domain/models/restore_reset_marker.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/preferences/local_legal_acceptance_store.h"
#include "infrastructure/preferences/persistent_auth_session_store.h"
#include "infrastructure/preferences/workspace_view_preferences_store.h"
#include "infrastructure/repositories/mutation_decision.h"
#include "infrastructure/storage/app_storage_exception.h"
#include "infrastructure/storage/app_storage_layout.h"
#include "infrastructure/storage/backup_import_swap.h"
#include "infrastructure/storage/durable_file.h"
#include "infrastructure/storage/restore_reset_marker_store.h"
#include "infrastructure/windowing/window_placement_store.h"
#include "presentation/kanban/conversation_kanban_view_preferences_store.h"
#include "presentation/notepad/notepad_mode_preferences_store.h"
#include "support/future_wait.h"
#include "support/in_memory_secure_value_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace vellora::fuzz {

namespace {

// What a store reads back, written again and read once more, is what it read: nothing the
// lenient readers accept may change on its way through the writer.
template<typename Store, typename Value>
void requireStable(Store& store, const Value& first, const char* what)
{
    store.write(first);
    require(store.read() == first, what);
}

void viewState(const QString& text)
{
    InMemoryPreferenceStore preferences;
    SharedPreferencesWorkspaceViewPreferencesStore store(preferences, QString());
    preferences.setString(store.storageKey(), text);
    requireStable(store, store.read(), "the workspace view state changed on a round trip");
}

void kanbanViewState(const QString& text)
{
    InMemoryPreferenceStore preferences;
    SharedPreferencesConversationKanbanViewPreferencesStore store(preferences);
    preferences.setString(SharedPreferencesConversationKanbanViewPreferencesStore::storageKey,
                          text);
    requireStable(store, store.read(), "the kanban view state changed on a round trip");
}

void statusColors(const QString& text)
{
    const StatusColorPalette palette = StatusColorPalette::fromJson(text);
    require(StatusColorPalette::fromJson(palette.toJson()) == palette,
            "the status colours changed on a round trip");
}

void windowPlacement(const QString& text)
{
    InMemoryPreferenceStore preferences;
    SharedPreferencesWindowPlacementStore store(preferences);
    for (const AppPresentationMode mode :
         {AppPresentationMode::defaultWorkspace, AppPresentationMode::notepad}) {
        preferences.setString(SharedPreferencesWindowPlacementStore::key(mode), text);
        if (const std::optional<WindowPlacement> placement = store.read(mode)) {
            store.write(mode, *placement);
            require(store.read(mode) == placement, "the window placement changed on a round trip");
        }
    }
}

PendingMutation outboxEntry(const QString& changedFields, int number)
{
    // Any number names one of the outbox's kinds: the entity types come from the database by
    // name and can never be out of range.
    const unsigned kind = static_cast<unsigned>(number);
    PendingMutation entry;
    entry.clientMutationId = u"mutation-1"_s;
    entry.entityType = static_cast<SyncEntityType>(kind % 7);
    entry.entityId = u"entity-1"_s;
    entry.operation =
        kind / 7 % 2 == 0 ? PendingMutationOperation::create : PendingMutationOperation::update;
    entry.changedFieldsJson = changedFields;
    entry.localEnqueueSeq = 1;
    entry.status = PendingMutationStatus::queued;
    return entry;
}

// An outbox entry's changed fields, read when the entry is pushed and when a later change of the
// entity is merged into it. Unreadable fields fail that one entry and leave its text as stored.
void outboxFields(const QString& text, int kind)
{
    const PendingMutation entry = outboxEntry(text, kind);
    try {
        const SyncPushMutationRequest request =
            syncPushRequestFor(entry, u"account-1"_s, u"device-1"_s);
        (void)encodeJson(syncPushRequestJson(u"generation-1"_s, {request}));
    } catch (const JsonFormatException&) {
    }

    nlohmann::ordered_json change = nlohmann::ordered_json::object();
    change["title"] = jsonString(u"renamed"_s);
    const std::vector<PendingMutation> entries{entry};
    const MutationDecision decision =
        decideMutation(MutationDecisionInput{.operation = PendingMutationOperation::update,
                                             .entries = entries,
                                             .newMutationId = u"mutation-2"_s},
                       change);
    // What the decision stores must read back as one object.
    if (const auto* enqueue = std::get_if<EnqueueEntry>(&decision.outboxWrite))
        (void)decodeJsonObject(enqueue->changedFieldsJson, u"enqueued"_s);
    if (const auto* rewrite = std::get_if<RewriteEntry>(&decision.outboxWrite))
        (void)decodeJsonObject(rewrite->changedFieldsJson, u"rewritten"_s);
}

void conflictSnapshot(const QString& text)
{
    ConflictStagingEntry record;
    record.localSnapshotJson = text;
    (void)SyncConflictService::isAutoForkFallbackRepair(record);
}

void legalAcceptance(const QString& text)
{
    InMemoryPreferenceStore preferences;
    preferences.setString(SharedPreferencesLocalLegalAcceptanceStore::preferenceKey, text);
    const SharedPreferencesLocalLegalAcceptanceStore store(preferences);
    if (const std::optional<LocalLegalAcceptanceRecord> record = store.read()) {
        require(SharedPreferencesLocalLegalAcceptanceStore::decode(
                    SharedPreferencesLocalLegalAcceptanceStore::encode(*record))
                    .has_value(),
                "a legal acceptance record does not read back");
    }
    require(preferences.string(SharedPreferencesLocalLegalAcceptanceStore::preferenceKey) == text,
            "reading the legal acceptance record changed it");
}

void updateReminder(const QString& text)
{
    InMemoryPreferenceStore preferences;
    SharedPreferencesUpdateNotificationStore store(u"fuzz"_s, preferences);
    preferences.setString(store.key(), text);
    (void)store.read();
}

// The marker the fuzzed bytes sit beside, as a crash while writing its twin would leave it.
RestoreResetMarker intactMarker()
{
    RestoreResetMarker marker;
    marker.restoreResetRequired = true;
    marker.clientRestoreId = u"restore-1"_s;
    marker.phase = RestoreResetMarker::importStarted;
    return marker;
}

// The restore-reset marker: on its own, and as the ".tmp" twin beside an intact marker, which a
// twin that does not read must leave in place.
void restoreMarker(const QByteArray& bytes)
{
    try {
        (void)RestoreResetMarker::decode(bytes);
    } catch (const RestoreResetMarkerFormatException&) {
    }

    static const QTemporaryDir folder;
    const QString root = folder.filePath(u"library"_s);
    LocalRestoreResetMarkerStore store{AppStorageLayout(root)};
    const RestoreResetMarker intact = intactMarker();
    store.write(intact);
    durable_file::writeReplacing(store.temporaryPath(), bytes);
    std::optional<RestoreResetMarker> read;
    bool twinRead = true;
    try {
        (void)RestoreResetMarker::decode(bytes);
    } catch (const RestoreResetMarkerFormatException&) {
        twinRead = false;
    }
    read = store.read();
    require(read.has_value(), "the marker was lost to a broken twin");
    if (!twinRead)
        require(read->encode() == intact.encode(), "a broken twin replaced the marker");
    store.clear();
}

// The saved session's metadata beside a refresh token in secure storage. Unreadable metadata
// fails the read with a format error (the session manager then clears the session); what reads
// must be written back unchanged.
void session(const QString& text)
{
    test::InMemorySecureValueStore secure;
    InMemoryPreferenceStore preferences;
    PersistentAuthSessionStore store(secure, preferences);
    secure.values.insert(store.refreshTokenKey(), u"refresh-1"_s);
    preferences.setString(store.metadataKey(), text);
    std::optional<AuthStoredSession> stored;
    try {
        stored = test::awaitResult(store.read());
    } catch (const ReplyFormatException&) {
        require(preferences.string(store.metadataKey()) == text,
                "an unreadable session changed its metadata");
        return;
    }
    require(stored && stored->refreshToken == u"refresh-1"_s,
            "a session read without its refresh token");
    test::waitForFinished(store.write(*stored));
    require(test::awaitResult(store.read()) == stored, "the session changed on a round trip");
}

void notepadTabs(const QString& text)
{
    InMemoryPreferenceStore preferences;
    const QString key =
        SharedPreferencesNotepadModePreferencesStore::openTabsStorageKeyForNamespace({});
    SharedPreferencesNotepadModePreferencesStore store(preferences, key);
    preferences.setString(key, text);
    if (const std::optional<NotepadOpenTabsPreferences> tabs = store.readOpenTabs()) {
        store.writeOpenTabs(*tabs);
        require(store.readOpenTabs() == tabs, "the notepad tabs changed on a round trip");
    }
}

void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
            "a fixture file could not be written", path);
}

// A backup import stopped during its swap: the old root waits in the working folder, the
// imported one holds its sentinel, the journal names the import. With `rootReplaced` the imported
// library has taken the root's place, else it still waits in `extracted` and the root is gone.
// The fuzzed bytes replace the journal or the sentinel. Recovery at the next start finishes the
// import (root imported, marker advanced) or undoes it (marker cleared), and never loses the old
// library: it is at the root or still in the working folder.
void interruptedImport(const QByteArray& bytes, bool fuzzJournal, bool rootReplaced)
{
    const QTemporaryDir folder;
    const QString root = folder.filePath(u"library"_s);
    const QString working = folder.filePath(backup_import::workingFolderPrefix + u"1"_s);
    const QString imported =
        rootReplaced ? root : QDir(backup_import::extractedPath(working)).filePath(u"library"_s);
    const QByteArray id = R"({"clientRestoreId":"restore-1"})";
    put(QDir(backup_import::currentPath(working)).filePath(u"old"_s), "old");
    put(QDir(backup_import::currentPath(working)).filePath(u"preferences.ini"_s), "kept");
    put(QDir(imported).filePath(u"imported"_s), "imported");
    put(QDir(working).filePath(backup_import::journalName), fuzzJournal ? bytes : id);
    put(QDir(imported).filePath(backup_import::sentinelName), fuzzJournal ? id : bytes);
    LocalRestoreResetMarkerStore markers{AppStorageLayout(root)};
    markers.write(intactMarker());

    AppLogger logger{[] { return std::shared_ptr<AppLogSink>(); },
                     [](const QString&) {
                     }};
    try {
        backup_import::recoverInterruptedImport(root, logger);
    } catch (const FileSystemError& error) {
        fail("the import recovery failed", error.message());
    }
    const QDir library(root);
    const bool finished = library.exists(u"imported"_s) && !library.exists(u"old"_s);
    const bool undone = library.exists(u"old"_s) && !library.exists(u"imported"_s);
    const std::optional<RestoreResetMarker> marker = markers.read();
    require(!(finished && undone), "the root holds both libraries");
    require(finished
                ? marker && marker->phase == RestoreResetMarker::localReplacedBackendResetRequired
                : !marker,
            "the marker does not match the library at the root");
    if (!finished) {
        require(undone ||
                    QFile::exists(QDir(backup_import::currentPath(working)).filePath(u"old"_s)),
                "the old library was lost");
    }
    if (rootReplaced) {
        require(finished || undone, "the root is neither the imported nor the old library");
        if (fuzzJournal)
            require(finished, "a damaged journal undid an import whose sentinel was intact");
    }
    if (QFileInfo(root).isDir()) {
        require(!library.exists(backup_import::sentinelName), "the sentinel was left in the root");
        require(!QFileInfo::exists(working), "the working folder was left beside the root");
    }
}

// The storage selection file, read before a reset to a new install decides which folders it
// cleans. "$ROOT" in the bytes stands for a scratch folder holding `library` (a library
// folder), `empty` (none) and `linked` (a link to `library`). Whatever the file says, only a
// real folder holding a library file, neither a link nor a file-system root nor the home
// folder, may come out.
void storageSelection(const QByteArray& bytes)
{
    static const QTemporaryDir scratch;
    static const bool prepared = [] {
        put(scratch.filePath(u"library/data.sqlite"_s), "");
        QDir().mkpath(scratch.filePath(u"empty"_s));
        return QFile::link(scratch.filePath(u"library"_s), scratch.filePath(u"linked"_s));
    }();
    require(prepared, "the selection fixture could not be made");
    const QString support = scratch.filePath(u"support"_s);
    QByteArray file = bytes;
    file.replace("$ROOT", QFile::encodeName(scratch.path()));
    put(QDir(support).filePath(LocalNewInstallResetService::storageSelectionFileName), file);

    const QString selected = LocalNewInstallResetService::cleanableSelectedRoot(support);
    if (selected.isEmpty())
        return;
    const QFileInfo info(selected);
    require(QDir::isAbsolutePath(selected) && info.isDir() && !info.isSymLink(),
            "the selection is not a folder of its own", selected);
    const QString canonical = info.canonicalFilePath();
    require(canonical != QDir::rootPath() && canonical != QDir::home().canonicalPath(),
            "the selection is a root or the home folder", selected);
    require(QDir(selected).exists(u"data.sqlite"_s) || QDir(selected).exists(u"vellora.sqlite"_s) ||
                QDir(selected).exists(u"vellora.storage.json"_s),
            "the selection holds no library file", selected);
}

} // namespace

void storedJson(QByteArrayView bytes)
{
    const FuzzInput input = FuzzInput::split(bytes);
    const QString text = textOf(input.payload);
    if (input.reader == "view-state")
        viewState(text);
    else if (input.reader == "kanban")
        kanbanViewState(text);
    else if (input.reader == "status-colors")
        statusColors(text);
    else if (input.reader == "window-placement")
        windowPlacement(text);
    else if (input.reader == "outbox-fields")
        outboxFields(text, input.number);
    else if (input.reader == "conflict-snapshot")
        conflictSnapshot(text);
    else if (input.reader == "legal-acceptance")
        legalAcceptance(text);
    else if (input.reader == "update-reminder")
        updateReminder(text);
    else if (input.reader == "restore-marker")
        restoreMarker(input.payload);
    else if (input.reader == "session")
        session(text);
    else if (input.reader == "notepad-tabs")
        notepadTabs(text);
    else if (input.reader == "import-journal")
        interruptedImport(input.payload, true, input.number % 2 == 0);
    else if (input.reader == "import-sentinel")
        interruptedImport(input.payload, false, input.number % 2 == 0);
    else if (input.reader == "storage-selection")
        storageSelection(input.payload);
}

} // namespace vellora::fuzz
