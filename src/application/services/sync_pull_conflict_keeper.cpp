/*
 * Keeps unsent local work alive when a pulled change of a task, prompt or project meets it, always
 * inside the caller's transaction. A single task or prompt is handed to the fork service with a
 * reason and cleanup scope chosen from the change. For a deleted project, tasks whose move or
 * delete the server may place elsewhere are first taken out of the project (resent from their
 * confirmed base, or only moved); every task still in the project with dirty work is then forked.
 * When staging instead, the remote snapshot is stored beside a JSON picture of the local row,
 * metadata and outbox entries built by the helpers below, and the entity's metadata gets the
 * conflict code.
 */
#include "application/services/sync_pull_conflict_keeper.h"

#include "core/utils/json_payload.h"
#include "infrastructure/database/app_database_schema.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/database/tables/snippets_table.h"
#include "infrastructure/network/sync_wire_records.h"
#include "infrastructure/repositories/conversation_conflict_fields.h"
#include "infrastructure/repositories/dialog_sync_fields.h"
#include "infrastructure/repositories/pending_mutation_repository.h"
#include "infrastructure/repositories/sync_snapshot_fields.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Json = nlohmann::ordered_json;

// The rowObject overloads write one table row as a JSON object with camelCase keys; optional
// columns go through the ...OrNull helpers, so their keys stay present as null.
Json rowObject(const Project& row)
{
    Json object = Json::object();
    object["id"] = jsonString(row.id);
    object["name"] = jsonString(row.name);
    object["normalizedName"] = jsonString(row.normalizedName);
    object["isDefaultNoProject"] = row.isDefaultNoProject;
    object["createdAt"] = row.createdAt;
    object["updatedAt"] = row.updatedAt;
    object["archivedAt"] = jsonNumberOrNull(row.archivedAt);
    return object;
}

Json rowObject(const Conversation& row)
{
    Json object = Json::object();
    object["id"] = jsonString(row.id);
    object["projectId"] = jsonString(row.projectId);
    object["title"] = jsonStringOrNull(row.title);
    object["taskNotes"] = jsonStringOrNull(row.taskNotes);
    object["status"] = jsonString(row.status);
    object["derivedTitle"] = jsonString(row.derivedTitle);
    object["previewText"] = jsonString(row.previewText);
    object["dialogCount"] = row.dialogCount;
    object["openDialogCount"] = row.openDialogCount;
    object["pinned"] = row.pinned;
    object["priority"] = row.priority;
    object["createdAt"] = row.createdAt;
    object["updatedAt"] = row.updatedAt;
    object["lastActivityAt"] = row.lastActivityAt;
    object["completedAt"] = jsonNumberOrNull(row.completedAt);
    object["archivedAt"] = jsonNumberOrNull(row.archivedAt);
    // The conversation's conflict-related fields come from writeConversationConflictFields instead
    // of being listed here, so any key it writes also appears in the snapshot.
    writeConversationConflictFields(object, row);
    return object;
}

Json rowObject(const Dialog& row)
{
    Json object = Json::object();
    object["id"] = jsonString(row.id);
    object["conversationId"] = jsonString(row.conversationId);
    object["status"] = jsonString(row.status);
    object["currentVersionNumber"] = row.currentVersionNumber;
    object["draftText"] = jsonString(row.draftText);
    object["plainTextSearchBody"] = jsonString(row.plainTextSearchBody);
    object["sortOrder"] = row.sortOrder;
    object["createdAt"] = row.createdAt;
    object["updatedAt"] = row.updatedAt;
    object["completedAt"] = jsonNumberOrNull(row.completedAt);
    object["reopenedAt"] = jsonNumberOrNull(row.reopenedAt);
    return object;
}

Json rowObject(const Snippet& row)
{
    Json object = Json::object();
    object["id"] = jsonString(row.id);
    object["title"] = jsonString(row.title);
    object["content"] = jsonString(row.content);
    object["includeInNewPrompts"] = row.includeInNewPrompts;
    object["includeOrder"] = jsonNumberOrNull(row.includeOrder);
    object["usageCount"] = row.usageCount;
    object["createdAt"] = row.createdAt;
    object["updatedAt"] = row.updatedAt;
    object["lastUsedAt"] = jsonNumberOrNull(row.lastUsedAt);
    object["archivedAt"] = jsonNumberOrNull(row.archivedAt);
    return object;
}

// Finds the row by id through the table's selectFirst; a missing row gives JSON null, so a
// snapshot of an entity gone locally still has its "entity" key.
template<typename Table>
Json rowOf(sql::Connection& connection, const QString& id)
{
    const auto row = Table::selectFirst(connection, u"id = ?"_s, id);
    return row ? rowObject(*row) : Json(nullptr);
}

// Any entity type other than the four handled also gives null.
Json localRow(sql::Connection& connection, SyncEntityType type, const QString& id)
{
    switch (type) {
    case SyncEntityType::project:
        return rowOf<ProjectsTable>(connection, id);
    case SyncEntityType::conversation:
        return rowOf<ConversationsTable>(connection, id);
    case SyncEntityType::dialog:
        return rowOf<DialogsTable>(connection, id);
    case SyncEntityType::snippet:
        return rowOf<SnippetsTable>(connection, id);
    default:
        return nullptr;
    }
}

// Null when there is no metadata row, which keeps "never tracked" apart from a tracked entity
// whose flags are all false.
Json metadataObject(const std::optional<EntitySyncMeta>& metadata)
{
    if (!metadata)
        return nullptr;
    Json object = Json::object();
    object["accountId"] = jsonStringOrNull(metadata->accountId);
    object["lastKnownServerRowVersion"] = jsonNumberOrNull(metadata->lastKnownServerRowVersion);
    object["dirty"] = metadata->dirty;
    object["pendingDelete"] = metadata->pendingDelete;
    object["lastQueuedMutationId"] = jsonStringOrNull(metadata->lastQueuedMutationId);
    object["lastConflictCode"] = jsonStringOrNull(metadata->lastConflictCode);
    return object;
}

Json mutationObject(const PendingMutation& mutation)
{
    Json changedFields =
        decodeJsonValue(mutation.changedFieldsJson, PendingMutationRepository::changedFieldsLabel);
    Json object = Json::object();
    object["clientMutationId"] = jsonString(mutation.clientMutationId);
    object["operation"] = jsonString(toStorageName(mutation.operation));
    object["status"] = jsonString(toStorageName(mutation.status));
    object["baseRowVersion"] = jsonNumberOrNull(mutation.baseRowVersion);
    object["dependencyMutationId"] = jsonStringOrNull(mutation.dependencyMutationId);
    object["localEnqueueSeq"] = mutation.localEnqueueSeq;
    // Decoded fields that are not a JSON object, such as an array or a plain number, are replaced
    // by an empty object.
    object["changedFields"] = changedFields.is_object() ? changedFields : Json::object();
    object["lastErrorCode"] = jsonStringOrNull(mutation.lastErrorCode);
    object["lastErrorMessage"] = jsonStringOrNull(mutation.lastErrorMessage);
    return object;
}

// Only conversations and dialogs can be forked; projects and snippets are never forked here.
bool isTaskOrPrompt(SyncEntityType type)
{
    return type == SyncEntityType::conversation || type == SyncEntityType::dialog;
}

} // namespace

SyncPullConflictKeeper::SyncPullConflictKeeper(StoreContext context, const IdGenerator& idGenerator)
    : m_context(context)
    , m_fork(context, idGenerator)
    , m_staging(context)
    , m_metadata(context)
    , m_recorder(context, idGenerator)
{}

bool SyncPullConflictKeeper::forkDirtyLocalVersionInCurrentTransaction(
    const QString& accountId, const SyncPullChange& change, const QString& localDeviceId,
    const std::optional<QString>& localDeviceName) const
{
    // Returns false without touching anything when the change carries no entity type or names a
    // project or snippet.
    if (!change.entityType || !isTaskOrPrompt(*change.entityType))
        return false;
    const SyncEntityType type = *change.entityType;
    const bool tombstone = change.deletedAt.has_value();
    // A live change gives "stale_row_version"; a tombstone gives "remote_deleted_conversation" or
    // "remote_deleted_dialog" by type. The same text is passed as both kind and reason.
    const QString reason = !tombstone                             ? u"stale_row_version"_s
                           : type == SyncEntityType::conversation ? u"remote_deleted_conversation"_s
                                                                  : u"remote_deleted_dialog"_s;
    // A dialog is always cleaned up alone, tombstone or not; a conversation tombstone takes the
    // whole subtree, a live conversation change only the conversation.
    const SyncConflictForkCleanupScope scope =
        type == SyncEntityType::dialog ? SyncConflictForkCleanupScope::dialogOnly
        : tombstone                    ? SyncConflictForkCleanupScope::conversationSubtree
                                       : SyncConflictForkCleanupScope::conversationOnly;

    std::optional<QString> remoteConversationId =
        SyncSnapshotFields(change.snapshot).stringIfPresent("conversationId");
    // A present but blank conversationId, such as "  ", counts as absent, so the fork service
    // never receives an empty id.
    if (remoteConversationId && remoteConversationId->trimmed().isEmpty())
        remoteConversationId.reset();
    // A device id that is blank after trimming is replaced by unknownDeviceId.
    const QString deviceId = localDeviceId.trimmed();

    return m_fork
        .forkConflictedEntityInCurrentTransaction(
            {.accountId = accountId,
             .cleanupScope = scope,
             .conflictKind = reason,
             .conflictReason = reason,
             .entityId = change.entityId,
             .entityType = type,
             .remoteConversationId = remoteConversationId,
             .remoteCommitId = change.commitId,
             .remoteRowVersion = change.rowVersion,
             .sourceDeviceId = deviceId.isEmpty() ? unknownDeviceId : deviceId,
             .sourceDeviceName = localDeviceName})
        .has_value();
}

void SyncPullConflictKeeper::forkDirtyTasksOfDeletedProjectInCurrentTransaction(
    const QString& accountId, const SyncPullChange& change, const QString& localDeviceId,
    const std::optional<QString>& localDeviceName) const
{
    // This runs before the query below on purpose: both branches move the task's row to the
    // default project, so these tasks no longer match project_id = ?1 and are not forked as well.
    for (const OpenTask& task : tasksWithOpenWorkOutside(change.entityId)) {
        // Tasks with a confirmed server row version get their work rebuilt from that base; the
        // others only have the local row moved, keeping their outbox entries as they are.
        if (task.knownToServer)
            resendFromConfirmedBaseOutside(task.id);
        else
            moveRowToDefaultProject(task.id);
    }

    // Unsent work other than a delete, on the task or on one of its prompts.
    const std::vector<QString> dirtyTasks = m_context.connection().select(
        u"SELECT c.id FROM conversations c WHERE c.project_id = ?1"
        u" AND NOT EXISTS (SELECT 1 FROM entity_sync_meta m WHERE m.entity_type = 'conversation'"
        u"  AND m.entity_id = c.id AND m.pending_delete = 1)"
        u" AND NOT EXISTS (SELECT 1 FROM pending_mutations p WHERE p.entity_type = 'conversation'"
        u"  AND p.entity_id = c.id AND p.operation = 'deleteEntity')"
        u" AND (EXISTS (SELECT 1 FROM entity_sync_meta m WHERE m.entity_type = 'conversation'"
        u"  AND m.entity_id = c.id AND m.dirty = 1)"
        u" OR EXISTS (SELECT 1 FROM pending_mutations p WHERE p.entity_type = 'conversation'"
        u"  AND p.entity_id = c.id)"
        u" OR EXISTS (SELECT 1 FROM dialogs d JOIN entity_sync_meta m"
        u"  ON m.entity_type = 'dialog' AND m.entity_id = d.id WHERE d.conversation_id = c.id"
        u"  AND m.dirty = 1 AND m.pending_delete = 0)"
        u" OR EXISTS (SELECT 1 FROM dialogs d JOIN pending_mutations p"
        u"  ON p.entity_type = 'dialog' AND p.entity_id = d.id WHERE d.conversation_id = c.id"
        u"  AND p.operation <> 'deleteEntity'))"
        u" ORDER BY c.id"_s,
        [](const sql::Statement& row) { return row.text(0); }, change.entityId);
    const QString deviceId = localDeviceId.trimmed();
    const QString reason = u"remote_deleted_conversation"_s;
    // Each task is forked in id order as a conversation subtree, marked with
    // originalProjectDeleted; unlike the single-entity fork, no remote conversation id is passed.
    for (const QString& taskId : dirtyTasks) {
        m_fork.forkConflictedEntityInCurrentTransaction(
            {.accountId = accountId,
             .cleanupScope = SyncConflictForkCleanupScope::conversationSubtree,
             .conflictKind = reason,
             .conflictReason = reason,
             .entityId = taskId,
             .entityType = SyncEntityType::conversation,
             .remoteCommitId = change.commitId,
             .remoteRowVersion = change.rowVersion,
             .sourceDeviceId = deviceId.isEmpty() ? unknownDeviceId : deviceId,
             .sourceDeviceName = localDeviceName,
             .originalProjectDeleted = true});
    }
}

std::vector<SyncPullConflictKeeper::OpenTask>
SyncPullConflictKeeper::tasksWithOpenWorkOutside(const QString& projectId) const
{
    // Known means a metadata row with a lastKnownServerRowVersion set; the check is on presence,
    // so a version of 0 still counts.
    const auto knownToServer = [this](const QString& id) {
        const std::optional<EntitySyncMeta> metadata =
            m_metadata.getByEntity(SyncEntityType::conversation, id);
        return metadata && metadata->lastKnownServerRowVersion;
    };
    // A map removes duplicates across both sources and returns the tasks in id order.
    std::map<QString, bool> tasks;
    // A task whose create is not confirmed either is left to the copy: its move would take it
    // into the deleted project on the server.
    for (const QString& id :
         PendingMutationRepository(m_context).tasksWithUnconfirmedMoveInto(projectId)) {
        // A task with an unconfirmed move in is kept only when the server knows it, and is then
        // always marked known.
        if (knownToServer(id))
            tasks[id] = true;
    }
    // A task in the project with a delete entry that has not failed is kept whether the server
    // knows it or not; its flag tells the caller which path to take.
    for (const QString& id : m_context.connection().select(
             u"SELECT c.id FROM conversations c JOIN pending_mutations p"
             u" ON p.entity_type = 'conversation' AND p.entity_id = c.id"
             u" WHERE c.project_id = ?1 AND p.operation = 'deleteEntity'"
             u" AND p.status <> 'failed'"_s,
             [](const sql::Statement& row) { return row.text(0); }, projectId))
        tasks[id] = knownToServer(id);
    std::vector<OpenTask> open;
    for (const auto& [id, known] : tasks)
        open.push_back({.id = id, .knownToServer = known});
    return open;
}

// decodeJsonObject throws JsonFormatException on unreadable text; catching it lets a corrupt entry
// contribute nothing instead of ending the transaction. Other exceptions still propagate.
Json SyncPullConflictKeeper::decodedFields(const PendingMutation& entry)
{
    try {
        return decodeJsonObject(entry.changedFieldsJson,
                                PendingMutationRepository::changedFieldsLabel);
    } catch (const JsonFormatException&) {
        return Json::object();
    }
}

void SyncPullConflictKeeper::moveRowToDefaultProject(const QString& taskId) const
{
    // Sets only projectId and updatedAt; no metadata is changed and no outbox entry is recorded
    // here.
    ConversationsCompanion changes;
    changes.projectId = defaultProjectRowId();
    changes.updatedAt = m_context.nowMs();
    ConversationsTable::update(m_context.connection(), changes, u"id = ?"_s, taskId);
}

void SyncPullConflictKeeper::resendFromConfirmedBaseOutside(const QString& taskId) const
{
    const qint64 now = m_context.nowMs();
    const PendingMutationRepository outbox(m_context);
    // The move may or may not have reached the server, so its entries are not trusted: what they
    // carry goes out again as one change from the last row version the server confirmed, with
    // the task in no project. A server that took the move answers it as stale, and the conflict
    // handling of the push settles it then.
    Json fields = Json::object();
    std::optional<Json> deletion;
    // Entries are taken in the order listForEntity returns them and failed ones are skipped.
    // update() merges non-delete fields key by key, so later entries win: {title:"a"} then
    // {title:"b", pinned:true} gives {title:"b", pinned:true}. When there are several deletes, the
    // last one read wins.
    for (const PendingMutation& entry :
         outbox.listForEntity(SyncEntityType::conversation, taskId)) {
        if (entry.status == PendingMutationStatus::failed)
            continue;
        if (entry.operation == PendingMutationOperation::deleteEntity)
            deletion = decodedFields(entry);
        else
            fields.update(decodedFields(entry));
    }
    // Every entry of the task is removed, failed ones included, before the replacement is
    // recorded.
    outbox.deleteMutationsForEntityInCurrentTransaction(SyncEntityType::conversation, taskId);
    moveRowToDefaultProject(taskId);

    MutationRecordOptions options;
    // An explicitly empty dependency id is passed, so the re-recorded entry is not chained behind
    // another mutation.
    options.dependencyMutationId = std::optional<QString>();
    // With a delete, only the delete is recorded, with its own fields; the merged update fields
    // are dropped and the prompts are not resent.
    if (deletion) {
        // A delete queued behind the move still has to reach the server.
        options.pendingDelete = true;
        m_recorder.recordMutation(SyncEntityType::conversation, taskId,
                                  PendingMutationOperation::deleteEntity, *deletion, options);
        return;
    }
    // The server knows the default project as no project.
    fields["projectId"] = nullptr;
    // projectId and updatedAt overwrite whatever the merged entries held for those keys.
    fields["updatedAt"] = now;
    const RecordedMutation resent = m_recorder.recordMutation(
        SyncEntityType::conversation, taskId, PendingMutationOperation::update, fields, options);
    // The prompts are chained behind the resent task entry's clientMutationId.
    resendPromptsBehind(taskId, resent.clientMutationId);
}

void SyncPullConflictKeeper::resendPromptsBehind(const QString& taskId,
                                                 const QString& taskMutationId) const
{
    const PendingMutationRepository outbox(m_context);
    // Prompts are handled in sort_order order, ties broken by creation time.
    for (const Dialog& prompt : DialogsTable::select(
             m_context.connection(),
             u"conversation_id = ? ORDER BY sort_order ASC, created_at ASC"_s, taskId)) {
        const std::optional<EntitySyncMeta> metadata =
            m_metadata.getByEntity(SyncEntityType::dialog, prompt.id);
        const std::vector<PendingMutation> entries =
            outbox.listForEntity(SyncEntityType::dialog, prompt.id);
        // A prompt counts as being deleted when its metadata is pendingDelete or any of its
        // entries is a delete, failed entries included.
        const bool beingDeleted =
            (metadata && metadata->pendingDelete) ||
            std::ranges::any_of(entries, [](const PendingMutation& entry) {
                return entry.operation == PendingMutationOperation::deleteEntity;
            });
        // A prompt whose create is not confirmed keeps its entries: the create carries it whole
        // and keeps the id the server may have taken it under.
        if (beingDeleted || !metadata || !metadata->lastKnownServerRowVersion)
            continue;
        // What the entries carried is in the row, which goes out whole.
        outbox.deleteMutationsForEntityInCurrentTransaction(SyncEntityType::dialog, prompt.id);
        MutationRecordOptions options;
        // Each resent prompt depends on the task's new entry.
        options.dependencyMutationId = std::optional(taskMutationId);
        m_recorder.recordMutation(SyncEntityType::dialog, prompt.id,
                                  PendingMutationOperation::update, dialogSyncFields(prompt),
                                  options);
    }
}

void SyncPullConflictKeeper::stageConflictInCurrentTransaction(
    const QString& accountId, const SyncPullChange& change, const QString& conflictCode,
    ConflictKind kind, SyncEntityType entityType, const std::optional<EntitySyncMeta>& metadata,
    const std::vector<PendingMutation>& pending) const
{
    // The account stored on the metadata wins; the caller's account is used only when the metadata
    // has none.
    const std::optional<QString> recordAccountId =
        metadata && metadata->accountId ? metadata->accountId : std::optional<QString>(accountId);
    // The id is built only from kind, type and entity id, so staging the same kind again for the
    // same entity reuses the same id.
    m_staging.stageConflict(
        {.id = u"pull-"_s + toStorageName(kind) + u':' + toStorageName(entityType) + u':' +
               change.entityId,
         .accountId = recordAccountId,
         .conflictKind = kind,
         .entityType = entityType,
         .entityId = change.entityId,
         .remoteRowVersion = change.rowVersion,
         .remoteSnapshotJson = encodeJson(change.snapshot),
         .localSnapshotJson = localSnapshotJson(entityType, change.entityId, metadata, pending)});

    // An existing lastQueuedMutationId is kept; otherwise the last pending entry's id is used.
    std::optional<QString> lastQueued = metadata ? metadata->lastQueuedMutationId : std::nullopt;
    if (!lastQueued && !pending.empty())
        lastQueued = pending.back().clientMutationId;
    // The known server row version is carried over, not replaced by the remote one. The entity
    // stays dirty when either its metadata or a pending entry says so, and pendingDelete is
    // preserved.
    m_metadata.upsertMetadata(
        {.accountId = recordAccountId,
         .entityId = change.entityId,
         .entityType = entityType,
         .lastKnownServerRowVersion = metadata ? metadata->lastKnownServerRowVersion : std::nullopt,
         .dirty = (metadata && metadata->dirty) || !pending.empty(),
         .lastConflictCode = conflictCode,
         .lastQueuedMutationId = lastQueued,
         .pendingDelete = metadata && metadata->pendingDelete});
}

QString SyncPullConflictKeeper::localSnapshotJson(SyncEntityType entityType,
                                                  const QString& entityId,
                                                  const std::optional<EntitySyncMeta>& metadata,
                                                  const std::vector<PendingMutation>& pending) const
{
    Json snapshot = Json::object();
    // Marks a record the applier staged because it could not fork: the alerts show it, but
    // the user cannot dismiss it.
    if (isTaskOrPrompt(entityType))
        snapshot["autoForkFallbackRepair"] = true;
    // The row is read at staging time, so the snapshot shows the local row as it stands in this
    // transaction.
    snapshot["entity"] = localRow(m_context.connection(), entityType, entityId);
    snapshot["metadata"] = metadataObject(metadata);
    Json mutations = Json::array();
    for (const PendingMutation& mutation : pending)
        mutations.push_back(mutationObject(mutation));
    // Entries keep the order of pending; ordered_json keeps keys in insertion order in the encoded
    // text.
    snapshot["pendingMutations"] = std::move(mutations);
    return encodeJson(snapshot);
}

} // namespace vellora
