#include "application/services/stale_push_conflict_resolver.h"

#include "application/services/canonical_sync_snapshot_applier.h"
#include "application/services/sync_conflict_fork_service.h"
#include "application/services/sync_context_purge.h"
#include "application/services/sync_push_outcome_writer.h"
#include "core/utils/json_payload.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/tables/dialogs_table.h"
#include "infrastructure/network/auth_session_records.h"
#include "infrastructure/repositories/entity_sync_meta_repository.h"
#include "infrastructure/repositories/pending_mutation_repository.h"

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

using Json = nlohmann::ordered_json;

// The server's snapshot as a change the applier takes. Its row version is the one the result
// resolved, else the snapshot's own, else the base the entry was pushed on.
SyncPullChange remoteSnapshotChange(const StalePushConflict& conflict, qint64 now)
{
    const PendingMutation& entry = conflict.entry;
    const Json& snapshot = *conflict.remoteSnapshot;
    SyncPullChange change;
    change.commitId = 0;
    change.entityType = entry.entityType;
    change.entityTypeText = toStorageName(entry.entityType);
    change.entityId = entry.entityId;
    if (const Json* deletedAt = reply_field::member(snapshot, "deletedAt");
        deletedAt && !deletedAt->is_null()) {
        change.deletedAt = syncTimestampMs(*deletedAt);
        if (!change.deletedAt)
            throw ReplyFormatException(u"sync push remote snapshot field \"deletedAt\" must be an"
                                       u" integer, ISO-8601 timestamp, or null."_s);
    }
    change.operation = change.deletedAt ? u"delete"_s : u"update"_s;
    std::optional<qint64> rowVersion = conflict.resolvedRowVersion;
    if (const Json* own = reply_field::member(snapshot, "rowVersion"); !rowVersion && own)
        rowVersion = reply_field::exactInteger(*own);
    change.rowVersion = rowVersion.value_or(entry.baseRowVersion.value_or(0));
    change.snapshot = snapshot;
    change.committedAt = now;
    return change;
}

std::optional<QString> nonBlankText(const Json& snapshot, const char* key)
{
    const Json* value = reply_field::member(snapshot, key);
    if (!value || !value->is_string())
        return std::nullopt;
    const QString text = textOfJsonString(*value);
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString staleConflictReason(const SyncPullChange& change)
{
    if (!change.deletedAt)
        return u"stale_row_version"_s;
    return change.entityType == SyncEntityType::conversation ? u"remote_deleted_conversation"_s
                                                             : u"remote_deleted_dialog"_s;
}

SyncConflictForkCleanupScope cleanupScopeFor(const SyncPullChange& change)
{
    if (change.entityType == SyncEntityType::dialog)
        return SyncConflictForkCleanupScope::dialogOnly;
    return change.deletedAt ? SyncConflictForkCleanupScope::conversationSubtree
                            : SyncConflictForkCleanupScope::conversationOnly;
}

// Everything one stale result works with, over the connection the push runs on.
class StaleResolution
{
public:
    StaleResolution(const StoreContext& context, const StalePushConflict& conflict,
                    const AttachmentStorageService& storage, const IdGenerator& ids,
                    AppLogger& logger)
        : m_context(context)
        , m_conflict(conflict)
        , m_entry(conflict.entry)
        , m_purge(context, storage)
        , m_applier(context, m_purge.service(), ids, logger)
        , m_fork(context, ids)
        , m_outbox(context)
        , m_metadata(context)
    {}

    bool staleProjectDelete(const SyncPullChange& change)
    {
        m_context.connection().transaction([&] {
            dropStaleEntryOnly();
            apply(change);
        });
        cleanupFiles();
        return true;
    }

    bool projectOrSnippetRemoteWins(const SyncPullChange& change)
    {
        try {
            m_context.connection().transaction([&] {
                const std::optional<EntitySyncMeta> kept = keptMetadata();
                m_applier.keepUnsentWorkOfDeletedProjectInCurrentTransaction(
                    m_conflict.accountId, change, applyingDevice());
                const SyncPullChange written = withLaterLocalEdits(change);
                m_applier.keepLosingLocalTextInCurrentTransaction(
                    m_conflict.accountId, written, applyingDevice(),
                    u"stale-write:"_s + toStorageName(m_entry.entityType) + u':' +
                        m_entry.entityId);
                m_applier.applyProjectSnippetCanonicalSnapshotInCurrentTransaction(
                    m_conflict.accountId, written, {},
                    SyncTombstoneHandling::recordBarrierUntilPullTombstone);
                // A deleted project was acknowledged as a deleted root, which took this entry
                // and the rest of its lineage's work with it.
                if (change.deletedAt && m_entry.entityType == SyncEntityType::project)
                    return;
                m_outbox.completeMutationInCurrentTransaction(m_entry.clientMutationId,
                                                              change.rowVersion);
                m_metadata.upsertMetadata(metadataAfterCompletedEntry(
                    kept, m_entry, m_conflict.accountId, change.rowVersion,
                    m_outbox.listForEntity(m_entry.entityType, m_entry.entityId),
                    change.deletedAt.has_value(), std::nullopt));
            });
        } catch (const ReplyFormatException&) {
            return false;
        }
        cleanupFiles();
        return true;
    }

    // The remote row with the edits this device made after the stale entry laid over it. They
    // stay in the outbox and go out on the remote row version, so the server will hold them
    // too; the row written without them would keep the remote text here for good, since this
    // device's own later commits come back to it as already known.
    SyncPullChange withLaterLocalEdits(const SyncPullChange& change) const
    {
        if (change.deletedAt)
            return change;
        SyncPullChange shown = change;
        for (const PendingMutation& later :
             m_outbox.listForEntity(m_entry.entityType, m_entry.entityId)) {
            if (later.clientMutationId == m_entry.clientMutationId ||
                later.status == PendingMutationStatus::failed ||
                later.operation != PendingMutationOperation::update)
                continue;
            Json fields;
            try {
                fields = decodeJsonObject(later.changedFieldsJson,
                                          PendingMutationRepository::changedFieldsLabel);
            } catch (const JsonFormatException&) {
                continue; // never sent: the push fails it as an invalid payload
            }
            for (const auto& [key, value] : fields.items())
                shown.snapshot[key] = value;
        }
        return shown;
    }

    bool taskOrPrompt(const SyncPullChange& change, QSet<QString>& forkedOriginals)
    {
        const bool resolved = m_context.connection().transaction([&] {
            if (m_entry.operation == PendingMutationOperation::deleteEntity) {
                dropStaleEntryOnly();
                apply(change);
                return true;
            }
            const std::optional<QString> conversationId = originalConversationId();
            if (!hasUnsafeLocalWork(conversationId)) {
                apply(change);
                return true;
            }
            const SyncConflictForkCleanupScope scope = cleanupScopeFor(change);
            if (conversationId && forkedOriginals.contains(*conversationId)) {
                // This batch already copied the task: the copy holds this local side as well.
                m_fork.cleanupOriginalPendingWorkInCurrentTransaction(
                    m_conflict.accountId, scope, dialogIdOfEntry(), *conversationId,
                    m_fork.localDialogIdsForConversation(*conversationId));
                knowRowAtEntryBase();
                apply(change);
                return true;
            }
            const QString reason = staleConflictReason(change);
            const std::optional<QString> copy = m_fork.forkConflictedEntityInCurrentTransaction({
                .accountId = m_conflict.accountId,
                .cleanupScope = scope,
                .conflictKind = reason,
                .conflictReason = reason,
                .entityId = m_entry.entityId,
                .entityType = m_entry.entityType,
                .remoteConversationId = nonBlankText(change.snapshot, "conversationId"),
                .remoteCommitId = std::nullopt,
                .remoteRowVersion = change.rowVersion,
                .sourceDeviceId = m_conflict.request.deviceId,
                .sourceDeviceName = m_conflict.deviceName,
            });
            // Without a copy the local work stays for the user; the fork job made on the way is
            // kept, so a later attempt at the same conflict can finish it.
            if (!copy)
                return false;
            if (conversationId)
                forkedOriginals.insert(*conversationId);
            knowRowAtEntryBase();
            apply(change);
            return true;
        });
        cleanupFiles();
        return resolved;
    }

private:
    std::optional<EntitySyncMeta> keptMetadata() const
    {
        return m_metadata.getByEntity(m_entry.entityType, m_entry.entityId);
    }

    void apply(const SyncPullChange& change) const
    {
        m_applier.applyChangeInCurrentTransaction(
            m_conflict.accountId, withLaterLocalEdits(change), {}, applyingDevice(),
            SyncTombstoneHandling::recordBarrierUntilPullTombstone);
    }

    SyncApplyingDevice applyingDevice() const
    {
        return {.id = m_conflict.request.deviceId, .displayName = m_conflict.deviceName};
    }

    // The row holds the copied local side, laid over the version the entry was based on, also
    // when a pull brought a later version in between (edits typed before it landed go out on the
    // version they were typed on). Known at that later version, the row would keep the local side
    // for good: the remote row at that version is skipped as already known.
    void knowRowAtEntryBase() const
    {
        const std::optional<EntitySyncMeta> kept = keptMetadata();
        if (!kept || !kept->lastKnownServerRowVersion || !m_entry.baseRowVersion ||
            *m_entry.baseRowVersion >= *kept->lastKnownServerRowVersion)
            return;
        m_metadata.upsertMetadata({
            .accountId = kept->accountId,
            .entityId = m_entry.entityId,
            .entityType = m_entry.entityType,
            .lastKnownServerRowVersion = m_entry.baseRowVersion,
            .dirty = kept->dirty,
            .lastConflictCode = kept->lastConflictCode,
            .lastQueuedMutationId = kept->lastQueuedMutationId,
            .pendingDelete = kept->pendingDelete,
        });
    }

    // The local change is dropped and the entity's metadata left clean, its row version kept.
    void dropStaleEntryOnly() const
    {
        const std::optional<EntitySyncMeta> kept = keptMetadata();
        m_outbox.deleteMutationsForEntityInCurrentTransaction(m_entry.entityType, m_entry.entityId);
        m_metadata.upsertMetadata({
            .accountId = syncMetadataAccountId(kept, m_entry, m_conflict.accountId),
            .entityId = m_entry.entityId,
            .entityType = m_entry.entityType,
            .lastKnownServerRowVersion = kept ? kept->lastKnownServerRowVersion : std::nullopt,
        });
    }

    std::optional<QString> dialogIdOfEntry() const
    {
        if (m_entry.entityType == SyncEntityType::dialog)
            return m_entry.entityId;
        return std::nullopt;
    }

    // A prompt's task: the local prompt's, else the one the server's snapshot names.
    std::optional<QString> originalConversationId() const
    {
        if (m_entry.entityType == SyncEntityType::conversation)
            return m_entry.entityId;
        if (const std::optional<Dialog> prompt =
                DialogsTable::selectFirst(m_context.connection(), u"id = ?"_s, m_entry.entityId))
            return prompt->conversationId;
        return nonBlankText(*m_conflict.remoteSnapshot, "conversationId");
    }

    bool hasLocalWork(SyncEntityType type, const QString& id) const
    {
        const std::optional<EntitySyncMeta> metadata = m_metadata.getByEntity(type, id);
        return (metadata && metadata->dirty) || !m_outbox.listForEntity(type, id).empty();
    }

    // Unsent work of the entity (the stale entry itself counts while it is still in the outbox)
    // or, for a prompt, of its task.
    bool hasUnsafeLocalWork(const std::optional<QString>& conversationId) const
    {
        if (hasLocalWork(m_entry.entityType, m_entry.entityId))
            return true;
        return m_entry.entityType == SyncEntityType::dialog && conversationId &&
               hasLocalWork(SyncEntityType::conversation, *conversationId);
    }

    void cleanupFiles() { m_purge.service().cleanupAttachmentFiles(); }

    const StoreContext& m_context;
    const StalePushConflict& m_conflict;
    const PendingMutation& m_entry;
    SyncContextPurge m_purge;
    CanonicalSyncSnapshotApplier m_applier;
    SyncConflictForkService m_fork;
    PendingMutationRepository m_outbox;
    EntitySyncMetaRepository m_metadata;
};

} // namespace

StalePushConflictResolver::StalePushConflictResolver(const AttachmentStorageService& storage,
                                                     const IdGenerator& idGenerator,
                                                     AppLogger& logger)
    : m_storage(storage)
    , m_ids(idGenerator)
    , m_logger(logger)
{}

bool StalePushConflictResolver::handleStaleRowVersionConflict(const StoreContext& context,
                                                              const StalePushConflict& conflict,
                                                              QSet<QString>& forkedOriginals)
{
    if (!conflict.remoteSnapshot)
        return false;
    std::optional<SyncPullChange> change;
    try {
        change = remoteSnapshotChange(conflict, context.nowMs());
    } catch (const ReplyFormatException&) {
        return false;
    }
    const PendingMutation& entry = conflict.entry;
    const SyncEntityType type = entry.entityType;
    const bool isCreate = entry.operation == PendingMutationOperation::create;
    StaleResolution resolution(context, conflict, m_storage, m_ids, m_logger);
    if (type == SyncEntityType::project &&
        entry.operation == PendingMutationOperation::deleteEntity)
        return resolution.staleProjectDelete(*change);
    if ((type == SyncEntityType::project || type == SyncEntityType::snippet) && !isCreate)
        return resolution.projectOrSnippetRemoteWins(*change);
    if (type != SyncEntityType::conversation && type != SyncEntityType::dialog)
        return false;
    return resolution.taskOrPrompt(*change, forkedOriginals);
}

} // namespace vellora
