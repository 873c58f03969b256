/*
 * Decides what the editor's changes put in the sync outbox, and when a row may be dropped locally
 * without telling the server. A prompt change is first compared with what the live outbox entries
 * for that prompt already carry, so only field values not yet queued become an update. A prompt
 * that neither the server nor the outbox knows gets a create instead, which waits on its task's
 * pending create. Deletes go through the recorder; when it asks for a hard delete, the row and its
 * subtree are purged inside the caller's transaction. All state lives in the repositories.
 */
#include "application/services/conversation_editing/editor_outbox.h"

#include "core/utils/clock.h"
#include "core/utils/json_payload.h"
#include "infrastructure/database/app_database_schema.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "infrastructure/repositories/dialog_sync_fields.h"
#include "infrastructure/repositories/dialog_version_repository.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/pending_mutation_repository.h"
#include "infrastructure/storage/local_delete_purge_service.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vellora {

namespace {

using Json = nlohmann::ordered_json;

// The four statuses of an entry still waiting to be sent or in flight; failed entries and any
// other status do not count.
bool isPendingOutboxStatus(PendingMutationStatus status)
{
    return status == PendingMutationStatus::queued || status == PendingMutationStatus::blocked ||
           status == PendingMutationStatus::processing ||
           status == PendingMutationStatus::retryScheduled;
}

} // namespace

// What the outbox already holds for one prompt.
struct EditorOutbox::PendingDialogMutationState
{
    // Set by any live delete entry; recordDialogMutation then records nothing for the prompt.
    bool hasPendingDelete = false;
    bool hasPendingCreate = false;
    // The value the last live entry carrying the field as a string holds; none when no entry
    // carries it.
    std::optional<QString> pendingStatus;
    std::optional<QString> pendingDraftText;
};

EditorOutbox::EditorOutbox(PendingMutationRepository& outbox, EntitySyncMetaRepository& syncMeta,
                           LocalSyncMutationRecorder& recorder, DialogRepository& dialogs,
                           DialogVersionRepository& dialogVersions,
                           LocalDeletePurgeService& deletePurge, Clock& clock)
    : m_outbox(outbox)
    , m_syncMeta(syncMeta)
    , m_recorder(recorder)
    , m_dialogs(dialogs)
    , m_dialogVersions(dialogVersions)
    , m_deletePurge(deletePurge)
    , m_clock(clock)
{}

// Walks the prompt's entries in the order listForEntity returns them, so a later entry's status or
// draft text overwrites an earlier one's.
EditorOutbox::PendingDialogMutationState
EditorOutbox::pendingDialogMutationState(const QString& dialogId) const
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
            // An entry whose changed fields cannot be decoded adds nothing, not even its create
            // flag.
            continue;
        }
        if (entry.operation == PendingMutationOperation::create)
            state.hasPendingCreate = true;
        if (fields.contains("status") && fields["status"].is_string())
            state.pendingStatus = textOfJsonString(fields["status"]);
        if (fields.contains("draftText") && fields["draftText"].is_string())
            state.pendingDraftText = textOfJsonString(fields["draftText"]);
    }
    return state;
}

// Known means the metadata holds a server row version; missing metadata, or metadata without one,
// means unconfirmed.
bool EditorOutbox::serverKnows(SyncEntityType type, const QString& id) const
{
    const auto meta = m_syncMeta.getByEntity(type, id);
    return meta && meta->lastKnownServerRowVersion;
}

bool EditorOutbox::serverMayHave(SyncEntityType type, const QString& id) const
{
    if (serverKnows(type, id))
        return true;
    // A create that went out may have reached the server though its answer never came back.
    const std::vector<PendingMutation> entries = m_outbox.listForEntity(type, id);
    return std::any_of(entries.begin(), entries.end(), [](const PendingMutation& entry) {
        // Example: a create queued with attemptCount 0 is not counted; once it has been tried and
        // is retryScheduled it is, since the server may have applied it.
        return entry.attemptCount > 0 && entry.status != PendingMutationStatus::failed;
    });
}

bool EditorOutbox::isDialogKnownForSync(const Dialog& dialog) const
{
    return isDialogKnownForSync(dialog, pendingDialogMutationState(dialog.id));
}

bool EditorOutbox::isDialogKnownForSync(const Dialog& dialog,
                                        const PendingDialogMutationState& pending) const
{
    // Any one sign is enough: a confirmed server row, a version number other than zero, a stored
    // version, or a create already queued. Without any of them the prompt gets a create, not an
    // update.
    return serverKnows(SyncEntityType::dialog, dialog.id) || dialog.currentVersionNumber != 0 ||
           m_dialogVersions.latestVersion(dialog.id).has_value() || pending.hasPendingCreate;
}

void EditorOutbox::recordDialogMutation(const Dialog& dialog,
                                        const DialogSyncMutationOptions& options)
{
    const PendingDialogMutationState pending = pendingDialogMutationState(dialog.id);
    if (pending.hasPendingDelete)
        return;
    // A caller's knownForSync wins, but value_or takes its argument already evaluated, so the
    // computed answer and its reads happen either way.
    if (options.knownForSync.value_or(isDialogKnownForSync(dialog, pending))) {
        Json fields = Json::object();
        // Compared with the outbox, not the old row. Example: a pending draftText "a" and a row
        // text "a" add no field; with no pending value, any text differs and is sent.
        if (options.includeDraftText && pending.pendingDraftText != dialog.draftText)
            fields["draftText"] = jsonString(dialog.draftText);
        if (options.includeStatus && pending.pendingStatus != dialog.status)
            fields["status"] = jsonString(dialog.status);
        // Nothing new for the server: no entry at all, not even one for the timestamps.
        if (fields.empty())
            return;
        fields["updatedAt"] = dialog.updatedAt;
        fields["completedAt"] = jsonNumberOrNull(dialog.completedAt);
        fields["reopenedAt"] = jsonNumberOrNull(dialog.reopenedAt);
        recordDialogUpdate(dialog.id, fields, options.baseRowVersion);
        return;
    }
    MutationRecordOptions recordOptions;
    // The prompt's create must wait for its task's create when the server has not got it yet.
    if (!serverKnows(SyncEntityType::conversation, dialog.conversationId)) {
        // Only a create still in the outbox is named as the dependency; a task with neither a
        // server row nor a pending create leaves the prompt's create without one.
        if (const auto dependency =
                pendingCreateOf(SyncEntityType::conversation, dialog.conversationId))
            recordOptions.dependencyMutationId = std::optional<QString>(*dependency);
    }
    m_recorder.recordMutation(SyncEntityType::dialog, dialog.id, PendingMutationOperation::create,
                              dialogSyncFields(dialog), recordOptions);
}

void EditorOutbox::recordDialogUpdate(const QString& dialogId, const nlohmann::ordered_json& fields,
                                      std::optional<qint64> baseRowVersion)
{
    m_recorder.recordMutation(SyncEntityType::dialog, dialogId, PendingMutationOperation::update,
                              fields, {.baseRowVersion = baseRowVersion});
}

std::optional<QString> EditorOutbox::pendingCreateOf(SyncEntityType type, const QString& id) const
{
    return m_outbox.pendingCreateOf(type, id);
}

DependencySetting EditorOutbox::projectCreateDependency(const QString& projectId) const
{
    // Starts as a given none; the default project row is never looked up, and other projects get
    // their pending create when they have one.
    DependencySetting dependency = std::optional<QString>();
    if (projectId != defaultProjectRowId()) {
        if (const auto create = pendingCreateOf(SyncEntityType::project, projectId))
            dependency = std::optional<QString>(*create);
    }
    return dependency;
}

bool EditorOutbox::canHardDelete(SyncEntityType type, const QString& id) const
{
    const std::optional<EntitySyncMeta> meta = m_syncMeta.getByEntity(type, id);
    // A row the server confirmed always needs a delete sent to it.
    if (meta && meta->lastKnownServerRowVersion)
        return false;
    const std::vector<PendingMutation> entries = m_outbox.listForEntity(type, id);
    // No metadata and no entries: the server never heard of it.
    if (!meta && entries.empty())
        return true;
    // Every entry failed for a missing base row version and none is a create, so none of them can
    // ever be sent. The non-empty check matters because all_of is true on an empty list; metadata
    // without a server version and no entries ends up false below.
    if (!entries.empty() && std::all_of(entries.begin(), entries.end(), [](const auto& entry) {
            return entry.status == PendingMutationStatus::failed &&
                   entry.lastErrorCode == LocalSyncMutationRecorder::missingBaseRowVersionCode &&
                   entry.operation != PendingMutationOperation::create;
        }))
        return true;
    // Otherwise only a single create that was never attempted and is still queued or blocked may
    // go; once tried, it may have arrived.
    return entries.size() == 1 && entries[0].operation == PendingMutationOperation::create &&
           entries[0].attemptCount == 0 &&
           (entries[0].status == PendingMutationStatus::queued ||
            entries[0].status == PendingMutationStatus::blocked);
}

bool EditorOutbox::canHardDeleteConversation(const QString& conversationId) const
{
    // The task and each of its prompts must qualify; a task with no prompts depends only on its
    // own check.
    if (!canHardDelete(SyncEntityType::conversation, conversationId))
        return false;
    const std::vector<Dialog> dialogs = m_dialogs.listDialogsForConversation(conversationId);
    return std::all_of(dialogs.begin(), dialogs.end(), [&](const Dialog& dialog) {
        return canHardDelete(SyncEntityType::dialog, dialog.id);
    });
}

bool EditorOutbox::isMarkedPendingDelete(SyncEntityType type, const QString& id) const
{
    const auto meta = m_syncMeta.getByEntity(type, id);
    return meta && meta->pendingDelete;
}

// Marks the metadata pendingDelete through the options; the returned RecordedMutation tells
// whether the recorder wants a hard delete instead.
RecordedMutation EditorOutbox::recordDelete(SyncEntityType type, const QString& id,
                                            qint64 deletedAt)
{
    Json fields = Json::object();
    fields["deletedAt"] = deletedAt;
    MutationRecordOptions options;
    options.pendingDelete = true;
    return m_recorder.recordMutation(type, id, PendingMutationOperation::deleteEntity, fields,
                                     options);
}

bool EditorOutbox::recordDeleteOrPurgeInCurrentTransaction(SyncEntityType type, const QString& id)
{
    // One timestamp for this delete and for every prompt delete recorded below it.
    const qint64 deletedAt = m_clock.nowMs();
    // No hard delete asked: the delete entry waits in the outbox and nothing is purged.
    if (!recordDelete(type, id, deletedAt).requiresHardDelete())
        return false;
    // Nothing will ever delete it remotely: it goes now, with everything below it. Prompts the
    // server knows may have been moved into a task it never saw: their deletes still go to the
    // server, which would keep them otherwise.
    switch (type) {
    case SyncEntityType::project:
        m_deletePurge.purgeConfirmedProjectSubtreeInCurrentTransaction(id);
        break;
    case SyncEntityType::conversation: {
        // Filled with the prompts whose deletes were just recorded, then handed to the purge with
        // the task.
        QSet<SyncEntityReference> awaitingServer;
        recordDeletesOfServerKnownDialogs(id, deletedAt, awaitingServer);
        m_deletePurge.purgeConfirmedConversationSubtreeInCurrentTransaction(id, awaitingServer);
        break;
    }
    case SyncEntityType::dialog:
        m_deletePurge.purgeConfirmedDialogInCurrentTransaction(id);
        break;
    // Other types are only recorded; nothing is purged, yet the call still returns true.
    default:
        break;
    }
    return true;
}

void EditorOutbox::recordServerDelete(SyncEntityType type, const QString& id, qint64 deletedAt,
                                      QSet<SyncEntityReference>& recorded)
{
    recordDelete(type, id, deletedAt);
    recorded.insert({type, id});
}

void EditorOutbox::recordDeletesOfServerKnownDialogs(const QString& conversationId,
                                                     qint64 deletedAt,
                                                     QSet<SyncEntityReference>& recorded)
{
    // serverMayHave rather than serverKnows, so a prompt whose create went out unanswered also
    // gets a delete.
    for (const Dialog& dialog : m_dialogs.listDialogsForConversation(conversationId)) {
        if (serverMayHave(SyncEntityType::dialog, dialog.id))
            recordServerDelete(SyncEntityType::dialog, dialog.id, deletedAt, recorded);
    }
}

QSet<SyncEntityReference>
EditorOutbox::recordDeletesOfServerKnownTasks(const QStringList& conversationIds, qint64 deletedAt)
{
    QSet<SyncEntityReference> recorded;
    // Example: task A is known; task B is unknown, with prompt p1 known and p2 not. The result is
    // {A, p1}: A's prompts go with A, and p2 never reached the server.
    for (const QString& conversationId : conversationIds) {
        // The server deletes a task's prompts with it.
        if (serverMayHave(SyncEntityType::conversation, conversationId))
            recordServerDelete(SyncEntityType::conversation, conversationId, deletedAt, recorded);
        else
            recordDeletesOfServerKnownDialogs(conversationId, deletedAt, recorded);
    }
    return recorded;
}

} // namespace vellora
