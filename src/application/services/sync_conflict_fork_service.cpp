/*
 * Copies a conflicted task and its prompts into a new task in the same conflict group, queues
 * create mutations so the server receives the copy, and clears the original's unsent work so the
 * original can take the server's state. Each fork goes through a job keyed by the conflict's
 * fields, and a job that is already completed returns its earlier copy instead of copying again.
 * All writes run in the caller's open transaction. The task's create is recorded first and each
 * prompt's create depends on it; a project create still queued here becomes the task create's
 * dependency.
 */
#include "application/services/sync_conflict_fork_service.h"

#include "application/services/sync_conflict_metadata.h"
#include "application/services/sync_engine_errors.h"
#include "core/utils/id_generator.h"
#include "core/utils/json_payload.h"
#include "core/utils/text_normalizer.h"
#include "infrastructure/database/app_database_schema.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/attachment_local_caches_table.h"
#include "infrastructure/database/tables/attachments_table.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/dialog_tags_table.h"
#include "infrastructure/database/tables/dialog_versions_table.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/repositories/conversation_conflict_fields.h"
#include "infrastructure/repositories/dialog_sync_fields.h"
#include "infrastructure/repositories/search_repository.h"
#include "infrastructure/repositories/sync_snapshot_row_writer.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Json = nlohmann::ordered_json;

// The title the server gets for a task: its own, else its derived one, else the untitled text.
QString syncTitle(const Conversation& task)
{
    // A title that is only whitespace counts as missing. Example: title " " with derived title
    // "Notes" gives "Notes".
    const QString title = task.title.value_or(QString()).trimmed();
    if (!title.isEmpty())
        return title;
    if (TextNormalizer::hasMeaningfulText(task.derivedTitle))
        return task.derivedTitle.trimmed();
    return SyncSnapshotRowWriter::untitledConversation;
}

} // namespace

// The search repository is held by pointer over this context's connection, and the other
// repositories share the same context, so everything writes inside the same transaction.
SyncConflictForkService::SyncConflictForkService(StoreContext context,
                                                 const IdGenerator& idGenerator)
    : m_context(context)
    , m_ids(idGenerator)
    , m_jobs(context)
    , m_outbox(context)
    , m_metadata(context)
    , m_recorder(context, idGenerator)
    , m_search(std::make_unique<SearchRepository>(context.connection()))
    , m_summary(context.database(), context.connection())
{}

// Defined here, where SearchRepository is a complete type, because the unique_ptr member must be
// able to destroy it.
SyncConflictForkService::~SyncConflictForkService() = default;

std::optional<QString> SyncConflictForkService::forkConflictedEntityInCurrentTransaction(
    const SyncConflictForkRequest& request) const
{
    sql::Connection& connection = m_context.connection();
    // Throws unless a transaction is open, so the job, the copy and the cleanup all commit or roll
    // back together.
    connection.requireTransaction("forkConflictedEntityInCurrentTransaction");
    const std::optional<QString> conversationId = conversationIdForEntity(request);
    // No task can be found for the entity (another entity type, or a prompt with neither a local
    // row nor a remote task id), so nothing is written and no copy is returned.
    if (!conversationId)
        return std::nullopt;

    // The key combines account, task, entity, source device, remote row version, remote commit and
    // kind, so a retry of the same conflict finds the same job.
    const QString dedupeKey =
        buildConflictDedupeKey({request.accountId, *conversationId, request.entityType,
                                request.entityId, request.sourceDeviceId, request.remoteRowVersion,
                                request.remoteCommitId, request.conflictKind});
    const ConflictForkJob job = m_jobs.ensurePendingJob(
        {.dedupeKey = dedupeKey,
         .accountId = request.accountId,
         .conflictKind = request.conflictKind,
         .originalConversationId = *conversationId,
         .remoteCommitId = request.remoteCommitId,
         .remoteRowVersion = request.remoteRowVersion,
         .sourceDeviceId = request.sourceDeviceId,
         .sourceDeviceName = request.sourceDeviceName
                                 ? normalizeConflictSourceDeviceName(*request.sourceDeviceName)
                                 : std::nullopt});
    // A completed job already holds its copy; returning it keeps a repeated call from making a
    // second copy.
    if (job.forkedConversationId)
        return job.forkedConversationId;

    const std::optional<Conversation> original =
        ConversationsTable::selectFirst(connection, u"id = ?"_s, *conversationId);
    // Without a local task the job stays pending and no copy is made, so a later attempt at the
    // same conflict can finish it.
    if (!original)
        return std::nullopt;

    // Prompts are copied in sort order, with creation time breaking ties.
    const std::vector<Dialog> dialogs = DialogsTable::select(
        connection, u"conversation_id = ? ORDER BY sort_order ASC, created_at ASC"_s,
        *conversationId);
    // Prompts queued for deletion here, whether flagged in metadata or by a queued delete
    // mutation, are not copied, but their ids still go to the cleanup below.
    const QStringList beingDeleted = pendingDeleteDialogIds(*conversationId);

    // The new task id is made before the copy, so that every prompt copy can point at it.
    const QString copyId = m_ids.newId();
    const QString createMutationId = copyConversation(*original, copyId, request);
    QStringList allDialogIds;
    for (const Dialog& dialog : dialogs) {
        allDialogIds.append(dialog.id);
        if (!beingDeleted.contains(dialog.id))
            copyDialog(dialog, copyId, createMutationId, request);
    }
    // The summary is refreshed once, after all prompt copies are in.
    m_summary.syncForConversation(copyId);

    // Cleanup runs only after the copy holds the local side, so the original's queued work is
    // deleted once it has been saved elsewhere. For a prompt, its own id is passed so that the
    // dialog-only scope can clean it.
    cleanupOriginalPendingWorkInCurrentTransaction(request.accountId, request.cleanupScope,
                                                   request.entityType == SyncEntityType::dialog
                                                       ? std::optional<QString>(request.entityId)
                                                       : std::nullopt,
                                                   *conversationId, allDialogIds);
    // Storing the copy id on the job makes a repeated call with the same key return this copy
    // early.
    m_jobs.markCompleted(dedupeKey, copyId);
    return copyId;
}

std::optional<QString>
SyncConflictForkService::conversationIdForEntity(const SyncConflictForkRequest& request) const
{
    switch (request.entityType) {
    case SyncEntityType::conversation:
        return request.entityId;
    case SyncEntityType::dialog:
        // The local prompt's task wins over the task the server's snapshot names.
        if (const std::optional<QString> local = m_context.connection().selectValue<QString>(
                u"SELECT conversation_id FROM dialogs WHERE id = ?"_s, request.entityId))
            return local;
        return request.remoteConversationId;
    default:
        return std::nullopt;
    }
}

QStringList SyncConflictForkService::pendingDeleteDialogIds(const QString& conversationId) const
{
    // A prompt counts as being deleted when either its metadata says pending delete or the outbox
    // holds a delete of it.
    const std::vector<QString> ids = m_context.connection().select(
        u"SELECT d.id FROM dialogs d WHERE d.conversation_id = ? AND ("
        u" EXISTS (SELECT 1 FROM entity_sync_meta m WHERE m.entity_type = 'dialog'"
        u" AND m.entity_id = d.id AND m.pending_delete = 1)"
        u" OR EXISTS (SELECT 1 FROM pending_mutations p WHERE p.entity_type = 'dialog'"
        u" AND p.entity_id = d.id AND p.operation = 'deleteEntity'))"_s,
        [](const sql::Statement& row) { return row.text(0); }, conversationId);
    return QStringList(ids.begin(), ids.end());
}

bool SyncConflictForkService::packHasPinnedMember(const QString& groupId) const
{
    // Matches the group's root (id equal to the group id) or any member, counting only unarchived,
    // pinned members that are not on their way to deletion. Both placeholders are bound to the
    // same group id.
    return m_context.connection()
        .selectValue<qint64>(
            u"SELECT 1 FROM conversations c WHERE (c.id = ?1 OR c.conflict_group_id = ?1)"
            u" AND c.archived_at IS NULL AND c.pinned = 1"
            u" AND NOT EXISTS (SELECT 1 FROM entity_sync_meta m WHERE m.entity_type ="
            u" 'conversation' AND m.entity_id = c.id AND m.pending_delete = 1)"
            u" AND NOT EXISTS (SELECT 1 FROM pending_mutations p WHERE p.entity_type ="
            u" 'conversation' AND p.entity_id = c.id AND p.operation = 'deleteEntity')"
            u" LIMIT 1"_s,
            groupId)
        .has_value();
}

QString SyncConflictForkService::safeForkProjectId(const Conversation& original,
                                                   const SyncConflictForkRequest& request) const
{
    const QString& projectId = original.projectId;
    // The default project, or a request that marks the original's project as deleted, sends the
    // copy to the default project without any lookup.
    if (projectId == defaultProjectRowId() || request.originalProjectDeleted)
        return defaultProjectRowId();
    // A project deleted here and not yet sent, or one whose delete the server acknowledged
    // (its row stays until the pull brings the tombstone), is on its way out: a copy placed in
    // it would be refused by the server or go with it.
    const bool live =
        m_context.connection()
            .selectValue<qint64>(
                u"SELECT 1 FROM projects p WHERE p.id = ?1 AND p.archived_at IS NULL"
                u" AND NOT EXISTS (SELECT 1 FROM entity_sync_meta m WHERE m.entity_type ="
                u" 'project' AND m.entity_id = p.id AND m.pending_delete = 1)"
                u" AND NOT EXISTS (SELECT 1 FROM pending_mutations o WHERE o.entity_type ="
                u" 'project' AND o.entity_id = p.id AND o.operation = 'deleteEntity')"
                u" AND NOT EXISTS (SELECT 1 FROM acknowledged_delete_barriers b WHERE"
                u" b.deletion_root_entity_type = 'project' AND b.deletion_root_entity_id = p.id)"_s,
                projectId)
            .has_value();
    return live ? projectId : defaultProjectRowId();
}

QString SyncConflictForkService::copyConversation(const Conversation& original,
                                                  const QString& copyId,
                                                  const SyncConflictForkRequest& request) const
{
    const qint64 now = m_context.nowMs();
    // The original's group is reused, or else the original becomes the group's root, so copies of
    // copies share one group.
    const QString groupId = original.conflictGroupId.value_or(original.id);
    Conversation copy = original;
    copy.id = copyId;
    copy.projectId = safeForkProjectId(original, request);
    // The copy is pinned when the original is pinned or any live member of its group is, so the
    // pack keeps showing as pinned.
    copy.pinned = packHasPinnedMember(groupId) || original.pinned;
    copy.conflictGroupId = groupId;
    copy.conflictOriginConversationId = original.id;
    copy.conflictSourceDeviceId = request.sourceDeviceId;
    copy.conflictSourceDeviceName =
        request.sourceDeviceName ? normalizeConflictSourceDeviceName(*request.sourceDeviceName)
                                 : std::nullopt;
    copy.conflictCreatedAt = now;
    copy.conflictReason = request.conflictReason;
    // The copy keeps every other field of the original, including its timestamps, status and
    // notes.
    ConversationsTable::insert(m_context.connection(), ConversationsTable::companionOf(copy));

    // The create payload is built from the copy after its project and pin were adjusted. A blank
    // title is replaced by the derived or untitled text, and the conflict fields are added at the
    // end.
    Json fields = Json::object();
    fields["projectId"] = jsonString(copy.projectId);
    fields["title"] = jsonString(syncTitle(copy));
    fields["taskNotes"] = jsonStringOrNull(copy.taskNotes);
    fields["status"] = jsonString(copy.status);
    fields["pinned"] = copy.pinned;
    fields["priority"] = copy.priority;
    fields["createdAt"] = copy.createdAt;
    fields["updatedAt"] = copy.updatedAt;
    fields["lastActivityAt"] = copy.lastActivityAt;
    fields["completedAt"] = jsonNumberOrNull(copy.completedAt);
    writeConversationConflictFields(fields, copy);
    MutationRecordOptions options{.accountId = request.accountId,
                                  .deviceId = request.sourceDeviceId};
    // A project made here and not yet on the server must reach it before a task placed in it.
    if (copy.projectId != defaultProjectRowId()) {
        // Only a project create still in the outbox becomes a dependency; a project that is
        // already on the server adds none.
        if (auto create = m_outbox.pendingCreateOf(SyncEntityType::project, copy.projectId))
            options.dependencyMutationId = std::move(create);
    }
    // The task create's client mutation id is returned so that each prompt create can depend on
    // it.
    return m_recorder
        .recordMutation(SyncEntityType::conversation, copyId, PendingMutationOperation::create,
                        fields, options)
        .clientMutationId;
}

void SyncConflictForkService::copyDialog(const Dialog& original, const QString& copyId,
                                         const QString& copyCreateMutationId,
                                         const SyncConflictForkRequest& request) const
{
    sql::Connection& connection = m_context.connection();
    Dialog copy = original;
    // Each prompt copy gets a fresh id and keeps everything else, including its sort order.
    copy.id = m_ids.newId();
    copy.conversationId = copyId;
    DialogsTable::insert(connection, DialogsTable::companionOf(copy));

    // Versions are copied in version order with new ids. Tag links change only their prompt id, so
    // the copy keeps the same tags.
    for (DialogVersion version : DialogVersionsTable::select(
             connection, u"dialog_id = ? ORDER BY version_number ASC"_s, original.id)) {
        version.id = m_ids.newId();
        version.dialogId = copy.id;
        DialogVersionsTable::insert(connection, DialogVersionsTable::companionOf(version));
    }
    for (DialogTag link : DialogTagsTable::select(connection, u"dialog_id = ?"_s, original.id)) {
        link.dialogId = copy.id;
        DialogTagsTable::insert(connection, DialogTagsTable::companionOf(link));
    }
    // The copy refers to the same stored files; no file is copied.
    for (Attachment attachment :
         AttachmentsTable::select(connection, u"dialog_id = ?"_s, original.id)) {
        // The old id is kept to look up the attachment's local cache row. Only the first such row
        // is copied, re-pointed at the new attachment.
        const QString originalAttachmentId = attachment.id;
        attachment.id = m_ids.newId();
        attachment.dialogId = copy.id;
        AttachmentsTable::insert(connection, AttachmentsTable::companionOf(attachment));
        if (std::optional<AttachmentLocalCache> cache = AttachmentLocalCachesTable::selectFirst(
                connection, u"attachment_id = ?"_s, originalAttachmentId)) {
            cache->attachmentId = attachment.id;
            AttachmentLocalCachesTable::insert(connection,
                                               AttachmentLocalCachesTable::companionOf(*cache));
        }
    }

    // The prompt create depends on the task create, so the server sees the task before its
    // prompts.
    m_recorder.recordMutation(
        SyncEntityType::dialog, copy.id, PendingMutationOperation::create, dialogSyncFields(copy),
        {.accountId = request.accountId,
         .deviceId = request.sourceDeviceId,
         .dependencyMutationId = std::optional<QString>(copyCreateMutationId)});
    // The copy is indexed for search once its versions, tags and attachments are in.
    m_search->syncDialogIndex(copy.id);
}

void SyncConflictForkService::cleanupOriginalPendingWorkInCurrentTransaction(
    const QString& accountId, SyncConflictForkCleanupScope scope,
    const std::optional<QString>& dialogId, const QString& conversationId,
    const QStringList& dialogIds) const
{
    switch (scope) {
    case SyncConflictForkCleanupScope::dialogOnly:
        // The dialog-only scope needs a prompt id; without one it throws before anything is
        // cleaned.
        if (!dialogId)
            throw SyncEngineArgumentError(u"dialogId"_s, dialogOnlyWithoutDialogMessage);
        cleanDialog(accountId, *dialogId);
        return;
    case SyncConflictForkCleanupScope::conversationOnly:
    case SyncConflictForkCleanupScope::conversationSubtree:
        // Both task scopes delete the task's queued mutations and mark it clean. The subtree scope
        // also cleans every listed prompt, including those queued for deletion.
        m_outbox.deleteMutationsForEntityInCurrentTransaction(SyncEntityType::conversation,
                                                              conversationId);
        markEntityClean(accountId, SyncEntityType::conversation, conversationId);
        if (scope == SyncConflictForkCleanupScope::conversationSubtree)
            for (const QString& id : dialogIds)
                cleanDialog(accountId, id);
        return;
    }
}

void SyncConflictForkService::cleanDialog(const QString& accountId, const QString& dialogId) const
{
    m_outbox.deleteMutationsForEntityInCurrentTransaction(SyncEntityType::dialog, dialogId);
    markEntityClean(accountId, SyncEntityType::dialog, dialogId);
    // A prompt's versions are cleaned with it, each losing its queued mutations and dirty state.
    const std::vector<QString> versionIds = m_context.connection().select(
        u"SELECT id FROM dialog_versions WHERE dialog_id = ?"_s,
        [](const sql::Statement& row) { return row.text(0); }, dialogId);
    for (const QString& versionId : versionIds) {
        m_outbox.deleteMutationsForEntityInCurrentTransaction(SyncEntityType::dialogVersion,
                                                              versionId);
        markEntityClean(accountId, SyncEntityType::dialogVersion, versionId);
    }
}

void SyncConflictForkService::markEntityClean(const QString& accountId, SyncEntityType type,
                                              const QString& id) const
{
    const std::optional<EntitySyncMeta> metadata = m_metadata.getByEntity(type, id);
    // Metadata is rewritten with only account, ids and last known row version, so the dirty flag,
    // pending delete, conflict code and last queued id are not carried over. The stored account is
    // kept when there is one; otherwise the given account is used.
    m_metadata.upsertMetadata({.accountId = metadata && metadata->accountId
                                                ? metadata->accountId
                                                : std::optional<QString>(accountId),
                               .entityId = id,
                               .entityType = type,
                               .lastKnownServerRowVersion =
                                   metadata ? metadata->lastKnownServerRowVersion : std::nullopt});
}

QStringList
SyncConflictForkService::localDialogIdsForConversation(const QString& conversationId) const
{
    // Lists every local prompt of the task, including those queued for deletion.
    const std::vector<QString> ids = m_context.connection().select(
        u"SELECT id FROM dialogs WHERE conversation_id = ?"_s,
        [](const sql::Statement& row) { return row.text(0); }, conversationId);
    return QStringList(ids.begin(), ids.end());
}

} // namespace vellora
